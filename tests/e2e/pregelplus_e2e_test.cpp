// Every program of examples/ through the Pregel+ target, end to end: lumbra writes the C++
// file, g++ -std=c++11 compiles it against the engine stand-in, and the program runs on the
// shared test graphs with one and with four workers. Every output line must match the
// reference answer, whatever the options, so the answers agree across workers, options
// and with the Giraph runs of the same programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/assembly.h"
#include "codegen/gen_code.h"
#include "codegen/pregelplus_generator.h"
#include "e2e/reference.h"
#include "ir/ir_source.h"
#include "engines/pregelplus/pregel_runner.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;
using e2e::Target;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Generated {
  int status = -1;
  std::string errText;
  std::string cppFile;
  std::string cppText;
};

// Runs lumbra with the options on the source file, writing <scratch>/<program>.cpp.
Generated runLumbraOn(const std::string& source, const std::string& program,
                      const std::vector<std::string>& options, const std::string& scratch) {
  Generated g;
  g.cppFile = (fs::path(scratch) / (program + ".cpp")).string();
  std::vector<std::string> argv{LUMBRA_BINARY};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"-o", g.cppFile, source});
  const std::string out = (fs::path(scratch) / "lumbra.stdout").string();
  const std::string err = (fs::path(scratch) / "lumbra.stderr").string();
  g.status = pregeltest::detail::spawnAndWait(argv, {}, out, err);
  g.errText = readFile(err);
  g.cppText = readFile(g.cppFile);
  return g;
}

// The same for examples/<program>.lmb.
Generated runLumbra(const std::string& program, const std::vector<std::string>& options,
                    const std::string& scratch) {
  return runLumbraOn(std::string(LUMBRA_SOURCE_DIR) + "/examples/" + program + ".lmb", program,
                     options, scratch);
}

// Writes a source file into the scratch folder and returns its path.
std::string writeSource(const std::string& scratch, const std::string& text) {
  const fs::path p = fs::path(scratch) / "input.lmb";
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

std::string join(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

struct Case {
  std::string program;
  std::vector<std::string> options;
};

std::vector<Case> allCases() {
  // With -smt the solver decides; the generous limit keeps a loaded machine from turning
  // a proof into "not proved".
  const std::vector<std::vector<std::string>> optionSets{
      {"-p"}, {"-p", "-omc"}, {"-p", "-oec", "-ovh"},
      {"-p", "-smt", "-oec", "-ovh", "-smtpath", "/usr/bin/z3", "-smttimeout", "60000000"}};
  std::vector<Case> cases;
  for (const std::string& p : e2e::examplePrograms()) {
    for (const auto& o : optionSets) cases.push_back({p, o});
  }
  return cases;
}

class PregelPlusEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(PregelPlusEndToEnd, EveryOutputLineMatchesTheReference) {
  const Case& c = GetParam();
  const std::string scratch = pregeltest::makeScratchDir("e2e-" + c.program);
  ASSERT_FALSE(scratch.empty());
  const Generated g = runLumbra(c.program, c.options, scratch);
  ASSERT_EQ(g.status, 0) << "lumbra " << join(c.options) << ": " << g.errText;

  const std::string exe = (fs::path(scratch) / c.program).string();
  const pregeltest::CompileResult compiled = pregeltest::compileProgram(g.cppFile, exe);
  ASSERT_TRUE(compiled.ok) << compiled.log << "\n" << g.cppText;

  const bool reverse = e2e::sendsAlongReverseEdges(c.program);
  int runs = 0;
  for (const e2e::NamedGraph& ng : e2e::testGraphs()) {
    const e2e::Graph graph = reverse ? e2e::shiftIds(ng.graph, 1) : ng.graph;
    const e2e::Answer answer = e2e::reference(c.program, graph);
    if (!answer.terminates) continue;
    const std::vector<std::string> expected = e2e::expectedLines(answer, Target::PregelPlus);
    for (int workers : {1, 4}) {
      ++runs;
      const pregeltest::RunResult run = pregeltest::runProgram(
          exe, c.program, e2e::pregelInput(graph, reverse), workers, scratch);
      ASSERT_EQ(run.status, 0) << ng.name << ", W=" << workers << ": " << run.errText;
      EXPECT_EQ(e2e::compareLines(expected, run.lines), "")
          << c.program << " " << join(c.options) << " on " << ng.name << ", W=" << workers;
    }
  }
  EXPECT_GT(runs, 0) << "no test graph on which " << c.program << " terminates";
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Examples, PregelPlusEndToEnd, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.program;
                           const auto& options = info.param.options;
                           for (size_t i = 0; i < options.size(); ++i) {
                             if (options[i] == "-smtpath" || options[i] == "-smttimeout") {
                               ++i;  // the value is no part of the name
                               continue;
                             }
                             if (options[i] != "-p") name += "_" + options[i].substr(1);
                           }
                           return name;
                         });

// components gathers over both edge directions in one step: two sends in one transition
// block, told apart by their tags. A combiner would merge them, so -omc leaves it out and
// says so once; the answers are those without -omc (checked by the cases above).
TEST(PregelPlusCombinerRefusal, TwoSendsInOneBlockGetNoCombinerAndOneWarning) {
  const std::string scratch = pregeltest::makeScratchDir("omc-components");
  ASSERT_FALSE(scratch.empty());
  const Generated g = runLumbra("components", {"-p", "-omc"}, scratch);
  ASSERT_EQ(g.status, 0) << g.errText;
  EXPECT_EQ(g.cppText.find("Combiner"), std::string::npos) << g.cppText;
  EXPECT_EQ(g.errText.rfind("lumbra: warning: -omc is not used for program components: ", 0), 0u)
      << g.errText;
  EXPECT_EQ(std::count(g.errText.begin(), g.errText.end(), '\n'), 1) << g.errText;

  const Generated sssp = runLumbra("sssp", {"-p", "-omc"}, scratch);
  ASSERT_EQ(sssp.status, 0) << sssp.errText;
  EXPECT_EQ(sssp.errText, "");
  EXPECT_NE(sssp.cppText.find("worker.setCombiner(&comb);"), std::string::npos);
  fs::remove_all(scratch);
}

// A random choice over all vertices has no Pregel+ fold, and needAgg, an int, has a bit for
// at most 31 global aggregations: both end the run with an error and write no file.
// A random fold over neighbours cannot be merged by a combiner: -omc is dropped with a warning.
TEST(PregelPlusRefusals, UnprintableProgramsAndRefusedCombiners) {
  const std::string reach =
      "data R = R { reached :: Bool } deriving (Eq, Show)\n"
      "p g = let init v = R (vid v == 0) ;\n"
      "          step v prev curr = R (prev v .^ reached || or [ prev u .^ reached | (e, u) <- is "
      "v ])\n"
      "      in lumbra init step (Until (\\g -> ";
  std::string many = reach;
  for (int k = 1; k <= 32; ++k)
    many += (k > 1 ? " + " : "") + ("sum [ " + std::to_string(k) + " | u <- g ]");
  many += " > 0)) g\n";
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> options;
    int status;
    std::string stderrPart;
  };
  const Case cases[] = {
      {"random over all vertices",
       reach + "random False [ val u .^ reached | u <- g ])) g\n",
       {"-p"},
       1,
       "a random choice over all vertices"},
      {"32 global aggregations", many, {"-p"}, 1, "at most 31"},
      {"random over neighbours with -omc",
       "data C = C { label :: Int } deriving (Eq, Show)\n"
       "rnd g = let init v = C (vid v) ;\n"
       "            step v prev curr = C (max (prev v .^ label)\n"
       "                                      (random 0 [ prev u .^ label | (e, u) <- is v ]))\n"
       "        in lumbra init step (Iter 3) g\n",
       {"-p", "-omc"},
       0,
       "lumbra: warning: -omc is not used for program rnd: the message field "},
  };
  for (const Case& c : cases) {
    const std::string scratch = pregeltest::makeScratchDir("refusal");
    ASSERT_FALSE(scratch.empty());
    const std::string program = c.status == 0 ? "rnd" : "p";
    const Generated g = runLumbraOn(writeSource(scratch, c.source), program, c.options, scratch);
    EXPECT_EQ(g.status, c.status) << c.what << ": " << g.errText;
    EXPECT_NE(g.errText.find(c.stderrPart), std::string::npos) << c.what << ": " << g.errText;
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(g.cppFile)) << c.what;
    } else {
      EXPECT_EQ(g.cppText.find("Combiner"), std::string::npos) << c.what;
      const pregeltest::CompileResult compiled =
          pregeltest::compileProgram(g.cppFile, (fs::path(scratch) / "rnd").string());
      EXPECT_TRUE(compiled.ok) << c.what << ": " << compiled.log;
    }
    fs::remove_all(scratch);
  }
}

// -oei guards a maximum by "greater than the negation of 99999999"; Pregel+ has no function
// "neg", so the negation must print as unary minus for the program to compile.
TEST(PregelPlusNeg, MaximumUnderMinusOeiCompilesAndRuns) {
  const std::string scratch = pregeltest::makeScratchDir("neg");
  ASSERT_FALSE(scratch.empty());
  const std::string source =
      "data M = M { top :: Int } deriving (Eq, Show)\n"
      "mx g = let init v = M (vid v) ;\n"
      "           step v prev curr = let m = maximum [ prev u .^ top | (e, u) <- is v ]\n"
      "                              in M (max (prev v .^ top) m)\n"
      "       in lumbra init step Fix g\n";
  const Generated g = runLumbraOn(writeSource(scratch, source), "mx", {"-p", "-oei"}, scratch);
  ASSERT_EQ(g.status, 0) << g.errText;
  EXPECT_NE(g.cppText.find("(-(99999999))"), std::string::npos) << g.cppText;
  const std::string exe = (fs::path(scratch) / "mx").string();
  const pregeltest::CompileResult compiled = pregeltest::compileProgram(g.cppFile, exe);
  ASSERT_TRUE(compiled.ok) << compiled.log;
  // 2 -> 0 -> 1: every vertex ends with the largest id that reaches it, here 2.
  for (int workers : {1, 4}) {
    const pregeltest::RunResult run =
        pregeltest::runProgram(exe, "mx", "0\t0 1 1 1\n1\t0 0\n2\t0 1 0 1\n", workers, scratch);
    ASSERT_EQ(run.status, 0) << run.errText;
    EXPECT_EQ(run.lines, (std::vector<std::string>{"0  2", "1  2", "2  2"})) << "W=" << workers;
  }
  fs::remove_all(scratch);
}

// The reader checks every token: a line outside the input format ends the program with a
// message that shows the line, instead of a crash or a vertex read from garbage.
TEST(PregelPlusReader, MalformedLinesEndTheProgramNamingTheLine) {
  const std::string scratch = pregeltest::makeScratchDir("reader");
  ASSERT_FALSE(scratch.empty());
  const Generated g = runLumbra("sssp", {"-p"}, scratch);
  ASSERT_EQ(g.status, 0) << g.errText;
  const std::string exe = (fs::path(scratch) / "sssp").string();
  const pregeltest::CompileResult compiled = pregeltest::compileProgram(g.cppFile, exe);
  ASSERT_TRUE(compiled.ok) << compiled.log;

  const std::string good = "0\t0 1 1 4\n";
  struct Bad {
    const char* what;
    std::string line;
  };
  const Bad bad[] = {
      {"no tab after the id", "1 0 0"},
      {"no value", "1\t"},
      {"no edge count", "1\t0"},
      {"fewer pairs than the count", "1\t0 2 0 4"},
      {"edge without its value", "1\t0 1 0"},
      {"not a number", "1\t0 1 x 4"},
      {"trailing letters", "1\t0 1 0 4abc"},
      {"negative count", "1\t0 -1"},
      {"id out of range", "99999999999\t0 0"},
      {"empty line", ""},
  };
  for (const Bad& b : bad) {
    const pregeltest::RunResult run =
        pregeltest::runProgram(exe, "sssp", good + b.line + "\n", 1, scratch);
    EXPECT_NE(run.status, 0) << b.what;
    EXPECT_NE(run.errText.find("malformed input line: \"" + b.line + "\""), std::string::npos)
        << b.what << ": " << run.errText;
  }
  // Blank runs between tokens and a carriage return before the line end are in the format.
  const pregeltest::RunResult run =
      pregeltest::runProgram(exe, "sssp", "0\t0  1   1 4\r\n1\t5 0\r\n", 1, scratch);
  ASSERT_EQ(run.status, 0) << run.errText;
  const e2e::Graph graph{{0, 1}, {{0, 1, 4}}};
  EXPECT_EQ(e2e::compareLines(e2e::expectedLines(e2e::reference("sssp", graph), Target::PregelPlus),
                              run.lines),
            "");
  fs::remove_all(scratch);
}

// A vertex value of type Double is read with strtod, checked like the other tokens. No
// example reads its input value, so the value field of sssp's IR is made a Double here.
TEST(PregelPlusReader, DoubleValuesAreReadChecked) {
  const std::string scratch = pregeltest::makeScratchDir("reader-double");
  ASSERT_FALSE(scratch.empty());
  IRProg prog = irtest::translate(readFile(fs::path(LUMBRA_SOURCE_DIR) / "examples/sssp.lmb"));
  bool changed = false;
  for (IROwnedField& f : prog.vertexStruct.singleFields) {
    if (f.first.first == "val") {
      f.first.second = irDoubleType();
      changed = true;
    }
  }
  ASSERT_TRUE(changed);
  const std::string cpp = (fs::path(scratch) / "sssp.cpp").string();
  std::ofstream(cpp, std::ios::binary)
      << renderCodeLines(ggIRProg(PregelPlusGenerator(), 0, Option{}, prog));
  const std::string exe = (fs::path(scratch) / "sssp").string();
  const pregeltest::CompileResult compiled = pregeltest::compileProgram(cpp, exe);
  ASSERT_TRUE(compiled.ok) << compiled.log;

  const pregeltest::RunResult good =
      pregeltest::runProgram(exe, "sssp", "0\t0.5 1 1 4\n1\t-2.25e1 0\n", 1, scratch);
  ASSERT_EQ(good.status, 0) << good.errText;
  EXPECT_EQ(good.lines, (std::vector<std::string>{"0  0", "1  4"}));
  const pregeltest::RunResult bad =
      pregeltest::runProgram(exe, "sssp", "0\t0.5x 1 1 4\n", 1, scratch);
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.errText.find("malformed input line: \"0\t0.5x 1 1 4\""), std::string::npos)
      << bad.errText;
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace lumbra
