#pragma once
// Small typed trees (every annotation DASTData) for the normalization tests.
#include <string>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/tree.h"
#include "ast/types.h"

namespace lumbra::normtest {

inline Ann ty(const DTypeTerm& t, std::vector<std::string> deps = {}) {
  return DASTData{t, std::move(deps)};
}
inline DTypeTerm solid(const std::string& name) { return typeSolid(name); }

// table w.^f1.^f2...: the vertex typed W, the table Tab, each field and the access F; the
// dependency lists "wd", "td" and "ad" tell the vertex, table and access annotations apart.
inline DExpr access(const std::string& kind, const std::string& w,
                    const std::vector<std::string>& fields) {
  const DVar vertex{w, ty(solid("W"), {"wd"})};
  const Ann tableAnn = ty(solid("Tab"), {"td"});
  DTableExpr table = kind == "prev"   ? DTableExpr(DPrev{vertex, tableAnn})
                     : kind == "curr" ? DTableExpr(DCurr{vertex, tableAnn})
                                      : DTableExpr(DVal{vertex, tableAnn});
  std::vector<DField> path;
  for (const std::string& f : fields) path.push_back(DField{f, ty(solid("F"))});
  return DFieldAcc{std::move(table), std::move(path), ty(solid("F"), {"ad"})};
}

inline DExpr var(const std::string& name, const DTypeTerm& t) {
  return DVExp{DVar{name, ty(t)}, ty(t)};
}
inline DExpr intConst(int64_t n) { return DCExp{DCInt{n, ty(typeDTInt())}, ty(typeDTInt())}; }
inline DExpr binOp(const std::string& op, DExpr a, DExpr b, const DTypeTerm& result) {
  return DFunAp{DBinOp{op, ty(typeFunction({getType(a), getType(b), result}))},
                {std::move(a), std::move(b)},
                ty(result)};
}
inline DGraphExpr graphVar(const std::string& name, const DTypeTerm& vertexType,
                           const DTypeTerm& edgeType) {
  const Ann a = ty(typeGraph({vertexType, edgeType}));
  return DGVar{DVar{name, a}, a};
}

// ---- A small program over the record N {d :: Int}, with Int edges ----

inline DTypeTerm recordN() { return typeSolid("N"); }
inline DTypeTerm graphN() { return typeGraph({recordN(), typeDTInt()}); }
inline DRecordSpec recordSpecN() {
  return DRecordSpec{DConstructor{"N", ty(recordN())},
                     {{DField{"d", ty(typeDTInt())}, DTInt{ty(typeDTInt())}}},
                     ty(recordN())};
}

// tableKind v.^d, typed Int.
inline DExpr readD(const std::string& tableKind) {
  const DVar v{"v", ty(typeVertex({recordN(), typeDTInt()}))};
  const Ann table = ty(recordN());
  DTableExpr t = tableKind == "prev"   ? DTableExpr(DPrev{v, table})
                 : tableKind == "curr" ? DTableExpr(DCurr{v, table})
                                       : DTableExpr(DVal{v, table});
  return DFieldAcc{std::move(t), {DField{"d", ty(typeDTInt())}}, ty(typeDTInt())};
}

// N applied to the variable x.
inline DExpr consN(const std::string& x) {
  return DConsAp{DConstructor{"N", ty(typeFunction({typeDTInt(), recordN()}))},
                 {var(x, typeDTInt())},
                 ty(recordN())};
}

inline DSmplDef intDef(const std::string& name, DExpr body) {
  return DDefVar{DVar{name, ty(typeDTInt())}, {}, std::move(body), ty(typeDTInt())};
}

// name v = let x = val v.^d in N x
inline DGroundDef vertInit(const std::string& name) {
  const Ann a = ty(typeFunction({typeVertex({recordN(), typeDTInt()}), recordN()}));
  return DGDefVI{DDefVertInit{DFunName{name, a}, {intDef("x", readD("val"))}, consN("x"), a}, a};
}

// name v prev curr = let y = prev v.^d + 1 in N y
inline DGroundDef vertComp(const std::string& name) {
  const Ann a = ty(solid("StepType"));
  return DGDefVC{DDefVertComp{DFunName{name, a},
                              {intDef("y", binOp("+", readD("prev"), intConst(1), typeDTInt()))},
                              consN("y"),
                              a},
                 a};
}

inline DGraphExpr graphOfN(const std::string& name) {
  return graphVar(name, recordN(), typeDTInt());
}
inline DFun fun(const std::string& name) { return DFunName{name, ty(solid("FunType"))}; }

inline DDefGraphVar graphVarDef(const std::string& name, DGraphExpr value) {
  return DDefGraphVar{DVar{name, ty(graphN())}, std::move(value), ty(graphN())};
}
inline DGroundDef groundGV(const std::string& name, DGraphExpr value) {
  return DGDefGV{graphVarDef(name, std::move(value)), ty(graphN())};
}
inline DGraphExpr gmap(const std::string& f, const std::string& input) {
  return DGMap{fun(f), graphOfN(input), ty(graphN())};
}
inline DGraphExpr loop(const std::string& init, const std::string& step, DTermination term,
                       const std::string& input) {
  return DPregel{fun(init), fun(step), std::move(term), graphOfN(input), ty(graphN())};
}
inline DGraphExpr giter(const std::string& init, const std::string& graphFun, DTermination term,
                        const std::string& input) {
  return DGIter{fun(init), fun(graphFun), std::move(term), graphOfN(input), ty(graphN())};
}
inline DGroundDef graphFun(const std::string& name, const std::string& param,
                           std::vector<DDefGraphVar> gvars, const std::string& result) {
  const Ann a = ty(typeFunction({graphN(), graphN()}));
  return DGDefGF{DDefGraphFun{DFunName{name, a}, DVar{param, ty(graphN())}, std::move(gvars),
                              graphOfN(result), a},
                 a};
}

// main g = let defs in result, over the record N.
inline DProgramSpec programN(std::vector<DGroundDef> defs, const std::string& result) {
  const Ann a = ty(typeFunction({graphN(), graphN()}));
  return DProgramSpec{
      {recordSpecN()}, DProg{DFunName{"main", a}, std::move(defs), graphOfN(result), a}, a};
}

}  // namespace lumbra::normtest
