// The engine stand-in itself, tested with hand-written programs (fixtures/)
// whose answers are worked out by hand from the engine's rules, so the
// end-to-end tests of generated programs can trust it.
#include "engines/pregelplus/pregel_runner.h"

#include "e2e/reference.h"

#include <gtest/gtest.h>

namespace {

using namespace lumbra::pregeltest;

const std::string fixtures = standinIncludeDir() + "/fixtures/";

// Compiles each fixture variant when a test first needs it (CTest runs every
// test in a process of its own).
class PregelStandin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new std::string(makeScratchDir("standin"));
    logs_ = new std::map<std::string, CompileResult>;
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*scratch_);
    delete scratch_;
    delete logs_;
  }
  static std::string exe(const std::string& name) { return *scratch_ + "/" + name; }
  static const CompileResult& built(const std::string& name) {
    auto known = logs_->find(name);
    if (known != logs_->end()) return known->second;
    const std::vector<std::string> sanitize = {"-g", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"};
    const std::map<std::string, std::pair<std::string, std::vector<std::string>>> builds = {
        {"sssp", {"sssp.cc", {}}},
        {"probe", {"probe.cc", {}}},
        {"probe_comb", {"probe.cc", {"-DWITH_COMBINER"}}},
        {"probe_swap", {"probe.cc", {"-DSWAP_AGG"}}},
        {"sssp_asan", {"sssp.cc", sanitize}},
        {"probe_asan", {"probe.cc", sanitize}},
    };
    const auto& [source, flags] = builds.at(name);
    std::vector<std::string> all = flags;
    if (name == "probe_asan") all.push_back("-DWITH_COMBINER");
    return (*logs_)[name] = compileProgram(fixtures + source, exe(name), all);
  }
  static RunResult run(const std::string& name, const std::string& prog, const std::vector<std::string>& inputs,
                       int workers) {
    const CompileResult& c = built(name);
    EXPECT_TRUE(c.ok) << c.log;
    RunResult r = runProgram(exe(name), prog, inputs, workers, *scratch_);
    EXPECT_EQ(r.status, 0) << r.errText;
    return r;
  }
  static std::string* scratch_;
  static std::map<std::string, CompileResult>* logs_;
};
std::string* PregelStandin::scratch_ = nullptr;
std::map<std::string, CompileResult>* PregelStandin::logs_ = nullptr;

TEST_F(PregelStandin, FixturesCompileWithoutWarnings) {
  for (const char* name : {"sssp", "probe_comb"}) {
    const CompileResult& result = built(name);
    EXPECT_TRUE(result.ok) << name << ":\n" << result.log;
    EXPECT_EQ(result.log, "") << name;
  }
}

// 0->1 (4), 0->2 (1), 2->1 (2), 1->3 (1); 4 alone. Step 1: all 5 compute, 0
// sends. Step 2 (getAgg 5): 1 gets 4, 2 gets 1; 1 sends 5 to 3, 2 sends 3 to
// 1. Step 3 (getAgg 2): 3 takes 5, 1 takes 3 and sends 4 to 3. Step 4 (getAgg
// 2): 3 takes 4. So the sums of getAgg are 1: 5+2, 2: 5, 3: 2+2; step 1 shows
// the fill pattern of the never-initialised final value.
TEST_F(PregelStandin, ShortestPathsWithCombinerAndAggregator) {
  const std::string graph = "0\t0 2 1 4 2 1\n1\t0 1 3 1\n2\t0 1 1 2\n3\t0 0\n4\t0 0\n";
  const std::vector<std::string> expected = {
      "0  0 0 -1515870811", "1  3 7 -1515870811", "2  1 5 -1515870811", "3  4 4 -1515870811",
      "4  99999999 0 -1515870811"};
  for (int workers : {1, 4}) {
    RunResult r = run("sssp", "sssp", {graph}, workers);
    EXPECT_EQ(r.lines, expected) << "W=" << workers;
    EXPECT_EQ(r.parts.size(), size_t(workers)) << "one part file per worker";
  }
}

// 1, 2, 3 send their ids to 0, which halts every step; 5 sends to itself and
// to the missing 99; 4 stays active through step 3. Messages arrive in the
// next step only, wake 0, reach 0 ordered by sending worker (id % W) and then
// by send order; 99 never appears. getAgg in step s counts the vertices that
// computed in s-1 (6, then 3: 0, 4, 5), halted ones not included; the member
// the reader never sets keeps the fill pattern through serialisation.
TEST_F(PregelStandin, SuperstepsDeliveryAndAggregation) {
  const std::string graph = "0\t1 0\n1\t0 1 0\n2\t0 1 0\n3\t0 1 0\n4\t2 0\n5\t0 2 5 99\n";
  const char* rest[] = {"1   s1[]a? u-1515870811", "2   s1[]a? u-1515870811", "3   s1[]a? u-1515870811",
                        "4   s1[]a? s2[]a6 s3[]a3 u-1515870811", "5   s1[]a? s2[5]a6 u-1515870811"};
  const struct {
    const char* exe;
    int workers;
    const char* zero;
  } cases[] = {
      {"probe", 1, "0   s1[]a? s2[1,2,3]a6 u-1515870811"},
      {"probe", 2, "0   s1[]a? s2[2,1,3]a6 u-1515870811"},
      {"probe", 3, "0   s1[]a? s2[3,1,2]a6 u-1515870811"},
      // The combiner folds per sending worker and target: one message from
      // one worker, one per sending worker otherwise.
      {"probe_comb", 1, "0   s1[]a? s2[6]a6 u-1515870811"},
      {"probe_comb", 2, "0   s1[]a? s2[2,4]a6 u-1515870811"},
      {"probe_comb", 3, "0   s1[]a? s2[3,1,2]a6 u-1515870811"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = {c.zero};
    expected.insert(expected.end(), std::begin(rest), std::end(rest));
    EXPECT_EQ(run(c.exe, "probe", {graph}, c.workers).lines, expected) << c.exe << " W=" << c.workers;
  }
}

// A faulty operator>> of the aggregate is invisible with one worker, where
// nothing is serialised, and shows with two.
TEST_F(PregelStandin, AggregateSerialisationRunsOnlyAcrossWorkers) {
  const std::string graph = "0\t2 0\n1\t2 0\n2\t1 0\n";
  EXPECT_EQ(run("probe_swap", "probe", {graph}, 1).lines,
            (std::vector<std::string>{"0   s1[]a? s2[]a3 s3[]a2 u-1515870811",
                                      "1   s1[]a? s2[]a3 s3[]a2 u-1515870811", "2   s1[]a? u-1515870811"}));
  const std::vector<std::string> two = run("probe_swap", "probe", {graph}, 2).lines;
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[0].find("a3"), std::string::npos) << two[0];
}

// Every plain input file is read; with one worker the part file holds the
// written lines in reading order (largest file first), byte for byte. An
// empty graph computes nothing and still writes an empty part_0_0.
TEST_F(PregelStandin, InputFilesAndPartFiles) {
  RunResult r = run("probe", "probe", {"7\t1 0\n", "3\t1 0\n9\t1 0"}, 1);
  ASSERT_EQ(r.parts.size(), 1u);
  EXPECT_EQ(r.parts["part_0_0"],
            "3   s1[]a? u-1515870811\n9   s1[]a? u-1515870811\n7   s1[]a? u-1515870811\n");

  RunResult empty = run("probe", "probe", {""}, 1);
  EXPECT_EQ(empty.parts, (std::map<std::string, std::string>{{"part_0_0", ""}}));
}

// The fixture's input format is the generated programs' one, so the shared
// graphs and the reference answers meet the stand-in here: the distances
// agree with the reference on every worker count, also under the sanitizers.
TEST_F(PregelStandin, ShortestPathsAgreeWithTheReference) {
  using namespace lumbra::e2e;
  for (const NamedGraph& g : testGraphs()) {
    const Answer answer = reference("sssp", g.graph);
    std::vector<std::string> expected;
    for (const auto& [id, phases] : answer.vertices)
      expected.push_back(std::to_string(id) + "  " + std::to_string(phases[0].leaves[0].i));
    for (const char* exe : {"sssp", "sssp_asan"}) {
      for (int workers : {1, 4}) {
        std::vector<std::string> got = run(exe, "sssp", {pregelInput(g.graph, false)}, workers).lines;
        for (std::string& line : got) line = line.substr(0, line.find(' ', line.find("  ") + 2));
        EXPECT_EQ(got, expected) << g.name << " " << exe << " W=" << workers;
      }
    }
  }
}

TEST_F(PregelStandin, CleanUnderTheSanitizers) {
  const std::string graph = "0\t1 0\n1\t0 1 0\n2\t0 1 0\n3\t0 1 0\n4\t2 0\n5\t0 2 5 99\n";
  for (int workers : {1, 2, 3}) {
    RunResult plain = run("probe_comb", "probe", {graph}, workers);
    RunResult checked = run("probe_asan", "probe", {graph}, workers);
    EXPECT_EQ(checked.errText, "");
    EXPECT_EQ(checked.lines, plain.lines) << "W=" << workers;
  }
}

// What generated code may rely on compiles, and what the engine lacks or
// defines under a colliding name fails here as it would there.
TEST_F(PregelStandin, NamesThatCompileAndNamesThatDoNot) {
  const struct {
    const char* body;
    bool compiles;
  } cases[] = {
      {"char t[] = \"1\\t2 3\"; char* p = strtok(t, \"\\t\"); int a = atoi(p); double b = atof(p);\n"
       "char out[32]; sprintf(out, \"%d %f\", a, b); srand(time(NULL)); int r = rand() % RAND_MAX;\n"
       "vector<int> v(1, min(a, r)); return max(v[0], 0) + step_num() + get_worker_id() + (getAgg() == NULL);",
       true},
      {"int ROUND = 1; return ROUND;", false},
      {"return (int)min(1.0, 2);", false},
      {"return neg(3);", false},
      {"return choice(1, 2);", false},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::string src = *scratch_ + "/names" + std::to_string(k) + ".cpp";
    std::ofstream(src) << "#include \"basic/pregel-dev.h\"\nusing namespace std;\nint main() {\n" << c.body
                       << "\n}\n";
    const CompileResult r = compileProgram(src, *scratch_ + "/names" + std::to_string(k++));
    EXPECT_EQ(r.ok, c.compiles) << c.body << "\n" << r.log;
  }
}

}  // namespace
