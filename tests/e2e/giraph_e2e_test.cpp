// Every program of examples/ compiled to Giraph Java by the lumbra binary, compiled with
// javac against the engine stand-in and run on the shared test graphs; every output line
// is compared with the reference answer. The optimisations -oec and -ovh must not change
// any answer.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/reference.h"
#include "engines/giraph/giraph_runner.h"

namespace lumbra::testing {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string program;
  std::vector<std::string> options;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.program;
  for (const std::string& o : c.options) *out << " " << o;
}

std::vector<Case> cases() {
  // With -smt the solver decides; a generous limit keeps a loaded machine from turning a
  // proof into "not proved" (which would still give the same answers, only more slowly).
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"-oec"}, {"-ovh"}, {"-oec", "-ovh"},
      {"-smt", "-oec", "-ovh", "-smtpath", "/usr/bin/z3", "-smttimeout", "60000000"}};
  std::vector<Case> out;
  for (const std::string& p : e2e::examplePrograms())
    for (const auto& options : optionSets) out.push_back({p, options});
  return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.program;
  const std::vector<std::string>& options = info.param.options;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "-smtpath" || options[i] == "-smttimeout") {
      ++i;  // the option's value is no part of the name
      continue;
    }
    name += "_" + options[i].substr(1);
  }
  return name;
}

struct Compiled {
  int status = -1;
  std::string errors;
  fs::path javaFile;
};

// Runs lumbra in a fresh folder on a copy of the example; the Java file is the default
// output, the program name with an upper-case first letter.
Compiled compileExample(const std::string& program, const std::vector<std::string>& options) {
  const fs::path dir = giraph_detail::makeScratch();
  fs::copy_file(fs::path(LUMBRA_SOURCE_DIR) / "examples" / (program + ".lmb"),
                dir / (program + ".lmb"));
  std::vector<std::string> words = {LUMBRA_BINARY};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back((dir / (program + ".lmb")).string());
  Compiled c;
  c.status = giraph_detail::runTo(words, dir / "lumbra.out", dir / "lumbra.err", dir);
  c.errors = giraph_detail::readAll(dir / "lumbra.err");
  std::string className = program;
  className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  c.javaFile = dir / (className + ".java");
  return c;
}

// Output lines in the order of their leading vertex id, as the reference lists them.
std::vector<std::string> sortedById(std::vector<std::string> lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::atoll(a.c_str()) < std::atoll(b.c_str());
  });
  return lines;
}

// The shared graphs and one more random graph, which every program ends on (bfs does
// not end where a vertex is unreachable). A program that sends along reverse edges
// needs ids of at least 1.
std::vector<e2e::NamedGraph> graphsFor(const std::string& program) {
  std::vector<e2e::NamedGraph> graphs = e2e::testGraphs();
  graphs.push_back({"random50", e2e::randomGraph(50, 7)});
  if (e2e::sendsAlongReverseEdges(program))
    for (e2e::NamedGraph& g : graphs) g.graph = e2e::shiftIds(g.graph, 1);
  return graphs;
}

class GiraphExample : public ::testing::TestWithParam<Case> {};

TEST_P(GiraphExample, ComputesTheReferenceAnswer) {
  const Case& c = GetParam();
  const Compiled compiled = compileExample(c.program, c.options);
  ASSERT_EQ(compiled.status, 0) << compiled.errors;
  ASSERT_TRUE(fs::exists(compiled.javaFile)) << compiled.javaFile;

  const bool reverse = e2e::sendsAlongReverseEdges(c.program);
  std::vector<e2e::NamedGraph> graphs;
  std::vector<e2e::Answer> answers;
  std::vector<std::string> inputs;
  for (const e2e::NamedGraph& g : graphsFor(c.program)) {
    e2e::Answer answer = e2e::reference(c.program, g.graph);
    if (!answer.terminates) continue;
    graphs.push_back(g);
    answers.push_back(std::move(answer));
    inputs.push_back(e2e::giraphInput(g.graph, reverse));
  }
  ASSERT_GE(graphs.size(), 3u);

  const GiraphRun run = runGiraph(compiled.javaFile, inputs);
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  ASSERT_EQ(run.jobs.size(), graphs.size());
  for (size_t i = 0; i < graphs.size(); ++i) {
    ASSERT_EQ(run.jobs[i].status, 0) << graphs[i].name << "\n" << run.jobs[i].log;
    const std::string mismatch =
        e2e::compareLines(e2e::expectedLines(answers[i], e2e::Target::Giraph),
                          sortedById(run.jobs[i].lines));
    EXPECT_EQ(mismatch, "") << graphs[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, GiraphExample, ::testing::ValuesIn(cases()), caseName);

// A reverse edge travels as the negated id of its target, so with reverse sends an id 0
// would be lost: the generated reader refuses it and the job fails naming the line.
TEST(GiraphE2E, ReverseSendsRefuseVertexZero) {
  const Compiled compiled = compileExample("components", {});
  ASSERT_EQ(compiled.status, 0) << compiled.errors;
  const struct {
    std::string input;
    std::string line;
    std::string reason;
  } cases[] = {
      {"[1,0,[[2,1]]]\n[0,0,[[1,1]]]\n[2,0,[[-1,1]]]\n", "[0,0,[[1,1]]]",
       "vertex id 0 is not allowed"},
      {"[1,0,[[0,1]]]\n", "[1,0,[[0,1]]]", "edge target 0 is not allowed"},
  };
  std::vector<std::string> inputs;
  for (const auto& c : cases) inputs.push_back(c.input);
  const GiraphRun run = runGiraph(compiled.javaFile, inputs);
  ASSERT_TRUE(run.compiled()) << run.diagnostics;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NE(run.jobs.at(i).status, 0) << cases[i].input;
    EXPECT_NE(run.jobs[i].log.find("Couldn't get vertex from line " + cases[i].line + "\n"),
              std::string::npos)
        << run.jobs[i].log;
    EXPECT_NE(run.jobs[i].log.find(cases[i].reason), std::string::npos) << run.jobs[i].log;
  }
}

}  // namespace
}  // namespace lumbra::testing
