// Shared test graphs and reference answers for the end-to-end tests of
// generated programs, for both targets.
//
// Graphs (vertex ids in file order, directed weighted edges; every edge
// target is a vertex of the graph, so Giraph's creation of missing vertices
// never comes into play):
//   Graph pathGraph(int n);            0 -> 1 -> ... -> n-1, weights 1, 2, 3, 1, ...
//   Graph randomGraph(int n = 200, std::uint64_t seed = 20240611);
//       every vertex reachable from 0, weights 1..20, no self-loops or duplicate
//       edges, written in a shuffled order; same seed, same graph on every machine
//   Graph isolatedGraph();             isolated vertices 8 and 9, vertex 7 without
//                                      in-edges, 4 reachable only from 7
//   std::vector<NamedGraph> testGraphs();   the three above, named
//   Graph shiftIds(const Graph& g, int by); every id plus by
// Programs that send along reverse edges (sendsAlongReverseEdges) need ids of
// at least 1 on Giraph: run them on shiftIds(g, 1), on both targets.
//
// Input files:
//   std::string giraphInput(const Graph& g, bool reverseEdges);
//       one JSON array per vertex: [id,0,[[dst,w],...]] with, when
//       reverseEdges, [-src,w] for every edge into the vertex after its out-edges
//       (then every id must be at least 1, else std::invalid_argument)
//   std::string pregelInput(const Graph& g, bool reverseEdges);
//       "id\t0 deg nb e ..." and, when reverseEdges, " rdeg src e ..." for the
//       edges into the vertex
//
// Answers: Answer reference(const std::string& program, const Graph& g);
// for every program of examples/ (by its name: bfs, components, distdegree,
// pagerank, reach, sssp), computed by iterating the program's own step
// function over the whole graph. Answer::terminates is false when the program
// never stops on the graph (bfs on a graph with vertices unreachable from 0);
// such a run must not be started.
//
// Expected output: std::vector<std::string> expectedLines(const Answer& a, Target t);
// one line per vertex, sorted by id, in the target's output format. Compare
// with std::string compareLines(expected, actual): empty when they agree;
// Double fields agree within a small tolerance (the engines sum messages in
// their own order, and "%f" rounds to six decimals), everything else exactly.
#ifndef LUMBRA_TESTS_E2E_REFERENCE_H
#define LUMBRA_TESTS_E2E_REFERENCE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumbra::e2e {

struct Edge {
  int src;
  int dst;
  int weight;
};

struct Graph {
  std::vector<int> ids;     // in file order
  std::vector<Edge> edges;  // per source in input order
};

struct NamedGraph {
  std::string name;
  Graph graph;
};

Graph pathGraph(int n);
Graph randomGraph(int n = 200, std::uint64_t seed = 20240611);
Graph isolatedGraph();
std::vector<NamedGraph> testGraphs();
Graph shiftIds(const Graph& g, int by);

std::string giraphInput(const Graph& g, bool reverseEdges);
std::string pregelInput(const Graph& g, bool reverseEdges);

// One leaf of a vertex's output: the languages' Int, Bool or Double.
struct Value {
  enum Kind { Int, Bool, Double };
  Kind kind = Int;
  long long i = 0;  // Int, and Bool as 0 or 1
  double d = 0.0;   // Double
  static Value ofInt(long long x) { return Value{Int, x, 0.0}; }
  static Value ofBool(bool x) { return Value{Bool, x ? 1 : 0, 0.0}; }
  static Value ofDouble(double x) { return Value{Double, 0, x}; }
};

// The value of one phase of the program (one graph variable) at a vertex,
// its record flattened into leaves in field order. A phase of a loop
// (lumbra, Fix/Iter/Until) is held as two copies, a map or zip phase once;
// the targets write these groups in different orders.
struct PhaseValue {
  bool twoCopy = true;
  std::vector<Value> leaves;
};

struct Answer {
  bool terminates = true;
  std::map<int, std::vector<PhaseValue>> vertices;  // id -> phases in phase order
};

// The programs of examples/, and whether a program sends along reverse edges
// (it aggregates over "rs v").
std::vector<std::string> examplePrograms();
bool sendsAlongReverseEdges(const std::string& program);

Answer reference(const std::string& program, const Graph& g);

enum class Target { Giraph, PregelPlus };

std::vector<std::string> expectedLines(const Answer& a, Target t);
std::string compareLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// Java's Double.toString of a value ("1.0", "0.2775", "1.0E-4", "1.0E7").
std::string javaDouble(double x);

}  // namespace lumbra::e2e

#endif
