#include "smt/vote_halt_script.h"

#include "smt/smt_text.h"
#include "smt/step_fun_text.h"
#include "smt/translate.h"
#include "smt/unsupported.h"

namespace lumbra {

// The unit of minimum and maximum is an infinity, although generated code starts them
// from 99999999: the language treats 99999999 as infinity.
std::string toUnit(const DAgg& agg) {
  if (agg.is<DAggMin>()) return "_pinf";
  if (agg.is<DAggMax>()) return "_ninf";
  if (agg.is<DAggSum>()) return "(_rv 0)";
  if (agg.is<DAggProd>()) return "(_rv 1)";
  if (agg.is<DAggAnd>()) return "true";
  if (agg.is<DAggOr>()) return "false";
  throw ScriptUnsupported(std::string("the solver script cannot express a ") +
                          (agg.is<DAggChoice>() ? "random" : "tupled") + " aggregation");
}

std::string genInactivateSpec(const List<DGroundDef>& defs, const StepFunction& step) {
  const DRecordSpec& record = resultRecord(step);
  const std::string& n = record.name.name;
  const StepFunText fun = genStepFun(n, step.name, step.defs, step.body);

  std::string out = smtPrelude();
  for (const std::string& block : genDecls(record, defs)) out += block + "\n";
  out += fun.defineFunText;
  out += declareValue("|vx|", n) + assertRealFields("|vx|", record.fieldTypes) + "\n";
  out += "\n";
  out += declareValue("|e|", "_RP") + "\n";
  // The guard (and c1 (and c2 ... true)): the conditions in order, closed at the end.
  std::string guard;
  size_t open = 0;
  for (const DAggr& a : fun.aggrs)
    for (const DExpr& c : a.conds) {
      guard += "(and " + genExpr({}, c).text + " ";
      ++open;
    }
  guard += "true";
  guard.append(open, ')');
  out += "(assert " + guard + ")\n";
  std::vector<std::string> applied{quoteName(step.name), "|vx|"};
  for (const DAggr& a : fun.aggrs) applied.push_back(toUnit(a.agg));
  out += assertNotEq("|vx|", sExpr(applied), true);
  out += checkSat(true);
  return out;
}

}  // namespace lumbra
