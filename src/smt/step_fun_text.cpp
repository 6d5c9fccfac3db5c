/*
 * Turns a step function into solver text by replacing its aggregations with numbered parameters.
 * The aggregations are collected first, each gets a sort and a name by its position, and the body
 * is then translated with those names. Collection and translation must meet the aggregations in
 * the same order, or a parameter would stand for the wrong one.
 */
#include "smt/step_fun_text.h"

#include "ast/access.h"
#include "smt/smt_text.h"
#include "smt/translate.h"
#include "smt/unsupported.h"

namespace lumbra {

namespace {

// The aggregations of local definitions and an expression, in the order the translation
// meets them: each definition's own definitions, then its expression; the expression last.
void msagLet(const std::vector<DSmplDef>& defs, const DExpr& e, std::vector<DAggr>& out) {
  // The sorted order, not the source order, decides the numbering of the parameters.
  for (const DSmplDef& d : sortLocalDefs(defs)) {
    const auto* v = d.tryAs<DDefVar>();
    if (v == nullptr)
      throw ScriptUnsupported("the solver script cannot express the local definition of " +
                              getName(d) + ", which is no variable definition");
    msagLet(v->defs, v->body, out);
  }
  collectDAggr(e, out);
}

}  // namespace

void collectDAggr(const DExpr& e, std::vector<DAggr>& out) {
  if (const auto* x = e.tryAs<DIf>()) {
    collectDAggr(*x->cond, out);
    collectDAggr(*x->thenE, out);
    collectDAggr(*x->elseE, out);
  } else if (const auto* x = e.tryAs<DFunAp>()) {
    for (const DExpr& a : x->args) collectDAggr(a, out);
  } else if (const auto* x = e.tryAs<DConsAp>()) {
    for (const DExpr& a : x->args) collectDAggr(a, out);
  } else if (const auto* x = e.tryAs<DAggr>()) {
    out.push_back(*x);
  }
}

// Numeric aggregations share one sort and the logical ones are Bool. Unsupported kinds throw here,
// which stops genStepFun before it translates the body.
std::string aggrSort(const DAgg& agg) {
  if (agg.is<DAggMin>() || agg.is<DAggMax>() || agg.is<DAggSum>() || agg.is<DAggProd>())
    return "_RP";
  if (agg.is<DAggAnd>() || agg.is<DAggOr>()) return "Bool";
  throw ScriptUnsupported(std::string("the solver script cannot express a ") +
                          (agg.is<DAggChoice>() ? "random" : "tupled") + " aggregation");
}

StepFunText genStepFun(const std::string& recordName, const std::string& stepName,
                       const List<DSmplDef>& defs, const DExpr& body) {
  StepFunText out;
  out.stepName = stepName;
  msagLet(defs, body, out.aggrs);
  std::vector<std::string> params{sPair("|vx|", recordName)};
  for (size_t i = 0; i < out.aggrs.size(); ++i) {
    out.aggrSorts.push_back(aggrSort(out.aggrs[i].agg));
    // Numbering starts at 1, so the aggregation at index 0 becomes m1. The three lists and the
    // parameters grow together and stay aligned by index.
    out.argNames.push_back(quoteName("m" + std::to_string(i + 1)));
    params.push_back(sPair(out.argNames.back(), out.aggrSorts.back()));
  }
  const Translated text = genBody(out.argNames, defs, body);
  out.defineFunText = defineFun(stepName, sExpr(params), recordName, text.text, true);
  return out;
}

}  // namespace lumbra
