/*
 * Builds an SMT script that searches for a case where folding the same message in twice changes a
 * step function's result. genCommElimSpec emits the prelude, the declarations and one fold
 * function per aggregation, then the step function, then constants for two successive steps, and
 * last the two assertions and the query. The order matters because SMT-LIB needs a name declared
 * before it is used. genAggr picks each fold's operator and stops the build by throwing when there
 * is none.
 */
#include "smt/comm_elim_script.h"

#include "smt/smt_text.h"
#include "smt/step_fun_text.h"
#include "smt/translate.h"
#include "smt/unsupported.h"

namespace lumbra {

namespace {

// The declaration of a record value with its Int fields finite, ending the line.
std::string declareRecord(const std::string& name, const DRecordSpec& record) {
  return declareValue(name, record.name.name) + assertRealFields(name, record.fieldTypes) + "\n";
}

// The argument name with a 2 after its first bar: |m1| becomes |2m1|.
std::string secondName(const std::string& argName) { return "|2" + argName.substr(1); }

std::string aopName(size_t i) { return "|aop" + std::to_string(i + 1) + "|"; }

}  // namespace

// The name returned is put at the head of a two-argument application, so it must be a function the
// script knows by then.
std::string genAggr(const DAgg& agg) {
  if (agg.is<DAggMin>()) return "_min";
  if (agg.is<DAggMax>()) return "_max";
  if (agg.is<DAggSum>()) return "_add";
  if (agg.is<DAggProd>()) return "_mult";
  if (agg.is<DAggAnd>()) return "and";
  if (agg.is<DAggOr>()) return "or";
  throw ScriptUnsupported(std::string("the solver script cannot express a ") +
                          (agg.is<DAggChoice>() ? "random" : "tupled") + " aggregation");
}

std::string genCommElimSpec(const List<DGroundDef>& defs, const StepFunction& step) {
  const DRecordSpec& record = resultRecord(step);
  const std::string& n = record.name.name;
  const StepFunText fun = genStepFun(n, step.name, step.defs, step.body);
  const std::string stepName = quoteName(step.name);

  std::string out = smtPrelude();
  for (const std::string& block : genDecls(record, defs)) out += block + "\n";
  for (size_t i = 0; i < fun.aggrs.size(); ++i) {
    const std::string& sort = fun.aggrSorts[i];
    // The message expression comes first and the value folded so far, |mx|, second: a sum gives
    // (_add body |mx|).
    out += "(define-fun " + aopName(i) + " ((|mx| " + sort + ") (|vx| " + n + ") (|e| _RP)) " +
           sort + " (" + genAggr(fun.aggrs[i].agg) + " " + genExpr({}, *fun.aggrs[i].body).text +
           " |mx|))\n\n";
  }
  out += fun.defineFunText;
  out += declareRecord("|v1|", record);
  out += declareRecord("|v2|", record);
  out += declareValue("|e|", "_RP") + declareValue("|w|", n) + "\n";
  std::vector<std::string> firstDecls, secondDecls;
  // first steps from |v1|; later and laterFolded both step from |v2| and differ only in whether
  // the message of |w| is folded into their arguments again.
  std::vector<std::string> first{stepName, "|v1|"}, later{stepName, "|v2|"},
      laterFolded{stepName, "|v2|"};
  for (size_t i = 0; i < fun.aggrs.size(); ++i) {
    const std::string& arg = fun.argNames[i];
    firstDecls.push_back(declareValue(arg, fun.aggrSorts[i]));
    secondDecls.push_back(declareValue(secondName(arg), fun.aggrSorts[i]));
    first.push_back(sExpr({aopName(i), arg, "|w|", "|e|"}));
    later.push_back(secondName(arg));
    laterFolded.push_back(sExpr({aopName(i), secondName(arg), "|w|", "|e|"}));
  }
  auto joined = [](const std::vector<std::string>& texts) {
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) line += (i > 0 ? " " : "") + texts[i];
    return line + "\n";
  };
  out += joined(firstDecls);
  out += joined(secondDecls);
  // The claim is asserted negated, so a model is a counterexample: |v2| was computed with the
  // message of |w| folded in, and folding that message in again at the next step still changes the
  // result.
  out += assertEq("|v2|", sExpr(first), true);
  out += assertNotEq(sExpr(later), sExpr(laterFolded), true);
  out += checkSat(true);
  return out;
}

}  // namespace lumbra
