// One solver check end to end: the progress line, the verdict, and the one warning for every
// outcome that is neither a proof, nor "sat", nor a time-out. Uses the real solver (z3) and
// the fake solvers of tests/smt/fakes/.
#include "smt/solver_checks.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "smt/comm_elim_script.h"
#include "smt/solver_process.h"
#include "smt/vote_halt_script.h"
#include "smt_helpers.h"
#include "user_error.h"

namespace lumbra::testing {
namespace {

namespace fs = std::filesystem;

// Paths start at the source directory, so the tests do not depend on the working directory.
const fs::path fakes = fs::path(LUMBRA_SOURCE_DIR) / "tests" / "smt" / "fakes";
const fs::path examples = fs::path(LUMBRA_SOURCE_DIR) / "examples";
const fs::path unsound = fs::path(LUMBRA_SOURCE_DIR) / "tests" / "smt" / "unsound";
const std::string z3 = "/usr/bin/z3";
// Long enough that a loaded machine never turns an answer into a time-out.
const std::string generous = "600000000";

// What one check returned, with the text it wrote to standard output and standard error meanwhile.
struct Outcome {
  bool proved;
  std::string out, err;
};

// The label also picks the script generator: elimCommOpt gets the one for comm elimination, any
// other label the one for vote to halt.
Outcome check(const Option& options, const std::string& label, const DProgramSpec& program,
              const StepFunction& step) {
  const ScriptGenerator& gen = label == "elimCommOpt" ? commElimGenerator() : voteHaltGenerator();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  bool proved = false;
  // Both captures must be ended before the exception goes on, because GoogleTest aborts when a
  // stream is captured twice. The test with a solver that cannot be started takes this way out.
  try {
    proved = invokeSMT(label, options, gen, program.prog.defs, step);
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    throw;
  }
  std::string out = ::testing::internal::GetCapturedStdout();
  return {proved, out, ::testing::internal::GetCapturedStderr()};
}

// option is one string that holds the solver's arguments. For the fakes it is the path of their
// pid file, for z3 its usual flags.
Option solverOptions(const std::string& path, const std::string& option,
                     const std::string& timeout = generous) {
  Option o = defaultOpt();
  o.useSmt = true;
  o.smtPath = path;
  o.smtOption = option;
  o.smtTimeoutText = timeout;
  return o;
}

TEST(SmtSolverChecks, RealSolverAnswers) {
  ASSERT_TRUE(fs::exists(z3)) << "the tests need z3 at " << z3;
  const DProgramSpec sssp = typedProgram(readSource(examples / "sssp.lmb"));
  const DProgramSpec pagerank = typedProgram(readSource(examples / "pagerank.lmb"));
  const Option o = solverOptions(z3, "-smt2 -in");
  // unsat means that no vertex state satisfies the negated claim, so the claim is proved.
  const Outcome proved = check(o, "voteToHaltOpt", sssp, stepNamed(sssp, "step"));
  EXPECT_TRUE(proved.proved);
  EXPECT_EQ(proved.out, "Checking voteToHaltOpt for step ... done. result is unsat\n");
  EXPECT_EQ(proved.err, "");
  // A sum folds every message in again: "sat", which needs no warning.
  const Outcome sat = check(o, "elimCommOpt", pagerank, stepNamed(pagerank, "step"));
  EXPECT_FALSE(sat.proved);
  EXPECT_EQ(sat.out, "Checking elimCommOpt for step ... done. result is sat\n");
  EXPECT_EQ(sat.err, "");
}

// The progress line knows only two words: unsat for a proof and sat for anything else, including
// crashes and time-outs. What really happened shows only in the warning.
TEST(SmtSolverChecks, EveryOtherOutcomeIsNoProof) {
  const DProgramSpec sssp = typedProgram(readSource(examples / "sssp.lmb"));
  const StepFunction step = stepNamed(sssp, "step");
  // The process id keeps test runs at the same time from sharing a file.
  const fs::path pidFile = fs::temp_directory_path() / ("lumbra-checks-" + std::to_string(getpid()));
  struct Case {
    std::string fake, timeout, warning;  // warning: a part of it, or "" for none
  };
  // Several fakes print unsat and still prove nothing: the answer must be exactly that line, ended
  // by a plain line feed, and the exit status must be 0. So \"unsat\\r\", \"unsat\" without a line
  // feed and \"unsat\" with status 3 each get a warning.
  const std::vector<Case> cases{
      {"exits_nonzero", generous, "the solver exited with status 3, with the first output line \"unsat\""},
      {"garbage", generous, "(error \"garbage\")\""},
      {"crashes", generous, "the solver was ended by signal 11"},
      {"unsat_crlf", generous, "the first output line \"unsat\r\""},
      {"unsat_without_lf", generous, "the solver gave no answer but the first output line \"unsat\""},
      {"closes_input", generous, ""},  // answers unsat after closing its input: a proof
      {"echoes", generous, "\"(declare-datatypes () ((_RP _pinf _ninf _nan (_rv (_val Real)))))\""},
      {"hangs", "200000", ""},  // a time-out is no proof and needs no warning
  };
  for (const Case& c : cases) {
    const Outcome r = check(solverOptions((fakes / c.fake).string(), pidFile.string(), c.timeout),
                            "elimCommOpt", sssp, step);
    const bool proof = c.fake == "closes_input";
    EXPECT_EQ(r.proved, proof) << c.fake;
    EXPECT_EQ(r.out, std::string("Checking elimCommOpt for step ... done. result is ") +
                         (proof ? "unsat" : "sat") + "\n")
        << c.fake;
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "") << c.fake;
    } else {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(r.err.rfind("lumbra: warning: elimCommOpt for step is not proved: ", 0), 0u)
          << c.fake << ": " << r.err;
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.fake << ": " << r.err;
      // The first line feed is also the last character. Empty text would pass as well, with npos
      // on both sides, but the prefix test above rules that out.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.fake << ": one line";
    }
  }
  // Megabytes of output give one short warning line.
  const Outcome big = check(solverOptions((fakes / "megabytes").string(), pidFile.string()),
                            "elimCommOpt", sssp, step);
  EXPECT_FALSE(big.proved);
  // The bound holds only if the warning quotes a shortened piece of the output.
  EXPECT_LT(big.err.size(), 400u);
  fs::remove(pidFile);
}

// The solver path does not exist, so any attempt to start it would throw. A normal return
// therefore shows that the limit of 0 is looked at first; the outcome is then like a time-out, not
// proved and without a warning.
TEST(SmtSolverChecks, NoSolverStartedForALimitOfZero) {
  const DProgramSpec sssp = typedProgram(readSource(examples / "sssp.lmb"));
  Option o = solverOptions("/nonexistent/z3", "", "0");
  o.printSmt = true;
  const StepFunction step = stepNamed(sssp, "step");
  const Outcome r = check(o, "voteToHaltOpt", sssp, step);
  EXPECT_FALSE(r.proved);
  // With printSmt the script comes before the progress line. It already ends in a line feed, so an
  // empty line separates the two.
  EXPECT_EQ(r.out, genInactivateSpec(sssp.prog.defs, step) + "\n" +
                       "Checking voteToHaltOpt for step ... done. result is sat\n");
  EXPECT_EQ(r.err, "");
  // A solver that cannot be started ends the run.
  const std::string message = userErrorOf([&] {
    // This call has the generous limit again, so the start is really tried and its error passes
    // through check.
    check(solverOptions((fakes / "not_executable").string(), ""), "voteToHaltOpt", sssp, step);
  });
  EXPECT_NE(message.find("not_executable"), std::string::npos) << message;
}

// The generator gives up on random before a solver is needed, so the missing executable does no
// harm. Although printSmt is set, the output holds only the progress line, as there is no script
// to print.
TEST(SmtSolverChecks, ScriptThatCannotBeBuiltIsNoProof) {
  const DProgramSpec p = typedProgram(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "p g = let init v = D 0 ;\n"
      "          step v prev curr = D (random (0) [ prev u .^ x | (e, u) <- is v ])\n"
      "      in lumbra init step Fix g\n");
  Option o = solverOptions("/nonexistent/z3", "");
  o.printSmt = true;
  const Outcome r = check(o, "elimCommOpt", p, stepNamed(p, "step"));
  EXPECT_FALSE(r.proved);
  EXPECT_EQ(r.out, "Checking elimCommOpt for step ... done. result is sat\n");
  EXPECT_EQ(r.err,
            "lumbra: warning: elimCommOpt for step is not proved: the solver script cannot "
            "express a random aggregation\n");
}

// Both steps return x unchanged, so each check that runs is proved. s1 stops after three
// iterations and s2 at a fixed point, which lets the second predicate tell them apart.
TEST(SmtSolverChecks, PredicateAndResults) {
  const DProgramSpec p = typedProgram(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "p g = let init v = D 0 ;\n"
      "          s1 v prev curr = D (prev v .^ x) ;\n"
      "          s2 v prev curr = D (prev v .^ x) ;\n"
      "          a = lumbra init s1 (Iter 3) g\n"
      "      in lumbra init s2 Fix a\n");
  const std::vector<StepFunction> steps = collectVCStepfns(p);
  const Option o = solverOptions(z3, "-smt2 -in");
  ::testing::internal::CaptureStdout();
  const PhaseResult comm = applySMTOpt(
      "elimCommOpt", o, [](const StepFunction&) { return true; }, commElimGenerator(), steps, p);
  // Only steps that end with Fix are checked here. s1 is skipped: it gets no progress line and
  // counts as not proved in the results below.
  const PhaseResult halt = applySMTOpt(
      "voteToHaltOpt", o, [](const StepFunction& s) { return s.term.is<DTermF>(); },
      voteHaltGenerator(), steps, p);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Checking elimCommOpt for s1 ... done. result is unsat\n"
            "Checking elimCommOpt for s2 ... done. result is unsat\n"
            "Checking voteToHaltOpt for s2 ... done. result is unsat\n");
  // Each row holds the step name, then the elimCommOpt result, then the voteToHaltOpt result.
  EXPECT_EQ(solverResults(comm, halt),
            (std::vector<SolverResult>{{"s1", true, false}, {"s2", true, true}}));
  // notProved fills in for a phase that did not run, so the second flag is false for both steps.
  EXPECT_EQ(solverResults(comm, notProved(steps)),
            (std::vector<SolverResult>{{"s1", true, false}, {"s2", true, false}}));
  // An empty first phase gives no rows, even though halt has a proof for s2.
  EXPECT_TRUE(solverResults({}, halt).empty());
}

// Each fixture is a valid program for which the script is "unsat" although the optimization
// would change the program's answer (the fixture says why). The check is not proved, the
// solver is not even started, and one warning says why.
TEST(SmtSolverChecks, UnsoundProofsDoNotCount) {
  ASSERT_TRUE(fs::exists(z3)) << "the tests need z3 at " << z3;
  struct Case {
    std::string fixture, label, reason;
  };
  // The reason is compared as the start of the text after the fixed part of the warning, so it may
  // be cut short here.
  const std::vector<Case> cases{
      {"conditions", "voteToHaltOpt", "an aggregation has conditions"},
      {"receiver_read", "elimCommOpt", "an aggregation reads the receiving vertex"},
      {"val_read", "elimCommOpt", "the step reads a val table"},
      {"two_generators", "elimCommOpt", "aggregations over different generators"},
      {"captured_name", "elimCommOpt", "the local definition m1 takes the name"},
      {"int_division", "voteToHaltOpt", "integer division or mod"},
      {"all_vertices", "voteToHaltOpt", "an aggregation over all vertices"},
      {"shadowed_builtin", "voteToHaltOpt", "the program's own min"},
  };
  for (const Case& c : cases) {
    const DProgramSpec p = typedProgram(readSource(unsound / (c.fixture + ".lmb")));
    const StepFunction step = stepNamed(p, "step");
    const std::string script = c.label == "elimCommOpt" ? genCommElimSpec(p.prog.defs, step)
                                                        : genInactivateSpec(p.prog.defs, step);
    // The real solver gets the bare script first. If a change to a generator made it sat, the
    // fixture would no longer show that a proof is turned down, and this line would fail.
    const SolverRun z3Run = runSolver(z3, {"-smt2", "-in"}, script, 600000000);
    EXPECT_EQ(z3Run.output, "unsat\n") << c.fixture << ": the script alone would prove it";

    // A path that does not exist turns any start of the solver into an exception, which is how the
    // test notices one.
    Option o = solverOptions("/nonexistent/z3", "");
    o.printSmt = true;
    const Outcome r = check(o, c.label, p, step);
    EXPECT_FALSE(r.proved) << c.fixture;
    // Unlike for the random aggregation, a script exists here, so it is printed although no solver
    // gets it.
    EXPECT_EQ(r.out, script + "\nChecking " + c.label + " for step ... done. result is sat\n")
        << c.fixture;
    EXPECT_EQ(r.err.rfind("lumbra: warning: " + c.label +
                              " for step is not proved: the solver's answer would prove nothing: " +
                              c.reason,
                          0),
              0u)
        << c.fixture << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.fixture << ": one line";
  }
}

}  // namespace
}  // namespace lumbra::testing
