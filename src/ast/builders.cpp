/*
 * Builds expression and definition nodes from plain strings and finished child nodes. The operator
 * shorthands go through expBin, and expConstructor goes through expConstructorP. expFieldAcc and
 * expAggr first translate their kind words into node types with the local lookup functions, which
 * throw InternalError for a word they don't know. No state is kept between calls.
 */
#include "ast/builders.h"

#include <utility>

#include "ast/error.h"

namespace lumbra {

DExpr expIf(DExpr cond, DExpr thenE, DExpr elseE) {
  // emptyAnn() holds an empty list of names, while a default Ann holds the empty text; the two
  // compare unequal.
  return DIf{std::move(cond), std::move(thenE), std::move(elseE), emptyAnn()};
}

// The operator text is stored unchecked. expEq(a, b) gives a DFunAp of the DBinOp "==" to the
// arguments a, b.
DExpr expBin(const std::string& op, DExpr a, DExpr b) {
  return DFunAp{DBinOp{op, emptyAnn()}, {std::move(a), std::move(b)}, emptyAnn()};
}

DExpr expEq(DExpr a, DExpr b) { return expBin("==", std::move(a), std::move(b)); }
DExpr expAnd(DExpr a, DExpr b) { return expBin("&&", std::move(a), std::move(b)); }
DExpr expGt(DExpr a, DExpr b) { return expBin(">", std::move(a), std::move(b)); }

// Makes the same DFunAp node as expBin, but with a DFunName in the function position.
DExpr expFun(const std::string& name, std::vector<DExpr> args) {
  return DFunAp{DFunName{name, emptyAnn()}, std::move(args), emptyAnn()};
}

DExpr expConstructor(const std::string& name, std::vector<DExpr> args) {
  return expConstructorP(name, std::move(args), emptyAnn(), emptyAnn());
}

// consAnn goes on the constructor itself and apAnn on the application around it.
DExpr expConstructorP(const std::string& name, std::vector<DExpr> args, Ann consAnn, Ann apAnn) {
  return DConsAp{DConstructor{name, std::move(consAnn)}, std::move(args), std::move(apAnn)};
}

namespace {

DTableExpr table(const std::string& kind, const std::string& vertex) {
  DVar v{vertex, emptyAnn()};
  if (kind == "prev") return DPrev{std::move(v), emptyAnn()};
  if (kind == "curr") return DCurr{std::move(v), emptyAnn()};
  if (kind == "val") return DVal{std::move(v), emptyAnn()};
  throw InternalError("expFieldAcc with the unknown table kind " + kind);
}

DAgg aggregator(const std::string& name) {
  if (name == "minimum") return DAggMin{emptyAnn()};
  if (name == "maximum") return DAggMax{emptyAnn()};
  if (name == "sum") return DAggSum{emptyAnn()};
  if (name == "prod") return DAggProd{emptyAnn()};
  if (name == "and") return DAggAnd{emptyAnn()};
  if (name == "or") return DAggOr{emptyAnn()};
  throw InternalError("expAggr with the unknown aggregator " + name);
}

// The words "is" and "rs" choose the two generators for which getNames gives both e and u; the
// other two bind only u.
DGen generator(const std::string& kind) {
  if (kind == "g") return DGenG{emptyAnn()};
  if (kind == "tg") return DGenTermG{emptyAnn()};
  if (kind == "is") return DGenI{emptyAnn()};
  if (kind == "rs") return DGenO{emptyAnn()};
  throw InternalError("expAggr with the unknown generator kind " + kind);
}

}  // namespace

// The path keeps the order of the fields: "prev", "v" and the fields a, b give a DPrev on v
// followed by the path a, b.
DExpr expFieldAcc(const std::string& tableKind, const std::string& vertex,
                  const std::vector<std::string>& fields) {
  std::vector<DField> path;
  for (const std::string& f : fields) path.push_back(DField{f, emptyAnn()});
  return DFieldAcc{table(tableKind, vertex), std::move(path), emptyAnn()};
}

// A literal takes two nodes, the constant and the DCExp around it, each with its own annotation.
DExpr expInt(int64_t n) { return DCExp{DCInt{n, emptyAnn()}, emptyAnn()}; }
DExpr expBool(bool b) { return DCExp{DCBool{b, emptyAnn()}, emptyAnn()}; }
DExpr expVar(const std::string& name) { return DVExp{DVar{name, emptyAnn()}, emptyAnn()}; }

DExpr expAggr(const std::string& agg, DExpr body, const std::string& gen, std::vector<DExpr> conds) {
  // Braces evaluate left to right, so if both words are unknown, the error names the aggregator.
  return DAggr{aggregator(agg), std::move(body), generator(gen), std::move(conds), emptyAnn()};
}

DSmplDef defVar(const std::string& name, std::vector<DSmplDef> defs, DExpr body) {
  return DDefVar{DVar{name, emptyAnn()}, std::move(defs), std::move(body), emptyAnn()};
}

DSmplDef defFun(const std::string& name, const std::vector<std::string>& params,
                std::vector<DSmplDef> defs, DExpr body) {
  // Each parameter name becomes a DVar at the same position.
  std::vector<DVar> ps;
  for (const std::string& p : params) ps.push_back(DVar{p, emptyAnn()});
  return DDefFun{DFunName{name, emptyAnn()}, std::move(ps), std::move(defs), std::move(body),
                 emptyAnn()};
}

DDefVertComp defVertComp(const std::string& name, std::vector<DSmplDef> defs, DExpr body) {
  return DDefVertComp{DFunName{name, emptyAnn()}, std::move(defs), std::move(body), emptyAnn()};
}

}  // namespace lumbra
