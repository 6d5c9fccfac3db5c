// The Giraph stand-in against hand-written Java programs: the engine's rules
// (supersteps, halting, delivery, aggregators, message reuse) and its input
// and output path. Nothing here uses the compiler.
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/giraph/giraph_runner.h"

namespace lumbra::testing {
namespace {

const std::filesystem::path fixtures = giraphStandinDir() / "fixtures";

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GiraphStandin, SuperstepsHaltingWakingAndDelivery) {
  // Vertex 1 halts in 0 and is woken in 2 by vertex 2's message of 1; 3 sends
  // to itself; 4 sends to the missing vertex 99; 5 sends to 6; 8 and 9 send
  // to 7, which keeps a reference to the first message it reads.
  const GiraphRun run = runGiraph(
      fixtures / "Probe.java",
      {"[1,10,[]]\n[2,20,[]]\n[3,30,[]]\n[4,40,[]]\n[5,50,[]]\n[6,60,[]]\n[7,70,[]]\n[8,80,[]]\n"
       "[9,90,[]]\n",
       ""});
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  ASSERT_EQ(run.jobs.at(0).status, 0) << run.jobs[0].log;
  EXPECT_EQ(run.jobs[0].sortedLines(), (std::vector<std::string>{
      "1 val=10 s0[] s2[0/21] master=0,1,2,3",  // not computed in 1; awake in 2; master once more at the end
      "2 val=20 s0[] s1[]",
      "3 val=30 s0[] s1[31/30]",                // a message to itself arrives one superstep later
      "4 val=40 s0[]",
      "5 val=50 s0[]",
      "6 val=60 s0[] s1[2/1]",                  // sent as (1, 2), read back through readFields
      "7 val=70 s0[] s1 kept=last",             // the received object is reused
      "8 val=80 s0[]",
      "9 val=90 s0[]",
      "99 val=0 s1[41/40]",                     // made from the default value, computed in 1, written
  }));
  // Every vertex has halted at the end of 1, but 2's message is in flight.
  EXPECT_NE(run.jobs[0].log.find("standin: 3 supersteps"), std::string::npos) << run.jobs[0].log;
  // An empty graph runs no superstep and writes nothing.
  ASSERT_EQ(run.jobs.at(1).status, 0) << run.jobs[1].log;
  EXPECT_EQ(run.jobs[1].output, "");
  EXPECT_NE(run.jobs[1].log.find("standin: 0 supersteps"), std::string::npos) << run.jobs[1].log;
}

TEST(GiraphStandin, AggregatedValuesAreReadOneSuperstepLater) {
  const GiraphRun run = runGiraph(fixtures / "Aggregate.java", {"[1,0,[]]\n[2,0,[]]\n[3,0,[]]\n"});
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  ASSERT_EQ(run.jobs.at(0).status, 0) << run.jobs[0].log;
  EXPECT_EQ(run.jobs[0].sortedLines(), (std::vector<std::string>{
      // Initial values in 0; 3 + 5 in 1 (5 taken when aggregated, not when
      // changed later); the initial value again when nobody contributes; the
      // persistent sum grows by the 1 of each superstep.
      "1 s0 imin=2147483647 and=true or=false dmax=-Infinity isum=0 psum=0|s1 isum=8 psum=1"
      "|s2 isum=0 psum=2|s3 isum=0 psum=3",
      "2 s0",
      // What is aggregated in 0 is not seen in 0; an unknown name is refused.
      "3 s0 isum=0 ISE null",
  }));
}

// A graph as input lines, and the shortest distances from vertex 0 computed here.
struct WeightedGraph {
  std::map<int, std::vector<std::pair<int, int>>> out;  // every vertex, with (target, length)

  std::string inputLines(const std::string& lineEnd = "\n") const {
    std::string text;
    for (const auto& [v, edges] : out) {
      text += "[" + std::to_string(v) + ",0,[";
      for (std::size_t i = 0; i < edges.size(); ++i) {
        text += (i ? "," : "") + std::string("[") + std::to_string(edges[i].first) + "," +
                std::to_string(edges[i].second) + "]";
      }
      text += "]]" + lineEnd;
    }
    return text;
  }

  std::vector<std::string> distanceLines() const {
    std::map<int, long> dist;
    for (const auto& entry : out) dist[entry.first] = 99999999;
    using Item = std::pair<long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    if (dist.count(0)) {
      dist[0] = 0;
      queue.push({0, 0});
    }
    while (!queue.empty()) {
      const auto [d, v] = queue.top();
      queue.pop();
      if (d != dist[v]) continue;
      for (const auto& [u, w] : out.at(v)) {
        if (d + w < dist[u]) {
          dist[u] = d + w;
          queue.push({dist[u], u});
        }
      }
    }
    std::vector<std::string> lines;
    for (const auto& [v, d] : dist) lines.push_back(std::to_string(v) + " " + std::to_string(d));
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

WeightedGraph randomGraph(int vertices, int edges, std::uint32_t seed) {
  WeightedGraph g;
  std::uint32_t state = seed;
  auto next = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;  // fixed arithmetic, the same everywhere
    return static_cast<int>((state >> 8) % bound);
  };
  for (int v = 0; v < vertices; ++v) g.out[v];
  for (int i = 0; i < edges; ++i) g.out[next(vertices)].push_back({next(vertices), 1 + next(20)});
  return g;
}

TEST(GiraphStandin, HandWrittenShortestPathsMatchDijkstra) {
  WeightedGraph path;
  for (int v = 0; v < 6; ++v) path.out[v] = v < 5 ? std::vector<std::pair<int, int>>{{v + 1, v + 1}}
                                                 : std::vector<std::pair<int, int>>{};
  WeightedGraph islands;  // 3 and 4 are isolated; 5 has no in-edge; 1 is reached twice
  islands.out = {{0, {{1, 7}, {2, 1}}}, {1, {}}, {2, {{1, 2}}}, {3, {}}, {4, {}}, {5, {{0, 1}}}};
  const WeightedGraph random = randomGraph(200, 800, 12345);
  const std::vector<const WeightedGraph*> graphs = {&path, &islands, &random, &islands};
  const std::vector<std::string> inputs = {path.inputLines(), islands.inputLines(),
                                           random.inputLines(),
                                           islands.inputLines("\r\n")};  // CRLF ends lines as LF does
  const GiraphRun run = runGiraph(fixtures / "Sssp.java", inputs);
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  ASSERT_EQ(run.jobs.size(), 4u);
  for (std::size_t i = 0; i < run.jobs.size(); ++i) {
    ASSERT_EQ(run.jobs[i].status, 0) << run.jobs[i].log;
    EXPECT_EQ(run.jobs[i].sortedLines(), graphs[i]->distanceLines())
        << "graph " << i;
  }
}

TEST(GiraphStandin, OutputIsOneLinePerVertexWithoutTab) {
  const GiraphRun run =
      runGiraph(fixtures / "Sssp.java", {"[2,0,[]]\n[0,0,[[2,5]]]\n[1,0,[[2,1]]]"});
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  ASSERT_EQ(run.jobs.at(0).status, 0) << run.jobs[0].log;
  // Vertices in any order, each line ended by "\n"; the last input line needs no end.
  EXPECT_EQ(run.jobs[0].output.size(), std::string("2 5\n0 0\n1 99999999\n").size());
  EXPECT_EQ(run.jobs[0].output.back(), '\n');
  EXPECT_EQ(run.jobs[0].output.find('\t'), std::string::npos);
  EXPECT_EQ(run.jobs[0].sortedLines(), (std::vector<std::string>{"0 0", "1 99999999", "2 5"}));
}

TEST(GiraphStandin, UnreadableLinesFailTheJobNamingTheLine) {
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"[0,0,[]]\n\n[1,0,[]]\n", "IllegalArgumentException: Couldn't get vertex from line \n"},
      {"[1,2]\n", "IllegalArgumentException: Couldn't get vertex from line [1,2]\n"},
      {"[1,0,[[2]]]\n", "IllegalArgumentException: Couldn't get vertex from line [1,0,[[2]]]\n"},
      {"[0,0,[]]\n[0,1,[]]\n", "vertex 0 is read twice"},
  };
  std::vector<std::string> inputs;
  for (const auto& c : cases) inputs.push_back(c.input);
  const GiraphRun run = runGiraph(fixtures / "Sssp.java", inputs);
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NE(run.jobs.at(i).status, 0) << cases[i].input;
    EXPECT_NE(run.jobs[i].log.find(cases[i].message), std::string::npos)
        << cases[i].input << run.jobs[i].log;
  }
}

// What the real API lacks, the stand-in lacks too: code that relies on it
// does not compile. The first case shows that the edit itself compiles.
TEST(GiraphStandin, MissingApiDoesNotCompile) {
  const std::string sssp = readText(fixtures / "Sssp.java");
  const std::string anchor = "VertData _v = vertex.getValue();";
  ASSERT_NE(sssp.find(anchor), std::string::npos);
  const struct {
    std::string statement;
    bool compiles;
  } cases[] = {
      {"Class<?> c = IntMinAggregator.class;", true},
      {"String t = new Text(\"a\").get();", false},
      {"Text t = new Text((Object) \"a\");", false},
      {"Class<?> c = XXXXMinAggregator.class;", false},
      {"Class<?> c = AAAAA.class;", false},
  };
  for (const auto& c : cases) {
    std::string source = sssp;
    source.replace(source.find(anchor), anchor.size(), anchor + " " + c.statement);
    const GiraphRun run = runGiraphSource("Sssp.java", source, {"[0,0,[]]\n"});
    EXPECT_EQ(run.compiled(), c.compiles) << c.statement << "\n" << run.diagnostics;
    if (c.compiles) {
      EXPECT_EQ(run.status, 0) << c.statement << "\n" << run.diagnostics;
    }
  }
}

}  // namespace
}  // namespace lumbra::testing
