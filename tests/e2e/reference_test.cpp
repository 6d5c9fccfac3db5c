// The reference answers and formats, checked on tiny graphs whose answers are
// worked out by hand.
#include "e2e/reference.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace {

using namespace lumbra::e2e;

// 0->1 (4), 0->2 (1), 2->1 (2), 1->3 (1); 4 has no edges.
Graph small() { return Graph{{0, 1, 2, 3, 4}, {{0, 1, 4}, {0, 2, 1}, {2, 1, 2}, {1, 3, 1}}}; }

// Reads one integer or Bool leaf (Bool as 0 or 1) from every vertex. The map iterates by id, so
// position k in the result is the k-th smallest id, whatever the file order. A missing phase or
// leaf throws from at() instead of passing unnoticed; a Double leaf would read as 0, because its
// number is kept in d.
std::vector<long long> ints(const Answer& a, size_t phase, size_t leaf) {
  std::vector<long long> r;
  for (const auto& [id, phases] : a.vertices) r.push_back(phases.at(phase).leaves.at(leaf).i);
  return r;
}

std::vector<double> doubles(const Answer& a, size_t leaf) {
  std::vector<double> r;
  for (const auto& [id, phases] : a.vertices) r.push_back(phases.at(0).leaves.at(leaf).d);
  return r;
}

TEST(Reference, IntAndBoolProgramsOnASmallGraph) {
  const Graph g = small();
  // The detour 0->2->1 costs 1 + 2 = 3 and beats the direct edge of 4, so 3 ends at 3 + 1 = 4.
  // Vertex 4 keeps 99999999, the distance of an unreached vertex.
  EXPECT_EQ(ints(reference("sssp", g), 0, 0), (std::vector<long long>{0, 3, 1, 4, 99999999}));
  EXPECT_EQ(ints(reference("reach", g), 0, 0), (std::vector<long long>{1, 1, 1, 1, 0}));
  EXPECT_EQ(ints(reference("components", g), 0, 0), (std::vector<long long>{0, 0, 0, 0, 4}));
  // Labels are the smallest id of each component, so they move with the ids.
  EXPECT_EQ(ints(reference("components", shiftIds(g, 1)), 0, 0), (std::vector<long long>{1, 1, 1, 1, 5}));

  const Answer dd = reference("distdegree", g);
  // These are in-degrees: 1 has edges from 0 and 2, while 0 has none.
  EXPECT_EQ(ints(dd, 0, 0), (std::vector<long long>{0, 2, 1, 1, 0}));
  EXPECT_EQ(ints(dd, 1, 0), (std::vector<long long>{0, 3, 1, 4, 99999999}));
  // The last phase pairs the two before it, distance first and degree second.
  EXPECT_EQ(ints(dd, 2, 0), ints(dd, 1, 0));
  EXPECT_EQ(ints(dd, 2, 1), ints(dd, 0, 0));
  EXPECT_EQ(expectedLines(dd, Target::Giraph)[1], "1 2 3 2 3");
  EXPECT_EQ(expectedLines(dd, Target::PregelPlus)[1], "1  3 2 3 2");
}

// Components follow edges in both directions: 3 -> 1 joins 3 to 1's
// component although nothing reaches 3.
TEST(Reference, ComponentsUseBothDirections) {
  const Graph g{{1, 2, 3, 4}, {{3, 1, 1}, {4, 2, 1}}};
  EXPECT_EQ(ints(reference("components", g), 0, 0), (std::vector<long long>{1, 2, 1, 2}));
}

// Levels are breadth-first distances, not path lengths; a vertex that 0 does
// not reach makes the program run forever.
TEST(Reference, BreadthFirstLevels) {
  // Vertex 1 is at level 1 through its direct edge of weight 4, although the route over 2 weighs
  // only 3.
  const Graph g{{0, 1, 2, 3}, {{0, 1, 4}, {0, 2, 1}, {2, 1, 2}, {1, 3, 1}, {2, 3, 7}}};
  const Answer a = reference("bfs", g);
  ASSERT_TRUE(a.terminates);
  EXPECT_EQ(ints(a, 0, 0), (std::vector<long long>{0, 1, 1, 2}));
  EXPECT_EQ(ints(a, 0, 1), (std::vector<long long>{1, 1, 1, 1}));

  EXPECT_FALSE(reference("bfs", small()).terminates);
  EXPECT_FALSE(reference("bfs", isolatedGraph()).terminates);
  EXPECT_TRUE(reference("bfs", pathGraph(10)).terminates);
  EXPECT_TRUE(reference("bfs", randomGraph()).terminates);
}

// On a path 0 -> ... -> 31 every rank starts at 1; after t steps vertex k has
// 1 - 0.85^(k+1) when k < t and still exactly 1 when k >= t (the geometric
// sum of 0.15 * 0.85^j plus the undamped start value). So 30 steps give vertex
// 29 the value 1 - 0.85^30 and leave vertices 30 and 31 at 1.
TEST(Reference, PageRankTakesExactlyThirtySteps) {
  // With 32 vertices the path reaches past the thirtieth step from both sides: a 31st step would
  // pull vertex 30 down to about 0.9935, and stopping after 29 would leave vertex 29 at 1.
  const Answer a = reference("pagerank", pathGraph(32));
  const std::vector<double> rank = doubles(a, 0), deg = doubles(a, 1);
  ASSERT_EQ(rank.size(), 32u);
  for (int k = 0; k < 30; ++k) EXPECT_NEAR(rank[k], 1 - std::pow(0.85, k + 1), 1e-12) << k;
  EXPECT_NEAR(rank[30], 1.0, 1e-12);
  EXPECT_NEAR(rank[31], 1.0, 1e-12);
  EXPECT_EQ(deg[0], 1.0);
  EXPECT_EQ(deg[31], 0.0);
}

TEST(Reference, ExpectedLinesPerTarget) {
  Answer a;
  // Giraph writes the single-copy phases first and the two-copy ones after them, so 3 | 2 | 3 2
  // becomes "2 3 2 3"; Pregel+ puts the two-copy phase first, "3 2 3 2".
  a.vertices[0] = {PhaseValue{true, {Value::ofInt(3)}}, PhaseValue{false, {Value::ofInt(2)}},
                   PhaseValue{false, {Value::ofInt(3), Value::ofInt(2)}}};
  a.vertices[-4] = {PhaseValue{true, {Value::ofDouble(0.2775), Value::ofBool(false)}}};
  a.vertices[12] = {PhaseValue{true, {Value::ofDouble(1.0), Value::ofBool(true)}}};
  EXPECT_EQ(expectedLines(a, Target::Giraph),
            (std::vector<std::string>{"-4 0.2775 false", "0 2 3 2 3", "12 1.0 true"}));
  EXPECT_EQ(expectedLines(a, Target::PregelPlus),
            (std::vector<std::string>{"-4  0.277500 0", "0  3 2 3 2", "12  1.000000 1"}));
}

TEST(Reference, JavaDoubleText) {
  // The cases sit on both sides of Java's switch to exponent form: 0.001 and 1234567.0 stay plain,
  // 1.0e-4 and 1.0e7 do not.
  const struct {
    double x;
    const char* text;
  } cases[] = {{1.0, "1.0"},      {0.2775, "0.2775"},       {100.0, "100.0"},       {-2.5, "-2.5"},
               {0.001, "0.001"},  {1.0e-4, "1.0E-4"},       {1.5e-10, "1.5E-10"},   {1234567.0, "1234567.0"},
               {1.0e7, "1.0E7"},  {123456789.0, "1.23456789E8"}, {0.0, "0.0"},     {0.15, "0.15"}};
  for (const auto& c : cases) EXPECT_EQ(javaDouble(c.x), c.text) << c.x;
}

TEST(Reference, CompareLines) {
  const std::vector<std::string> e = {"0  0.150000 1", "1  99999999"};
  EXPECT_EQ(compareLines(e, {"0  0.150001 1", "1  99999999"}), "");
  EXPECT_EQ(compareLines({"1 0.27749999999999997"}, {"1 0.2775"}), "");
  EXPECT_NE(compareLines(e, {"0  0.150100 1", "1  99999999"}), "");
  // Integers must match exactly: this pair differs by only one part in 10^8, which a relative
  // tolerance would let through.
  EXPECT_NE(compareLines(e, {"0  0.150000 1", "1  99999998"}), "");
  EXPECT_NE(compareLines(e, {"0 0.150000 1", "1  99999999"}), "") << "the blanks count";
  EXPECT_NE(compareLines(e, {"0  0.150000 1"}), "");
  EXPECT_NE(compareLines(e, {"0  0.150000 1", "1  99999999", "2  5"}), "");
}

TEST(Reference, InputLines) {
  const Graph g{{1, 2}, {{1, 2, 5}}};
  EXPECT_EQ(pregelInput(g, false), "1\t0 1 2 5\n2\t0 0\n");
  // Vertex 2 reads as value 0, no out-edges, then one in-edge from 1 with weight 5. Vertex 1 still
  // writes its in-edge count of 0.
  EXPECT_EQ(pregelInput(g, true), "1\t0 1 2 5 0\n2\t0 0 1 1 5\n");
  EXPECT_EQ(giraphInput(g, false), "[1,0,[[2,5]]]\n[2,0,[]]\n");
  EXPECT_EQ(giraphInput(g, true), "[1,0,[[2,5]]]\n[2,0,[[-1,5]]]\n");
  // The shift makes the ids 0 and 1. A reverse edge to 0 cannot be told from a forward one, since
  // -0 is 0; without reverse edges the same graph is accepted below.
  EXPECT_THROW(giraphInput(shiftIds(g, -1), true), std::invalid_argument);
  EXPECT_EQ(giraphInput(shiftIds(g, -1), false), "[0,0,[[1,5]]]\n[1,0,[]]\n");
}

TEST(Reference, TestGraphs) {
  const Graph r = randomGraph();
  ASSERT_EQ(r.ids.size(), 200u);
  EXPECT_EQ(std::set<int>(r.ids.begin(), r.ids.end()).size(), 200u);
  EXPECT_FALSE(std::is_sorted(r.ids.begin(), r.ids.end())) << "file order differs from id order";
  std::set<std::pair<int, int>> pairs;
  for (const Edge& e : r.edges) {
    EXPECT_NE(e.src, e.dst);
    EXPECT_TRUE(e.weight >= 1 && e.weight <= 20);
    EXPECT_TRUE(pairs.insert({e.src, e.dst}).second) << "duplicate edge";
  }
  // A tree reaching 200 vertices needs just 199 edges, so this bound ensures many alternative
  // routes.
  EXPECT_GT(r.edges.size(), 300u);
  const Graph again = randomGraph();
  EXPECT_EQ(again.ids, r.ids);
  ASSERT_EQ(again.edges.size(), r.edges.size());
  for (size_t k = 0; k < r.edges.size(); ++k)
    EXPECT_TRUE(again.edges[k].src == r.edges[k].src && again.edges[k].dst == r.edges[k].dst &&
                again.edges[k].weight == r.edges[k].weight);
  // Reaching all 200 vertices is also what lets bfs terminate on this graph.
  const std::vector<long long> reached = ints(reference("reach", r), 0, 0);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), 1), 200);

  const Answer iso = reference("distdegree", isolatedGraph());
  EXPECT_EQ(iso.vertices.at(7)[0].leaves[0].i, 0) << "7 has no in-edges";
  EXPECT_EQ(iso.vertices.at(4)[1].leaves[0].i, 99999999) << "only 7 reaches 4";
  // 4 and 7 carry label 0 although 0 reaches neither, because components ignore edge direction; 8
  // and 9 keep their own ids.
  EXPECT_EQ(ints(reference("components", isolatedGraph()), 0, 0),
            (std::vector<long long>{0, 0, 0, 0, 0, 0, 0, 0, 8, 9}));
}

}  // namespace
