#include "smt/id_elim.h"

#include <utility>
#include <vector>

#include "ast/access.h"

namespace lumbra {

namespace {

// The bound that stands for infinity in the language: minimum and maximum treat a
// contribution at or beyond it as their identity.
constexpr int64_t kInfinity = 99999999;

DExpr intConst(int64_t value, const Ann& ann) { return DCExp{DConst{DCInt{value, ann}}, ann}; }
DExpr boolConst(bool value, const Ann& ann) { return DCExp{DConst{DCBool{value, ann}}, ann}; }

DExpr binOp(const std::string& op, DExpr left, DExpr right, const Ann& ann) {
  return DFunAp{DFun{DBinOp{op, ann}}, List<DExpr>{std::move(left), std::move(right)}, ann};
}

// The condition that keeps only the contributions other than the identity of `agg`, in
// front of `conds`; random and tupled aggregations have no identity to drop and keep theirs.
List<DExpr> withIdentityGuard(const DAgg& agg, const DExpr& body, const List<DExpr>& conds) {
  const Ann& ann = getData(agg);
  std::vector<DExpr> out;
  out.reserve(conds.size() + 1);
  if (agg.is<DAggMin>()) {
    out.push_back(binOp("<", body, intConst(kInfinity, ann), ann));
  } else if (agg.is<DAggMax>()) {
    // The bound is neg applied to the constant: the language has no negative literals.
    DExpr negInfinity =
        DFunAp{DFun{DFunName{"neg", ann}}, List<DExpr>{intConst(kInfinity, ann)}, ann};
    out.push_back(binOp(">", body, std::move(negInfinity), ann));
  } else if (agg.is<DAggSum>()) {
    out.push_back(binOp("!=", body, intConst(0, ann), ann));
  } else if (agg.is<DAggProd>()) {
    out.push_back(binOp("!=", body, intConst(1, ann), ann));
  } else if (agg.is<DAggAnd>()) {
    out.push_back(binOp("!=", body, boolConst(true, ann), ann));
  } else if (agg.is<DAggOr>()) {
    out.push_back(binOp("!=", body, boolConst(false, ann), ann));
  } else {
    return conds;
  }
  out.insert(out.end(), conds.begin(), conds.end());
  return List<DExpr>(std::move(out));
}

// Only applications are searched: an aggregation under an if, a tuple, a constructor or
// another aggregation stays as it is.
DExpr elimId(const DExpr& e) {
  if (const auto* ap = e.tryAs<DFunAp>()) {
    std::vector<DExpr> args;
    args.reserve(ap->args.size());
    for (const DExpr& arg : ap->args) args.push_back(elimId(arg));
    return DFunAp{ap->fun, List<DExpr>(std::move(args)), ap->ann};
  }
  if (const auto* aggr = e.tryAs<DAggr>()) {
    DAggr guarded = *aggr;
    guarded.conds = withIdentityGuard(aggr->agg, *aggr->body, aggr->conds);
    return guarded;
  }
  return e;
}

List<DSmplDef> elimIdAll(const List<DSmplDef>& defs);

DSmplDef elimId(const DSmplDef& def) {
  if (const auto* fun = def.tryAs<DDefFun>())
    return DDefFun{fun->name, fun->params, elimIdAll(fun->defs), elimId(fun->body), fun->ann};
  if (const auto* var = def.tryAs<DDefVar>())
    return DDefVar{var->name, elimIdAll(var->defs), elimId(var->body), var->ann};
  return def;  // a tuple definition is left alone, its local definitions included
}

List<DSmplDef> elimIdAll(const List<DSmplDef>& defs) {
  std::vector<DSmplDef> out;
  out.reserve(defs.size());
  for (const DSmplDef& def : defs) out.push_back(elimId(def));
  return List<DSmplDef>(std::move(out));
}

// The body of a step function sends nothing of its own: only its local definitions change.
DDefVertComp elimId(const DDefVertComp& vc) {
  return DDefVertComp{vc.name, elimIdAll(vc.defs), vc.body, vc.ann};
}

DGroundDef elimId(const DGroundDef& def) {
  if (const auto* vc = def.tryAs<DGDefVC>()) return DGDefVC{elimId(vc->def), vc->ann};
  return def;
}

DProg elimId(const DProg& prog) {
  std::vector<DGroundDef> defs;
  defs.reserve(prog.defs.size());
  for (const DGroundDef& def : prog.defs) defs.push_back(elimId(def));
  return DProg{prog.name, List<DGroundDef>(std::move(defs)), prog.result, prog.ann};
}

}  // namespace

DProgramSpec transIdElim(const DProgramSpec& program) {
  return DProgramSpec{program.records, elimId(program.prog), program.ann};
}

}  // namespace lumbra
