/*
 * Builds annotated syntax trees bottom-up, working out the type of a node from its children where
 * it can and taking it as an argument where it cannot. Expressions go into definitions,
 * definitions are wrapped as ground definitions, and `program` joins these with a graph expression
 * as the result. Nothing is checked on the way, so a test can build ill-typed trees on purpose.
 * Children are taken by value and moved, so helpers read the types they need before moving them.
 */
#pragma once
// Builders of small typed trees for the tests of inlining, type instantiation and record output:
// every node carries DASTData with its own type and an empty dependency list. (typed_trees.h
// gives a whole tree one type, which cannot express the polymorphic definitions and their
// specialised uses that these passes rewrite.)
#include <string>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/tree.h"
#include "ast/types.h"

namespace lumbra::typed {

inline Ann ty(const DTypeTerm& t) { return DASTData{t, {}}; }
inline DTypeTerm tInt() { return typeDTInt(); }
inline DTypeTerm tBool() { return typeDTBool(); }
inline DTypeTerm tv(const std::string& n) { return typeVar(n); }
inline DTypeTerm fn(const std::vector<DTypeTerm>& ts) { return typeFunction(ts); }

// The variable and the expression around it both carry `t`. The type at a use may differ from the
// one at the definition, which is how a polymorphic use is written.
inline DExpr var(const std::string& n, const DTypeTerm& t) { return DVExp{DVar{n, ty(t)}, ty(t)}; }
inline DExpr lit(int64_t n) { return DCExp{DCInt{n, ty(tInt())}, ty(tInt())}; }
inline DExpr litB(bool b) { return DCExp{DCBool{b, ty(tBool())}, ty(tBool())}; }

// A call of a named function; the function node is typed from the arguments and the result.
inline DExpr call(const std::string& f, std::vector<DExpr> args, const DTypeTerm& result) {
  // Collected before `args` is moved into the node. With no arguments the type is built from the
  // result alone, which matches what `defF` gives a function without parameters.
  std::vector<DTypeTerm> ts;
  for (const DExpr& a : args) ts.push_back(getType(a));
  ts.push_back(result);
  return DFunAp{DFunName{f, ty(fn(ts))}, std::move(args), ty(result)};
}
inline DExpr bin(const std::string& op, DExpr a, DExpr b, const DTypeTerm& result) {
  // Has to be a separate statement ahead of the return, which moves `a` and `b`.
  const DTypeTerm t = fn({getType(a), getType(b), result});
  return DFunAp{DBinOp{op, ty(t)}, {std::move(a), std::move(b)}, ty(result)};
}
inline DExpr plus(DExpr a, DExpr b) { return bin("+", std::move(a), std::move(b), tInt()); }
inline DExpr iff(DExpr c, DExpr t, DExpr e) {
  // The type comes from the then branch; the else branch is not compared with it.
  const Ann a = ty(getType(t));
  return DIf{std::move(c), std::move(t), std::move(e), a};
}
inline DExpr tuple(std::vector<DExpr> items) {
  std::vector<DTypeTerm> ts;
  for (const DExpr& i : items) ts.push_back(getType(i));
  return DTuple{std::move(items), ty(typeTuple(ts))};
}
inline DExpr cons(const std::string& c, std::vector<DExpr> args) {
  // Takes the constructor name as the type name, so it suits records where the two are equal, such
  // as `R`.
  const DTypeTerm r = typeSolid(c);
  return DConsAp{DConstructor{c, ty(r)}, std::move(args), ty(r)};
}
// prev/curr/val of a vertex, through the fields (name, type after the field); `t` is the
// table's own type, the type when there are no fields.
inline DExpr access(const std::string& table, const std::string& vertex,
                    const std::vector<std::pair<std::string, DTypeTerm>>& fields, const DTypeTerm& t) {
  const DTypeTerm vt = typeVertex({tv("vv"), tv("ve")});
  const DVar v{vertex, ty(vt)};
  // Names other than "prev" and "curr" select the `DVal` table, including misspelt ones.
  DTableExpr tab = table == "prev" ? DTableExpr(DPrev{v, ty(t)})
                   : table == "curr" ? DTableExpr(DCurr{v, ty(t)})
                                     : DTableExpr(DVal{v, ty(t)});
  std::vector<DField> path;
  // Ends as the type of the last field, or stays `t` when the path is empty. For `prev` of type
  // `R` with the field `d` at Int, the whole access is typed Int.
  DTypeTerm last = t;
  for (const auto& [f, ft] : fields) {
    path.push_back(DField{f, ty(ft)});
    last = ft;
  }
  return DFieldAcc{std::move(tab), std::move(path), ty(last)};
}
// Refers to the edge without a field path, so the expression has the type of the edge itself.
inline DExpr edge(const DTypeTerm& t) { return DFieldAccE{DEdge{ty(t)}, {}, ty(t)}; }
inline DExpr aggIn(DExpr body) {
  // A minimum does not change the type, so the aggregation, its operator and its body share one
  // annotation.
  const Ann a = ty(getType(body));
  return DAggr{DAggMin{a}, std::move(body), DGenI{ty(tInt())}, {}, a};
}

inline DSmplDef defV(const std::string& n, std::vector<DSmplDef> locals, DExpr body) {
  // The variable, the definition and the body share one type, and the locals play no part in it.
  const Ann a = ty(getType(body));
  return DDefVar{DVar{n, a}, std::move(locals), std::move(body), a};
}
inline DSmplDef defT(const std::vector<std::string>& names, std::vector<DSmplDef> locals, DExpr body) {
  const DTypeTerm t = getType(body);
  // The body has to be of tuple type with at least as many components as there are names, because
  // `parts[i]` is not range-checked. `t` is a named local so that the component list stays valid
  // during the loop.
  const std::vector<DTypeTerm>& parts = getTupleTypes(t);
  std::vector<DVar> vars;
  for (size_t i = 0; i < names.size(); ++i) vars.push_back(DVar{names[i], ty(parts[i])});
  return DDefTuple{std::move(vars), std::move(locals), std::move(body), ty(t)};
}
inline DSmplDef defF(const std::string& n, const std::vector<std::pair<std::string, DTypeTerm>>& params,
                     std::vector<DSmplDef> locals, DExpr body) {
  std::vector<DVar> ps;
  std::vector<DTypeTerm> ts;
  for (const auto& [p, t] : params) {
    ps.push_back(DVar{p, ty(t)});
    ts.push_back(t);
  }
  // The result type goes last, after the parameters in order: parameters `p` and `q` at Int with
  // an Int body give Int -> Int -> Int. `call` builds its function type the same way, so a
  // matching call unifies with the definition.
  ts.push_back(getType(body));
  const Ann a = ty(fn(ts));
  return DDefFun{DFunName{n, a}, std::move(ps), std::move(locals), std::move(body), a};
}

// The wrapper repeats the annotation of the definition it holds.
inline DGroundDef smpl(const DSmplDef& d) { return DGDefSmpl{d, getData(d)}; }
// Vertex functions typed `t` (the passes only compare and unify these types).
inline DGroundDef vc(const std::string& n, std::vector<DSmplDef> locals, DExpr body,
                     const DTypeTerm& t = typeSolid("VC")) {
  return DGDefVC{DDefVertComp{DFunName{n, ty(t)}, std::move(locals), std::move(body), ty(t)}, ty(t)};
}
inline DGroundDef vi(const std::string& n, std::vector<DSmplDef> locals, DExpr body,
                     const DTypeTerm& t = typeSolid("VI")) {
  return DGDefVI{DDefVertInit{DFunName{n, ty(t)}, std::move(locals), std::move(body), ty(t)}, ty(t)};
}

// The graph type used as default throughout: Int as the first argument and Null as the second.
inline DTypeTerm graphT() { return typeGraph({tInt(), typeNull()}); }
inline DFun funRef(const std::string& n, const DTypeTerm& t) { return DFunName{n, ty(t)}; }
inline DGraphExpr gvar(const std::string& n, const DTypeTerm& t = graphT()) {
  return DGVar{DVar{n, ty(t)}, ty(t)};
}
// The two function references get the types that `vi` and `vc` use by default, and the result is
// `graphT()` whatever the type of `input`.
inline DGraphExpr pregel(const std::string& init, const std::string& step, DTermination term,
                         DGraphExpr input) {
  return DPregel{funRef(init, typeSolid("VI")), funRef(step, typeSolid("VC")), std::move(term),
                 std::move(input), ty(graphT())};
}
inline DTermination iterT(DExpr count) { return DTermI{std::move(count), ty(graphT())}; }
inline DTermination untilT(DExpr pred) { return DTermU{std::move(pred), ty(graphT())}; }

inline DProgramSpec program(std::vector<DGroundDef> defs, DGraphExpr result,
                            std::vector<DRecordSpec> records = {}) {
  // Fixed at graph to graph and not derived from `result`, even when a test passes a result of
  // another graph type.
  const Ann a = ty(fn({graphT(), graphT()}));
  return DProgramSpec{std::move(records), DProg{DFunName{"prog", a}, std::move(defs), std::move(result), a}, a};
}

}  // namespace lumbra::typed
