#pragma once
// What the driver hands to the translation besides the normalized program: the three
// optimisation flags and the solver's verdicts. One shape for both, shared by the driver,
// the solver checks and the translation.
#include <string>
#include <vector>

namespace lumbra {

// The optimisation flags, in the order the translation reads them.
struct GenIRFlags {
  bool elimComm = false;     // communication elimination decided by the compiler itself (-oec)
  bool voteHalt = false;     // vote-to-halt decided by the compiler itself (-ovh)
  bool combineMsgs = false;  // combine messages (-omc), passed through to the program flags
  bool operator==(const GenIRFlags&) const = default;
};

// One step function's verdicts, in the order the driver produced them.
struct SolverResult {
  std::string name;                  // the step function's source name
  bool commElim = false;             // communication elimination proved
  bool commElimAndVoteHalt = false;  // both communication elimination and vote-to-halt proved
  bool operator==(const SolverResult&) const = default;
};

}  // namespace lumbra
