// The solver runner against small fake solvers (tests/smt/fakes/): every way a solver can
// misbehave ends in its own outcome, within the time limit, and leaves no process behind.
#include "smt/solver_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "user_error.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;
using End = SolverRun::End;
using Clock = std::chrono::steady_clock;

const fs::path fakes = fs::path(LUMBRA_SOURCE_DIR) / "tests" / "smt" / "fakes";

constexpr int64_t kSecond = 1000000;
// A limit the well-behaved fakes never come near, even on a loaded machine.
constexpr int64_t kGenerous = 60 * kSecond;
// The limit for the fakes that never end: long enough for a shell to start and write its pid.
constexpr int64_t kShort = 2 * kSecond;

std::string endName(End end) {
  switch (end) {
    case End::Exited: return "Exited";
    case End::Signalled: return "Signalled";
    case End::TimedOut: return "TimedOut";
    case End::NotStarted: return "NotStarted";
  }
  return "?";
}

// Makes this test process the reaper of every orphan below it, so a process that the runner
// failed to end shows up as a child of ours instead of escaping to init.
void adoptOrphans() { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

// Reaps the children that are already dead or dying and reports whether any is still alive
// after a few seconds. A killed process needs a moment to become a zombie, hence the retries;
// a process that was never killed stays alive and is reported.
bool noChildLeft() {
  const auto until = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid < 0 && errno == ECHILD) return true;
    if (pid > 0) continue;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<pid_t> readPids(const fs::path& file) {
  std::vector<pid_t> pids;
  std::ifstream in(file);
  for (long pid = 0; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

struct PidFile {
  fs::path path;
  PidFile() {
    path = fs::temp_directory_path() /
           ("lumbra-fake-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pid");
    fs::remove(path);
  }
  ~PidFile() { fs::remove(path); }
  static inline int counter = 0;
};

struct Case {
  std::string fake;
  std::string script;
  int64_t timeoutMicros;
  End end;
  int code;  // exit code or signal
  std::string output;
};

std::string bigScript() {
  std::string script;
  while (script.size() < 4000000) script += "(assert (= |x| |y|)) ; filler to overflow the pipe\n";
  return script;
}

TEST(SolverProcess, EveryFakeEndsInItsOutcomeAndLeavesNoProcess) {
  adoptOrphans();
  const std::string small = "(check-sat)\n";
  const std::string big = bigScript();
  const std::vector<Case> cases = {
      {"hangs", small, kShort, End::TimedOut, 0, ""},
      {"hangs_ignoring_term", small, kShort, End::TimedOut, 0, ""},
      {"crashes", small, kGenerous, End::Signalled, SIGSEGV, ""},
      {"garbage", small, kGenerous, End::Exited, 0, "\377\001(error \"garbage\")\n"},
      {"megabytes", small, kGenerous, End::Exited, 0, std::string(5000000, 'x')},
      {"exits_nonzero", small, kGenerous, End::Exited, 3, "unsat\n"},
      {"closes_input", big, kGenerous, End::Exited, 0, "unsat\n"},
      {"slow", small, kGenerous, End::Exited, 0, "unsat\n"},
      {"slow", small, -1, End::Exited, 0, "unsat\n"},
      {"unsat_without_lf", small, kGenerous, End::Exited, 0, "unsat"},
      {"unsat_crlf", small, kGenerous, End::Exited, 0, "unsat\r\n"},
      {"never_reads", big, kGenerous, End::Exited, 0, std::string(1000000, 's')},
      {"echoes", big, kGenerous, End::Exited, 0, big},
      {"echoes", "", kGenerous, End::Exited, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fake + " with limit " + std::to_string(c.timeoutMicros));
    const PidFile pidFile;
    const auto start = Clock::now();
    const SolverRun run = runSolver((fakes / c.fake).string(), {pidFile.path.string()}, c.script,
                                    c.timeoutMicros);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    EXPECT_EQ(endName(run.end), endName(c.end));
    if (c.end == End::Exited) {
      EXPECT_EQ(run.exitCode, c.code);
    }
    if (c.end == End::Signalled) {
      EXPECT_EQ(run.signal, c.code);
    }
    EXPECT_EQ(run.output.size(), c.output.size());
    EXPECT_TRUE(run.output == c.output) << "output begins: " << run.output.substr(0, 80);
    // Only a bound on the waiting: a time-out must not wait on for the solver.
    if (c.timeoutMicros > 0) {
      EXPECT_LT(micros, c.timeoutMicros + kSecond);
    }
    EXPECT_TRUE(noChildLeft());
    const std::vector<pid_t> pids = readPids(pidFile.path);
    EXPECT_FALSE(pids.empty()) << "the fake did not run";
    for (const pid_t pid : pids) {
      const bool gone = kill(pid, 0) != 0 && errno == ESRCH;
      EXPECT_TRUE(gone) << "process " << pid << " of " << c.fake << " is still there";
      // A leftover would hold the test's standard error open and stall whoever reads it.
      if (!gone) kill(pid, SIGKILL);
    }
  }
}

TEST(SolverProcess, ArgumentsReachTheSolverAsWordsWithoutAShell) {
  adoptOrphans();
  const PidFile pidFile;
  const SolverRun run = runSolver((fakes / "prints_args").string(),
                                  {pidFile.path.string(), "-smt2", "a b", "$HOME", "*", ""},
                                  "(check-sat)\n", kGenerous);
  EXPECT_EQ(endName(run.end), "Exited");
  EXPECT_EQ(run.output, "-smt2\na b\n$HOME\n*\n\n");
  EXPECT_TRUE(noChildLeft());
}

TEST(SolverProcess, ANameWithoutASlashIsLookedUpAlongThePath) {
  const SolverRun run = runSolver("echo", {"unsat"}, "", kGenerous);
  EXPECT_EQ(endName(run.end), "Exited");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "unsat\n");
}

TEST(SolverProcess, ALimitOfZeroStartsNothing) {
  adoptOrphans();
  const PidFile pidFile;
  const SolverRun run =
      runSolver((fakes / "echoes").string(), {pidFile.path.string()}, "(check-sat)\n", 0);
  EXPECT_EQ(endName(run.end), "NotStarted");
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(fs::exists(pidFile.path));
  EXPECT_TRUE(noChildLeft());
}

TEST(SolverProcess, ASolverThatCannotBeStartedIsAnErrorNamingIt) {
  adoptOrphans();
  const std::vector<std::string> executables = {
      (fakes / "no_such_solver").string(),   // no such file
      (fakes / "not_executable").string(),   // no execute permission
      fakes.string(),                        // a directory
      "lumbra-no-such-solver-on-the-path",   // looked up along PATH and not found
  };
  for (const std::string& executable : executables) {
    SCOPED_TRACE(executable);
    const std::string message = testing::userErrorOf(
        [&] { runSolver(executable, {}, "(check-sat)\n", kGenerous); });
    EXPECT_NE(message, "no error");
    EXPECT_NE(message.find(executable), std::string::npos) << message;
  }
  EXPECT_TRUE(noChildLeft());
}

TEST(SolverProcess, TheCompilerSurvivesASolverThatStopsReading) {
  // SIGPIPE keeps its disposition after the run: the runner only ignores it while it runs.
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  const SolverRun run = runSolver((fakes / "closes_input").string(),
                                  {(fs::temp_directory_path() / "lumbra-closes-input.pid").string()},
                                  bigScript(), kGenerous);
  EXPECT_EQ(run.output, "unsat\n");
  struct sigaction after {};
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  fs::remove(fs::temp_directory_path() / "lumbra-closes-input.pid");
}

TEST(SolverProcess, AnIgnoredSigchldDoesNotHideTheExitStatus) {
  // Ignoring SIGCHLD makes the kernel reap children by itself; the exit status must still
  // come through, or a failing solver's "unsat" would look like a proof.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  sigaction(SIGCHLD, &ignore, &before);
  const PidFile pidFile;
  const SolverRun run =
      runSolver((fakes / "exits_nonzero").string(), {pidFile.path.string()}, "", kGenerous);
  struct sigaction during {};
  sigaction(SIGCHLD, &before, &during);
  EXPECT_EQ(during.sa_handler, SIG_IGN);  // restored after the run
  EXPECT_EQ(endName(run.end), "Exited");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, "unsat\n");
}

TEST(SplitSolverOptions, SplitsAtAnyWhiteSpaceWithoutQuoting) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"-smt2 -in", {"-smt2", "-in"}},
      {"", {}},
      {" \t\n\r\f\v ", {}},
      {"  -smt2 \t\t -in\n", {"-smt2", "-in"}},
      {"a\u00A0b\u3000c\u2003d\u202Fe", {"a", "b", "c", "d", "e"}},
      {"'a b' \"c d\"", {"'a", "b'", "\"c", "d\""}},
      {"-T:5 \xff\xfe", {"-T:5", "\xff\xfe"}},
      {"caf\u00e9 \u00e9", {"caf\u00e9", "\u00e9"}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(splitSolverOptions(text), words) << text;
}

}  // namespace
}  // namespace lumbra
