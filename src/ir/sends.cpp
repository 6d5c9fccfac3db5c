/*
 * Sorts aggregations by their generator: DGenI and DGenO travel as messages, the others through
 * the aggregator. extractsSendsP turns one definition into the statement that produces its value,
 * while the two extract functions gather the definitions of each sort across all phases. Both
 * sides make this split on their own, so a new neighbour generator has to be added to each. The
 * last two functions read finished transitions and look inside nested conditional blocks.
 */
#include "ir/sends.h"

#include "ir/expressions.h"
#include "ir/ir_types.h"
#include "ir/names.h"

namespace lumbra {

namespace {

// The aggregation a definition consists of, when it has the one shape that sends.
const DAggr* aggregationOf(const DSmplDef& def) {
  const DDefVar* v = def.tryAs<DDefVar>();
  // A variable with local definitions of its own gives null as well, so extractsSendsP makes no
  // statement for it.
  if (!v || !v->defs.empty()) return nullptr;
  return v->body.tryAs<DAggr>();
}

// Visits the phases in order and, within each, the initialisation, judge and step groups, which
// fixes the order of the result. Definitions that are no aggregation are skipped.
std::vector<DSmplDef> collect(const std::vector<NDPhase>& phases, bool neighbours) {
  std::vector<DSmplDef> out;
  const auto visit = [&](const Part& part) {
    for (const Group& g : part.groups)
      for (const DSmplDef& d : g) {
        const DDefVar* v = d.tryAs<DDefVar>();
        const DAggr* a = v ? v->body.tryAs<DAggr>() : nullptr;
        if (!a) continue;
        const bool overNeighbours = a->gen.is<DGenI>() || a->gen.is<DGenO>();
        // One comparison serves both callers: with neighbours false it keeps the aggregations
        // whose generator is neither DGenI nor DGenO, DGenTermG included.
        if (overNeighbours == neighbours) out.push_back(d);
      }
  };
  for (const NDPhase& p : phases) {
    visit(p.init);
    if (p.judge) visit(*p.judge);
    if (p.step) visit(*p.step);
  }
  return out;
}

// Sends inside a conditional block count whether or not the condition will hold, so two sends
// under different conditions give two names.
void sendNames(const List<IRStatement>& statements, std::vector<std::string>& out) {
  for (const IRStatement& s : statements) {
    if (const auto* n = s.tryAs<IRStatementSendN>()) out.push_back(n->var.first);
    if (const auto* r = s.tryAs<IRStatementSendR>()) out.push_back(r->var.first);
    if (const auto* i = s.tryAs<IRStatementIfThen>()) sendNames(i->block.statements, out);
  }
}

bool hasSendR(const List<IRStatement>& statements) {
  for (const IRStatement& s : statements) {
    if (s.is<IRStatementSendR>()) return true;
    if (const auto* i = s.tryAs<IRStatementIfThen>(); i && hasSendR(i->block.statements))
      return true;
  }
  return false;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& senderRenaming() {
  // The pairs must be applied at once. Done one after the other, u would become v and then v', and
  // the two vertices could no longer be told apart.
  static const std::vector<std::pair<std::string, std::string>> r{{"u", "v"}, {"v", "v'"}};
  return r;
}

std::vector<IRStatement> extractsSendsP(const MakePhaseBodyEnv& env, bool canEc, bool vth,
                                        ConvStatementsLabel label, const DSmplDef& def) {
  const DAggr* a = aggregationOf(def);
  if (!a) return {};
  const IRTypedName nt = convVar(def.as<DDefVar>().name);
  // A termination aggregation keeps its variables as written; for the other generators the body
  // and the conditions are both renamed, so they stay consistent with each other.
  const bool renamed = !a->gen.is<DGenTermG>();
  const auto conv = [&](const DExpr& x) {
    return convExpr(&env, std::nullopt, renamed ? substVertexVar(senderRenaming(), x) : x);
  };
  // Run only by the branches that need conditions, so the repeat-flag branch converts none. An
  // aggregation without conditions gives an empty list.
  const auto guards = [&]() {
    std::vector<IRExpr> out;
    out.reserve(a->conds.size());
    for (const DExpr& c : a->conds) out.push_back(conv(c));
    return out;
  };
  if (a->gen.is<DGenI>()) return {IRStatementSendN{nt, conv(*a->body), guards()}};
  if (a->gen.is<DGenO>()) return {IRStatementSendR{nt, conv(*a->body), guards()}};
  // Under communication elimination with vote-to-halt, an initialisation or step state
  // does not contribute to the termination aggregator: it runs the state machine again.
  if (a->gen.is<DGenTermG>() && canEc && vth && label != ConvStatementsLabel::CSL_JUDGE)
    return {IRStatementLocal{irDoAgain(), alwaysTrue()}};
  // Reached by a termination aggregation in the judge part, or in any part when canEc or vth is
  // false, and by the remaining generators that are not over neighbours.
  return {IRStatementAggr{nt, conv(*a->body), guards()}};
}

std::vector<DSmplDef> extractMessageExprs(const std::vector<NDPhase>& phases) {
  return collect(phases, true);
}

std::vector<DSmplDef> extractAggExprs(const std::vector<NDPhase>& phases) {
  return collect(phases, false);
}

std::vector<std::string> multipleSends(const std::vector<IRPhaseComputeProcess>& processes) {
  std::vector<std::string> out;
  for (const IRPhaseComputeProcess& p : processes)
    for (const IRTransition& t : p.transitions) {
      // Names are gathered afresh for each transition, so the threshold applies to a single
      // action. If one action sends a and b and another sends only c, the result is a, b. A name
      // can appear again when several actions send it.
      std::vector<std::string> names;
      sendNames(std::get<2>(t).statements, names);
      if (names.size() >= 2) out.insert(out.end(), names.begin(), names.end());
    }
  return out;
}

// Stops at the first reverse send found; no processes or no transitions give false.
bool isSendRUsed(const std::vector<IRPhaseComputeProcess>& processes) {
  for (const IRPhaseComputeProcess& p : processes)
    for (const IRTransition& t : p.transitions)
      if (hasSendR(std::get<2>(t).statements)) return true;
  return false;
}

}  // namespace lumbra
