#pragma once
// Running the SMT solver as a child process: the script goes to its standard input, its
// whole standard output comes back, under a wall-clock limit. Nothing here reads the answer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumbra {

struct SolverRun {
  enum class End { Exited, Signalled, TimedOut, NotStarted };  // NotStarted: a time limit of 0
  End end = End::NotStarted;
  int exitCode = 0;      // when Exited
  int signal = 0;        // when Signalled
  std::string output;    // the child's whole standard output (empty on time-out)
};

// Runs one solver: starts `executable` (a name without a slash is looked up along PATH) with
// `args`, writes `script` to its standard input and closes it, reads its standard output to
// the end, reaps it. timeoutMicros < 0: no limit; == 0: nothing is started; > 0: wall-clock
// limit around the whole run. Throws UserError naming the executable when it cannot be
// started. The solver runs in a process group of its own, so that on a time-out whatever it
// started goes with it; no process of the run outlives the call.
SolverRun runSolver(const std::string& executable, const std::vector<std::string>& args,
                    const std::string& script, int64_t timeoutMicros);

// The words of -smtoption: split at any white space (ASCII and Unicode spaces), no quoting,
// no empty words.
std::vector<std::string> splitSolverOptions(std::string_view text);

}  // namespace lumbra
