#pragma once
// Small typed trees (every annotation DASTData) for the normalization tests.
#include <string>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/tree.h"
#include "ast/types.h"

namespace lumbra::testing {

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
                {std::move(a), std::move(b)}, ty(result)};
}
inline DGraphExpr graphVar(const std::string& name, const DTypeTerm& vertexType,
                           const DTypeTerm& edgeType) {
  const Ann a = ty(typeGraph({vertexType, edgeType}));
  return DGVar{DVar{name, a}, a};
}

}  // namespace lumbra::testing
