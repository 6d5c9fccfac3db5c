/*
 * Builds program trees by hand: small functions nest to form expressions, definitions and Pregel
 * graphs, with an empty string in each annotation slot. A finished tree goes through typed, which
 * returns a copy holding type data, and depsOf reads back the names found at one node. data makes
 * a single annotation with chosen names, so it belongs after typed, which would wipe those names.
 */
#pragma once
// Small typed trees for the tests of the passes: nodes are written with empty annotations and
// then typed as a whole, every annotation becoming DASTData with one type and no names.
#include <string>
#include <vector>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/tree.h"

namespace lumbra::test {

using Names = std::vector<std::string>;

// The old annotation is ignored, so a second call resets the types and drops any names set since
// the first.
template <class T>
T typed(const T& node, const DTypeTerm& type = typeDTInt()) {
  return mapData([type](const Ann&) { return Ann(DASTData{type, {}}); }, node);
}

inline Ann data(const DTypeTerm& type, Names deps) { return DASTData{type, std::move(deps)}; }

// A node without DASTData yields a marker name instead of an exception, so a comparison with the
// expected names fails and shows why. An empty result therefore means DASTData with no names.
template <class T>
Names depsOf(const T& node) {
  const Ann& ann = getData(node);
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return d->depOf;
  return {"<no DASTData>"};
}

inline DExpr var(const std::string& n) { return DVExp{DVar{n, ""}, ""}; }
inline DExpr num(int64_t n) { return DCExp{DCInt{n, ""}, ""}; }
inline DExpr bin(const std::string& op, DExpr a, DExpr b) {
  return DFunAp{DBinOp{op, ""}, {std::move(a), std::move(b)}, ""};
}
inline DExpr call(const std::string& f, std::vector<DExpr> args) {
  return DFunAp{DFunName{f, ""}, std::move(args), ""};
}
// prevField("u", "x") is the tree for prev u .^ x in source text.
inline DExpr prevField(const std::string& vertex, const std::string& field) {
  return DFieldAcc{DPrev{DVar{vertex, ""}, ""}, {DField{field, ""}}, ""};
}
inline DExpr currField(const std::string& vertex, const std::string& field) {
  return DFieldAcc{DCurr{DVar{vertex, ""}, ""}, {DField{field, ""}}, ""};
}
inline DExpr valField(const std::string& vertex, const std::string& field) {
  return DFieldAcc{DVal{DVar{vertex, ""}, ""}, {DField{field, ""}}, ""};
}
inline DExpr edgeField(const std::string& field) {
  return DFieldAccE{DEdge{""}, {DField{field, ""}}, ""};
}
inline DExpr aggr(DAgg agg, DExpr body, DGen gen, std::vector<DExpr> conds = {}) {
  return DAggr{std::move(agg), std::move(body), std::move(gen), std::move(conds), ""};
}
inline DGen genIn() { return DGenI{""}; }
inline DGen genOut() { return DGenO{""}; }
inline DGen genAll() { return DGenG{""}; }

inline DSmplDef defVarT(const std::string& n, DExpr body) {
  return DDefVar{DVar{n, ""}, {}, std::move(body), ""};
}
inline DSmplDef defFunT(const std::string& n, const Names& params, DExpr body) {
  std::vector<DVar> ps;
  for (const std::string& p : params) ps.push_back(DVar{p, ""});
  return DDefFun{DFunName{n, ""}, std::move(ps), {}, std::move(body), ""};
}
inline DDefVertComp vertComp(const std::string& n, std::vector<DSmplDef> defs, DExpr body) {
  return DDefVertComp{DFunName{n, ""}, std::move(defs), std::move(body), ""};
}
inline DDefVertInit vertInit(const std::string& n, std::vector<DSmplDef> defs, DExpr body) {
  return DDefVertInit{DFunName{n, ""}, std::move(defs), std::move(body), ""};
}
inline DGraphExpr gvar(const std::string& n) { return DGVar{DVar{n, ""}, ""}; }
// init and step are only names here; their definitions are built separately with vertInit and
// vertComp. Since input is itself a graph expression, calls can nest.
inline DGraphExpr pregel(const std::string& init, const std::string& step, DTermination term,
                         DGraphExpr input) {
  return DPregel{DFunName{init, ""}, DFunName{step, ""}, std::move(term), std::move(input), ""};
}

// The name of a simple variable definition and its body.
inline const DDefVar& asVar(const DSmplDef& d) { return d.as<DDefVar>(); }

}  // namespace lumbra::test
