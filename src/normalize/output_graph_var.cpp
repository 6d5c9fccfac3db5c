/*
 * A result that is already a graph variable passes through with the counter unchanged; otherwise
 * the new definition, its variable and the new result share the old result's annotation.
 */
#include "normalize/output_graph_var.h"

#include "ast/access.h"
#include "ast/types.h"

namespace lumbra {

std::pair<DProgramSpec, int64_t> makeOutputGraphVar(const DProgramSpec& program, int64_t counter) {
  const DGraphExpr& result = program.prog.result;
  if (result.is<DGVar>()) return {program, counter};
  const Ann& a = getData(result);
  const auto [name, next] = genNewName(counter, "g_v");
  DProgramSpec out = program;
  out.prog.defs.push_back(DGDefGV{DDefGraphVar{DVar{name, a}, result, a}, a});
  out.prog.result = DGVar{DVar{name, a}, a};
  return {std::move(out), next};
}

}  // namespace lumbra
