#pragma once
// Running the solver as a child process under a time limit.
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

// Starts `executable` with `args`, writes `script` to its standard input and reads its whole
// standard output, under a limit of `timeoutMicros` (negative: none; 0: nothing is started).
// Throws UserError naming the executable when it cannot be started.
SolverRun runSolver(const std::string& executable, const std::vector<std::string>& args,
                    const std::string& script, int64_t timeoutMicros);

// The words of a solver option text, split at white space.
std::vector<std::string> splitSolverOptions(std::string_view text);

}  // namespace lumbra
