// Stands in for the solver process until it is built.
#include "ast/error.h"
#include "smt/solver_process.h"

namespace lumbra {

SolverRun runSolver(const std::string&, const std::vector<std::string>&, const std::string&,
                    int64_t) {
  throw UserError("running the solver is not built yet");
}

std::vector<std::string> splitSolverOptions(std::string_view) {
  throw UserError("running the solver is not built yet");
}

}  // namespace lumbra
