// The shared test graphs, their input files for both targets, a reference
// answer per example program, and the expected output lines of each target.
#include "e2e/reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace lumbra::e2e {

namespace {

// The language's unit of minimum: the fixed number, not the type's limit.
constexpr long long unitMin = 99999999;

// A self-contained generator (splitmix64), so the random graph is the same
// with every standard library.
struct SplitMix {
  // The seed is the starting state, and each call adds a constant to it before mixing. A sequence
  // thus depends on the seed and on the number and order of calls, so an extra draw changes every
  // value after it.
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // The result lies in 0 to n - 1. n must be positive, since 0 would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// The graph indexed: vertex positions in id order, edges into and out of each.
struct Indexed {
  std::vector<int> ids;  // sorted
  // The inverse of ids: from a vertex id to its position, the number that the edge lists and the
  // state vectors use.
  std::map<int, int> at;
  std::vector<std::vector<std::pair<int, int>>> in, out;  // (other vertex index, weight)

  // Sorts a copy of the ids, so the order in which the graph lists its vertices has no effect on
  // the answers. Ids must be distinct, or at would keep just the last position of a repeated one.
  explicit Indexed(const Graph& g) : ids(g.ids) {
    std::sort(ids.begin(), ids.end());
    for (size_t k = 0; k < ids.size(); ++k) at[ids[k]] = static_cast<int>(k);
    in.resize(ids.size());
    out.resize(ids.size());
    for (const Edge& e : g.edges) {
      auto s = at.find(e.src), d = at.find(e.dst);
      if (s == at.end() || d == at.end()) throw std::invalid_argument("edge to or from a vertex not in the graph");
      out[s->second].push_back({d->second, e.weight});
      in[d->second].push_back({s->second, e.weight});
    }
  }
  size_t size() const { return ids.size(); }
  // Tests the id, not the position: in a graph moved by shiftIds(g, 1) no vertex is the source.
  // The programs that need such a shift, components and pagerank, do not ask for one.
  bool isSource(int k) const { return ids[k] == 0; }
};

// Repeats a step function over all vertices until nothing changes: the
// answer of a "Fix" loop, which ends once a step changed no vertex.
template <class State, class Step>
std::vector<State> fixpoint(std::vector<State> s, Step step) {
  // The limit turns a step that never settles into an exception instead of a hanging test.
  for (int round = 0; round < 100000; ++round) {
    std::vector<State> next(s.size());
    // Each vertex reads the old states in s and writes to next, so a change travels one edge per
    // round whatever the order of the vertices.
    for (size_t v = 0; v < s.size(); ++v) next[v] = step(s, static_cast<int>(v));
    if (next == s) return s;
    s = std::move(next);
  }
  throw std::runtime_error("reference fixpoint does not converge");
}

std::vector<long long> shortestDistances(const Indexed& g) {
  std::vector<long long> init(g.size());
  for (size_t v = 0; v < g.size(); ++v) init[v] = g.isSource(static_cast<int>(v)) ? 0 : unitMin;
  return fixpoint(init, [&](const std::vector<long long>& prev, int v) {
    // Starting from unitMin gives a vertex without incoming edges that same value. It also caps
    // sums through unreached neighbours: 99999999 + 4 falls back to 99999999, so unreached
    // vertices stay constant and the loop can end.
    long long m = unitMin;
    for (auto [u, e] : g.in[v]) m = std::min(m, prev[u] + e);
    return std::min(prev[v], m);
  });
}

long long inDegree(const Indexed& g, int v) { return static_cast<long long>(g.in[v].size()); }

// perVertex is indexed by position; the answer is keyed by the vertex id.
Answer answerOf(const Indexed& g, const std::vector<std::vector<PhaseValue>>& perVertex) {
  Answer a;
  for (size_t v = 0; v < g.size(); ++v) a.vertices[g.ids[v]] = perVertex[v];
  return a;
}

PhaseValue loop(std::vector<Value> leaves) { return PhaseValue{true, std::move(leaves)}; }
PhaseValue once(std::vector<Value> leaves) { return PhaseValue{false, std::move(leaves)}; }

Answer sssp(const Indexed& g) {
  std::vector<long long> d = shortestDistances(g);
  std::vector<std::vector<PhaseValue>> r(g.size());
  for (size_t v = 0; v < g.size(); ++v) r[v] = {loop({Value::ofInt(d[v])})};
  return answerOf(g, r);
}

Answer reach(const Indexed& g) {
  std::vector<int> init(g.size());
  for (size_t v = 0; v < g.size(); ++v) init[v] = g.isSource(static_cast<int>(v));
  std::vector<int> reached = fixpoint(init, [&](const std::vector<int>& prev, int v) {
    bool any = false;
    for (auto [u, e] : g.in[v]) any = any || prev[u];
    return static_cast<int>(prev[v] || any);
  });
  std::vector<std::vector<PhaseValue>> r(g.size());
  for (size_t v = 0; v < g.size(); ++v) r[v] = {loop({Value::ofBool(reached[v])})};
  return answerOf(g, r);
}

Answer components(const Indexed& g) {
  // Each vertex starts with its own id and takes the smallest label across edges in both
  // directions, so it ends with the smallest id of its weakly connected component. A vertex
  // without edges keeps its own id.
  std::vector<long long> init(g.ids.begin(), g.ids.end());
  std::vector<long long> label = fixpoint(init, [&](const std::vector<long long>& prev, int v) {
    long long fromIn = unitMin, fromOut = unitMin;
    for (auto [u, e] : g.in[v]) fromIn = std::min(fromIn, prev[u]);
    for (auto [u, e] : g.out[v]) fromOut = std::min(fromOut, prev[u]);
    return std::min(prev[v], std::min(fromIn, fromOut));
  });
  std::vector<std::vector<PhaseValue>> r(g.size());
  for (size_t v = 0; v < g.size(); ++v) r[v] = {loop({Value::ofInt(label[v])})};
  return answerOf(g, r);
}

// "Until": the condition is tested on the initial graph and after every step.
// A state that a step no longer changes while the condition fails means the
// program runs forever.
Answer bfs(const Indexed& g) {
  using B = std::pair<long long, bool>;  // level, reached
  std::vector<B> s(g.size());
  for (size_t v = 0; v < g.size(); ++v) s[v] = {0, g.isSource(static_cast<int>(v))};
  auto allReached = [](const std::vector<B>& t) {
    return std::all_of(t.begin(), t.end(), [](const B& b) { return b.second; });
  };
  while (!allReached(s)) {
    std::vector<B> next(s.size());
    for (size_t v = 0; v < s.size(); ++v) {
      long long level = s[v].first;
      // A reached vertex keeps its level; the others are recomputed from unitMin in each step. On
      // 0 -> 1 -> 2 the levels start as 0, 0, 0, become 0, 1, 99999999 after one step and 0, 1, 2
      // after the second.
      if (!s[v].second) {
        level = unitMin;
        for (auto [u, e] : g.in[v])
          if (s[u].second) level = std::min(level, s[u].first + 1);
      }
      bool any = false;
      for (auto [u, e] : g.in[v]) any = any || s[u].second;
      next[v] = {level, s[v].second || any};
    }
    // The loop condition has just failed for s and the step depends on nothing but s, so an equal
    // next state would repeat without end. The answer returned then holds no vertex values, and
    // callers must test terminates before using it.
    if (next == s) {
      Answer never;
      never.terminates = false;
      return never;
    }
    s = std::move(next);
  }
  std::vector<std::vector<PhaseValue>> r(g.size());
  for (size_t v = 0; v < g.size(); ++v) r[v] = {loop({Value::ofInt(s[v].first), Value::ofBool(s[v].second)})};
  return answerOf(g, r);
}

// "Iter 30": the initial value, then exactly 30 steps.
Answer pagerank(const Indexed& g) {
  std::vector<double> rank(g.size(), 1.0), deg(g.size());
  for (size_t v = 0; v < g.size(); ++v) {
    double sum = 0.0;
    // Counts edges and ignores their weights; the count is a double because the program prints it
    // as one.
    for (size_t k = 0; k < g.out[v].size(); ++k) sum += 1.0;
    deg[v] = sum;
  }
  for (int step = 0; step < 30; ++step) {
    std::vector<double> next(g.size());
    for (size_t v = 0; v < g.size(); ++v) {
      double sum = 0.0;
      // deg[u] is at least 1 here, because u has an outgoing edge to v, so the division never
      // meets zero. The rank of a vertex without outgoing edges goes nowhere.
      for (auto [u, e] : g.in[v]) sum += rank[u] / deg[u];
      next[v] = 0.15 + 0.85 * sum;
    }
    rank = std::move(next);
  }
  std::vector<std::vector<PhaseValue>> r(g.size());
  for (size_t v = 0; v < g.size(); ++v) r[v] = {loop({Value::ofDouble(rank[v]), Value::ofDouble(deg[v])})};
  return answerOf(g, r);
}

// Phases: degs (a map), dists (a loop), then the zip that is the program's
// result, a pair of the two records. Only the order among the phases held
// once shows in the output, and there degs precedes the zip in any order.
Answer distdegree(const Indexed& g) {
  std::vector<long long> d = shortestDistances(g);
  std::vector<std::vector<PhaseValue>> r(g.size());
  for (size_t v = 0; v < g.size(); ++v) {
    const Value dist = Value::ofInt(d[v]);
    const Value indeg = Value::ofInt(inDegree(g, static_cast<int>(v)));
    // With distance 9 and in-degree 2, vertex 3 prints as "3 2 9 2 9" for Giraph (the two phases
    // held once, then the loop) and as "3  9 2 9 2" for Pregel+ (the loop first).
    r[v] = {once({indeg}), loop({dist}), once({dist, indeg})};
  }
  return answerOf(g, r);
}

std::string valueText(const Value& x, Target t) {
  switch (x.kind) {
    case Value::Int:
      return std::to_string(x.i);
    case Value::Bool:
      return t == Target::Giraph ? (x.i ? "true" : "false") : (x.i ? "1" : "0");
    case Value::Double: {
      if (t == Target::Giraph) return javaDouble(x.d);
      // Large enough for the biggest double, which "%f" writes with 309 digits before the point.
      char buf[400];
      std::snprintf(buf, sizeof buf, "%f", x.d);
      return buf;
    }
  }
  return "";
}

// Adjacent blanks yield an empty part between them, so "0  2" becomes "0", "", "2". A line with
// the wrong number of blanks therefore fails the comparison.
std::vector<std::string> splitBlanks(const std::string& line) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : line) {
    if (c == ' ') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

bool looksDouble(const std::string& s) {
  if (s.find_first_of(".eEIN") == std::string::npos) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

bool sameToken(const std::string& e, const std::string& a) {
  if (e == a) return true;
  if (!looksDouble(e) || !looksDouble(a)) return false;
  const double x = std::strtod(e.c_str(), nullptr), y = std::strtod(a.c_str(), nullptr);
  // These match by equal text alone. Without this test an infinite x would make the tolerance
  // below infinite too, and any finite y would pass.
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || std::isinf(y)) return false;
  // The absolute part covers the rounding of "%f" to six decimals, the relative part large values.
  // Against 0.150000, 0.150001 passes and 0.150003 does not.
  return std::fabs(x - y) <= 2e-6 + 1e-9 * std::fabs(x);
}

}  // namespace

Graph pathGraph(int n) {
  Graph g;
  for (int i = 0; i < n; ++i) g.ids.push_back(i);
  // Weights repeat 1, 2, 3, so with ten vertices the last one is at distance 18 from vertex 0.
  for (int i = 0; i + 1 < n; ++i) g.edges.push_back({i, i + 1, 1 + i % 3});
  return g;
}

Graph randomGraph(int n, std::uint64_t seed) {
  SplitMix rng{seed};
  Graph g;
  std::set<std::pair<int, int>> seen;
  auto add = [&](int u, int v) {
    // Drops self-loops and repeated edges before a weight is drawn, so there are at most (n - 1) +
    // 2n edges, 149 for n = 50.
    if (u == v || !seen.insert({u, v}).second) return;
    g.edges.push_back({u, v, 1 + rng.below(20)});
  };
  for (int v = 1; v < n; ++v) add(rng.below(v), v);  // a tree from 0 reaches everything
  for (int k = 0; k < 2 * n; ++k) {
    // Drawn in a statement of its own because C++ leaves the evaluation order of function
    // arguments open; two draws inside one call could give different graphs with different
    // compilers.
    const int u = rng.below(n);
    add(u, rng.below(n));
  }
  for (int i = 0; i < n; ++i) g.ids.push_back(i);
  // Shuffles the ids, so the input lines do not come in id order.
  for (int i = n - 1; i > 0; --i) std::swap(g.ids[i], g.ids[rng.below(i + 1)]);
  return g;
}

// Vertices 8 and 9 have no edges, 7 has no incoming edge and 4 is entered from 7 alone. None of
// these four can be reached from 0, so bfs does not terminate here.
Graph isolatedGraph() {
  Graph g;
  g.ids = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  g.edges = {{0, 1, 2}, {0, 3, 9}, {1, 2, 3}, {2, 0, 1}, {2, 3, 5}, {3, 5, 1},
             {4, 6, 1}, {5, 6, 2}, {6, 5, 2}, {7, 4, 1}, {7, 0, 4}};
  return g;
}

std::vector<NamedGraph> testGraphs() {
  return {{"path", pathGraph(10)}, {"random", randomGraph()}, {"isolated", isolatedGraph()}};
}

Graph shiftIds(const Graph& g, int by) {
  Graph s = g;
  for (int& id : s.ids) id += by;
  for (Edge& e : s.edges) {
    e.src += by;
    e.dst += by;
  }
  return s;
}

// Writes one line per vertex, forward edges first. With reverse edges, a single edge 1 -> 2 of
// weight 3 gives "[1,0,[[2,3]]]" and "[2,0,[[-1,3]]]".
std::string giraphInput(const Graph& g, bool reverseEdges) {
  // A reverse edge is written as the negated source id, which for id 0 (or
  // below) would read as a forward edge.
  if (reverseEdges)
    for (int id : g.ids)
      if (id < 1) throw std::invalid_argument("reverse edges need vertex ids of at least 1; use shiftIds");
  std::ostringstream out;
  for (int id : g.ids) {
    out << '[' << id << ",0,[";
    bool first = true;
    auto edge = [&](int target, int w) {
      out << (first ? "" : ",") << '[' << target << ',' << w << ']';
      first = false;
    };
    for (const Edge& e : g.edges)
      if (e.src == id) edge(e.dst, e.weight);
    if (reverseEdges)
      for (const Edge& e : g.edges)
        if (e.dst == id) edge(-e.src, e.weight);
    out << "]]\n";
  }
  return out.str();
}

std::string pregelInput(const Graph& g, bool reverseEdges) {
  std::ostringstream out;
  // Collects the pairs first because their count is written before them. Reverse neighbours get a
  // second list instead of a minus sign, so id 0 is no problem here: edge 1 -> 2 of weight 3 gives
  // "0 1 2 3 0" after the tab for vertex 1 and "0 0 1 1 3" for vertex 2.
  auto list = [&](int id, bool forward) {
    std::vector<std::pair<int, int>> pairs;
    for (const Edge& e : g.edges)
      if ((forward ? e.src : e.dst) == id) pairs.push_back({forward ? e.dst : e.src, e.weight});
    out << ' ' << pairs.size();
    for (auto [nb, w] : pairs) out << ' ' << nb << ' ' << w;
  };
  for (int id : g.ids) {
    out << id << "\t0";
    list(id, true);
    if (reverseEdges) list(id, false);
    out << '\n';
  }
  return out.str();
}

std::vector<std::string> examplePrograms() { return {"bfs", "components", "distdegree", "pagerank", "reach", "sssp"}; }

// Decides in the tests both whether ids are shifted and whether the input carries reverse edges;
// the two must go together for giraphInput, which throws on ids below 1.
bool sendsAlongReverseEdges(const std::string& program) { return program == "components" || program == "pagerank"; }

// Each name from examplePrograms needs a branch here, since an unknown name throws.
Answer reference(const std::string& program, const Graph& graph) {
  const Indexed g(graph);
  if (program == "sssp") return sssp(g);
  if (program == "reach") return reach(g);
  if (program == "components") return components(g);
  if (program == "bfs") return bfs(g);
  if (program == "pagerank") return pagerank(g);
  if (program == "distdegree") return distdegree(g);
  throw std::invalid_argument("no reference for program " + program);
}

// Giraph writes the id, then one blank before each field: the fields held
// once, then the (previous) copies of the looped phases. Pregel+ writes the
// id, two blanks and the fields separated by one blank: the (current) copies
// of the looped phases, then the fields held once.
std::vector<std::string> expectedLines(const Answer& a, Target t) {
  std::vector<std::string> lines;
  for (const auto& [id, phases] : a.vertices) {
    std::vector<std::string> fields;
    // Two passes over the phases, one per value of twoCopy; the target decides which group comes
    // first, and phases keep their order within a group.
    const bool order[2] = {t == Target::PregelPlus, t != Target::PregelPlus};  // twoCopy first?
    for (bool twoCopy : order)
      for (const PhaseValue& p : phases)
        if (p.twoCopy == twoCopy)
          for (const Value& x : p.leaves) fields.push_back(valueText(x, t));
    std::string line = std::to_string(id);
    if (t == Target::Giraph) {
      for (const std::string& f : fields) line += " " + f;
    } else {
      line += " ";
      for (const std::string& f : fields) line += " " + f;
      // Keeps the two blanks after the id when there are no fields to bring the second one.
      if (fields.empty()) line += " ";
    }
    lines.push_back(line);
  }
  return lines;
}

// Pairs lines by position, so both lists must be in the same order. An empty result means they
// match; otherwise at most ten differing lines are reported.
std::string compareLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  std::ostringstream report;
  int shown = 0;
  if (expected.size() != actual.size())
    report << "expected " << expected.size() << " lines, got " << actual.size() << "\n";
  for (size_t k = 0; k < std::max(expected.size(), actual.size()) && shown < 10; ++k) {
    const std::string e = k < expected.size() ? expected[k] : "<none>";
    const std::string a = k < actual.size() ? actual[k] : "<none>";
    const std::vector<std::string> et = splitBlanks(e), at = splitBlanks(a);
    bool same = et.size() == at.size() && k < expected.size() && k < actual.size();
    for (size_t i = 0; same && i < et.size(); ++i) same = sameToken(et[i], at[i]);
    if (!same) {
      report << "line " << k + 1 << ": expected \"" << e << "\", got \"" << a << "\"\n";
      ++shown;
    }
  }
  return report.str();
}

// Writes x in the form of Java's Double.toString: 1200 gives "1200.0", 0.05 gives "0.05" and 1e7
// gives "1.0E7".
std::string javaDouble(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  // The shortest digits that read back as x.
  char buf[64];
  // p counts the digits after the point. Seventeen significant digits, p = 16, identify any
  // double, so a match is found before the loop runs out.
  for (int p = 0; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  std::string s(buf);
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t epos = s.find('e');
  const int exponent = std::atoi(s.c_str() + epos + 1);
  std::string digits = s.substr(0, epos);
  // From here the number is its digits plus a decimal exponent: 123.45 is "12345" with exponent 2.
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text;
  const double mag = std::fabs(x);
  if (mag >= 1e-3 && mag < 1e7) {
    if (exponent >= 0) {
      // The whole part takes exponent + 1 digits, padded with zeros if there are fewer: "12" with
      // exponent 3 becomes "1200" and the fraction "0".
      std::string whole = digits.substr(0, std::min(digits.size(), size_t(exponent + 1)));
      while (static_cast<int>(whole.size()) < exponent + 1) whole += '0';
      std::string frac = digits.size() > size_t(exponent + 1) ? digits.substr(exponent + 1) : "0";
      text = whole + "." + frac;
    } else {
      // Exponent -2 puts one zero after the point, so "5" becomes "0.05".
      text = "0." + std::string(-exponent - 1, '0') + digits;
    }
  } else {
    text = digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "E" + std::to_string(exponent);
  }
  return negative ? "-" + text : text;
}

}  // namespace lumbra::e2e
