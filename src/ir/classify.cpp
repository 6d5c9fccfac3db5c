/*
 * Turns each normalized phase into a classified one and settles whether it may skip communication
 * and vote to halt. The phase's id and judge choose between Iter, MapZip and Lumbra; only for the
 * last are the two decisions worked out, from the idempotence test on the step or from a solver
 * result found by name. A ClassifyContext holds the lookups that classifyPhase needs, so one
 * context can serve all phases of a program. Separately, findDVal walks the finished phases to
 * gather the types under which the input vertex value is read.
 */
#include "ir/classify.h"

#include <unordered_map>
#include <unordered_set>

#include "ast/access.h"
#include "ast/error.h"
#include "ir/groups.h"
#include "ir/ir_types.h"

namespace lumbra {

namespace {

// Only the literal true counts; an expression that merely evaluates to true does not.
bool isTrueConstant(const DExpr& e) {
  const DCExp* c = e.tryAs<DCExp>();
  const DCBool* b = c ? c->c.tryAs<DCBool>() : nullptr;
  return b && b->value;
}

bool anyTermG(const DDefVertComp& c) {
  for (const DSmplDef& d : c.defs)
    if (hasAggTermG(d)) return true;
  return false;
}

// Declared ahead because expressions and definitions are searched by functions defined one after
// the other.
void dvalOfExpr(const DExpr& e, std::vector<IRTypedName>& out);

// The body is searched before the local definitions, which fixes the order of the candidates.
void dvalOfDef(const DSmplDef& d, std::vector<IRTypedName>& out) {
  if (d.is<DDefTuple>()) throw InternalError("\n: unsupported DDefTuple");
  const DDefVar* v = d.tryAs<DDefVar>();
  if (!v) return;  // function definitions contribute nothing
  dvalOfExpr(v->body, out);
  for (const DSmplDef& local : v->defs) dvalOfDef(local, out);
}

void dvalOfExpr(const DExpr& e, std::vector<IRTypedName>& out) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, DIf>) {
          dvalOfExpr(*x.cond, out);
          dvalOfExpr(*x.thenE, out);
          dvalOfExpr(*x.elseE, out);
        } else if constexpr (std::is_same_v<T, DTuple>) {
          for (const DExpr& a : x.items) dvalOfExpr(a, out);
        } else if constexpr (std::is_same_v<T, DFunAp> || std::is_same_v<T, DConsAp>) {
          for (const DExpr& a : x.args) dvalOfExpr(a, out);
        } else if constexpr (std::is_same_v<T, DAggr>) {
          dvalOfExpr(*x.body, out);
          for (const DExpr& c : x.conds) dvalOfExpr(c, out);
        } else if constexpr (std::is_same_v<T, DFieldAcc>) {
          // The type comes from the table's annotation, not from the field read. Repeated reads
          // add repeated entries.
          if (const DVal* val = x.table.template tryAs<DVal>())
            out.emplace_back("val", convType(val->ann));
        }
      },
      e.v);
}

void dvalOfPart(const Part& part, std::vector<IRTypedName>& out) {
  dvalOfExpr(part.body, out);
  for (const Group& g : part.groups)
    for (const DSmplDef& d : g) dvalOfDef(d, out);
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The aggregation operator of the variable's definition, when it is one.
const DAgg* aggregationOfVar(const DExpr& e,
                             const std::unordered_map<std::string, const DSmplDef*>& defs) {
  const DVExp* x = e.tryAs<DVExp>();
  if (!x) return nullptr;
  const auto it = defs.find(x->var.name);
  if (it == defs.end()) return nullptr;  // a global constant: no aggregation
  const DDefVar* v = it->second->tryAs<DDefVar>();
  const DAggr* a = v ? v->body.tryAs<DAggr>() : nullptr;
  return a ? &a->agg : nullptr;
}

// The map points into defs, so defs must outlive it and must not be changed while it is in use.
std::unordered_map<std::string, const DSmplDef*> byName(const std::vector<DSmplDef>& defs) {
  std::unordered_map<std::string, const DSmplDef*> out;
  for (const DSmplDef& d : defs) out.emplace(getName(d), &d);  // the first keeps its place
  return out;
}

bool idpJudge2In(const DSmplDef& def,
                 const std::unordered_map<std::string, const DSmplDef*>& defs) {
  const DDefVar* v = def.tryAs<DDefVar>();
  if (!v) return false;
  if (const DAggr* a = v->body.tryAs<DAggr>()) return idpJudgeAgg("", a->agg);
  const DFunAp* ap = v->body.tryAs<DFunAp>();
  if (!ap || ap->args.size() != 2) return false;
  const std::string op = getIdpOp(getName(ap->fun));
  // This return is essential: idpJudgeAgg takes an empty operator as matching any idempotent
  // aggregation, so going on would let an arbitrary two-argument function qualify. With the
  // operator known, min of x and 5 qualifies if x is defined by a minimum, but not if x is defined
  // by a maximum.
  if (op.empty()) return false;
  // An operand qualifies when it is a variable defined by an aggregation with the matching
  // operator; any other operand (a constant, a plain definition) does not, and the other
  // operand is still tried.
  const auto qualifies = [&](const DExpr& operand) {
    const DAgg* a = aggregationOfVar(operand, defs);
    return a && idpJudgeAgg(op, *a);
  };
  const bool firstVar = ap->args[0].is<DVExp>();
  const bool secondVar = ap->args[1].is<DVExp>();
  if (!firstVar && !secondVar) return false;
  return (firstVar && qualifies(ap->args[0])) || (secondVar && qualifies(ap->args[1]));
}

}  // namespace

// With the result name "step", "step_X1f_X0" matches: "_X" and "1f" are consumed, then "_X" and
// "0", which reaches the end. "step" itself fails for want of a suffix, and "step_X" fails because
// no digit follows.
bool solverResultMatches(const std::string& resultName, const std::string& compName) {
  if (compName.size() <= resultName.size() || compName.compare(0, resultName.size(), resultName))
    return false;
  size_t i = resultName.size();
  while (i < compName.size()) {
    if (compName.compare(i, 2, "_X") != 0) return false;
    i += 2;
    const size_t digits = i;
    while (i < compName.size() && isHexDigit(compName[i])) ++i;
    if (i == digits) return false;
  }
  return true;
}

std::optional<SolverResult> findSolverResult(const std::vector<SolverResult>& results,
                                             const std::string& compName) {
  for (const SolverResult& r : results)
    if (solverResultMatches(r.name, compName)) return r;
  return std::nullopt;
}

std::optional<SolverResult> findSolverResult(const ClassifyContext& context,
                                             const std::string& compName) {
  // The names a result may have are the computation's name with one or more renaming
  // suffixes taken off its end; of the results with such a name, the first one decides.
  std::optional<size_t> best;
  // For "f_X1_X2" the loop looks up "f_X1", then "f", and stops when no suffix is left. Keeping
  // the smallest index gives the same answer as the linear search above, at a cost that depends on
  // the number of suffixes and not of results.
  size_t end = compName.size();
  while (true) {
    size_t i = end;
    while (i > 0 && isHexDigit(compName[i - 1])) --i;
    if (i == end || i < 2 || compName.compare(i - 2, 2, "_X") != 0) break;
    end = i - 2;
    const auto it = context.firstResultByName.find(compName.substr(0, end));
    if (it != context.firstResultByName.end() && (!best || it->second < *best)) best = it->second;
  }
  if (!best) return std::nullopt;
  return (*context.results)[*best];
}

ClassifyContext classifyContext(const GenIRFlags& flags, const std::vector<int64_t>& iterIds,
                                const std::vector<SolverResult>& results) {
  // The context only borrows results, so the vector must outlive it and keep its order, since the
  // map stores indexes into it.
  ClassifyContext c{flags, {iterIds.begin(), iterIds.end()}, &results, {}};
  // emplace leaves an existing entry alone, so among results of the same name the earliest index
  // stays.
  for (size_t i = 0; i < results.size(); ++i) c.firstResultByName.emplace(results[i].name, i);
  return c;
}

std::string getIdpOp(const std::string& name) {
  for (const char* op : {"min", "max", "&&", "||"})
    if (name == op) return name;
  return "";
}

std::optional<DSmplDef> getLetVal(const std::string& name, const std::vector<DSmplDef>& defs) {
  for (const DSmplDef& d : defs)
    if (getName(d) == name) return d;
  return std::nullopt;
}

// An empty op stands for an aggregation with no operator around it and accepts all four kinds.
// Sums, products, choices and tuples never qualify.
bool idpJudgeAgg(const std::string& op, const DAgg& agg) {
  if (agg.is<DAggMin>()) return op == "min" || op.empty();
  if (agg.is<DAggMax>()) return op == "max" || op.empty();
  if (agg.is<DAggAnd>()) return op == "&&" || op.empty();
  if (agg.is<DAggOr>()) return op == "||" || op.empty();
  return false;
}

bool idpJudge2(const DSmplDef& def, const std::vector<DSmplDef>& defs) {
  return idpJudge2In(def, byName(defs));
}

// The body must be a constructor application with variables only as arguments, each defined in the
// step itself. One field that fails the test disqualifies the whole step.
bool idpJudge(const DDefVertComp& step) {
  const DConsAp* cons = step.body.tryAs<DConsAp>();
  if (!cons) return false;
  const auto defs = byName(step.defs);
  for (const DExpr& a : cons->args) {
    const DVExp* x = a.tryAs<DVExp>();
    if (!x) return false;
    const auto it = defs.find(x->var.name);
    // A global constant never changes, but it gives no proof either: the field does not
    // qualify.
    if (it == defs.end() || !idpJudge2In(*it->second, defs)) return false;
  }
  return true;
}

// Builds the index for a single phase; for several phases, build one context and call
// classifyPhase.
ClassifiedPhase processPhase2(const GenIRFlags& flags, const std::vector<int64_t>& iterIds,
                              const std::vector<SolverResult>& results, const NPhase& entry) {
  return classifyPhase(classifyContext(flags, iterIds, results), entry);
}

ClassifiedPhase classifyPhase(const ClassifyContext& context, const NPhase& entry) {
  const GenIRFlags& flags = context.flags;
  const auto& [id, name, init, step, judge] = entry;
  // Tested before the judge, so a listed phase stays Iter even if its judge is the constant true.
  if (context.iterIds.count(id))
      return {NDPhase{PhaseKind::Iter, id, name, processFInit(init), processFJudge(judge),
                      processFStep(step)}};
  // A judge that is true at once means no rounds: only init is kept, and users of the phase must
  // expect judge and step to be absent.
  if (isTrueConstant(judge.body))
    return {NDPhase{PhaseKind::MapZip, id, name, processFInit(init), std::nullopt, std::nullopt}};

  if (!step.name.is<DFunName>())
    throw InternalError("a step computation named by an operator");
  const std::optional<SolverResult> verdict = findSolverResult(context, getName(step.name));
  // Each flag picks the source of its own decision. Without elimComm the solver must vouch for it,
  // and a missing verdict means no. With voteHalt on, canEc is still required, wherever it came
  // from, plus an aggregation found by hasAggTermG in one of the three computations.
  const bool canEc = flags.elimComm ? idpJudge(step) : verdict && verdict->commElim;
  const bool canVH = flags.voteHalt ? canEc && (anyTermG(judge) || anyTermG(step) || anyTermG(init))
                                    : verdict && verdict->commElimAndVoteHalt;
  return {NDPhase{PhaseKind::Lumbra, id, name, processFInit(init), processFJudge(judge),
                  processFStep(step)},
          canEc, canVH};
}

std::vector<IRTypedName> findDVal(const std::vector<NDPhase>& phases) {
  std::vector<IRTypedName> out;
  for (const NDPhase& p : phases) {
    dvalOfPart(p.init, out);
    if (p.judge) dvalOfPart(*p.judge, out);
    if (p.step) dvalOfPart(*p.step, out);
  }
  return out;
}

}  // namespace lumbra
