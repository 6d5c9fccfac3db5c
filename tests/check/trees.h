/*
 * Builds source trees bottom up: names become variable and function nodes, these go into
 * expressions, expressions into definitions, and definitions with a result graph into a whole
 * program. The builders check nothing, so a test can build repeated names, unknown names or cycles
 * and hand them to the code under test. The functions are inline because more than one test source
 * includes this header.
 */
#pragma once
// Short constructors for hand-built source trees (empty-text annotations, as after parsing)
// and for the annotations the scope check gives them.
#include <string>
#include <vector>

#include "ast/tree.h"

namespace lumbra::test {

using Names = std::vector<std::string>;

inline DVar var(const std::string& n) { return DVar{n, ""}; }
// Returns the general function type, so the result fits wherever either a named function or an
// operator may stand.
inline DFun fun(const std::string& n) { return DFunName{n, ""}; }
inline DExpr ev(const std::string& n) { return DVExp{var(n), ""}; }
// The constant and the expression around it are separate nodes, each with its own annotation.
inline DExpr num(int64_t k) { return DCExp{DCInt{k, ""}, ""}; }
inline DExpr call(const std::string& f, std::vector<DExpr> args) {
  return DFunAp{fun(f), std::move(args), ""};
}
// Operators get their own node kind, so call("+", ...) would build a different tree from bin("+",
// ...).
inline DExpr bin(const std::string& op, DExpr a, DExpr b) {
  return DFunAp{DBinOp{op, ""}, {std::move(a), std::move(b)}, ""};
}
inline std::vector<DField> fields(const Names& names) {
  std::vector<DField> out;
  for (const auto& n : names) out.push_back(DField{n, ""});
  return out;
}
// prevAt("v", {"a"}) stands for prev v .^ a; a longer path keeps the order of its names.
inline DExpr prevAt(const std::string& v, const Names& path) {
  return DFieldAcc{DPrev{var(v), ""}, fields(path), ""};
}
// The edge node holds no name, yet the scope check resolves it as "e", so it needs an enclosing
// aggregation that binds one.
inline DExpr edgeAt(const Names& path) { return DFieldAccE{DEdge{""}, fields(path), ""}; }

// The locals are the let part: defV("a", {defV("b", {}, num(1))}, ev("b")) is a = let b = 1 in b.
inline DSmplDef defV(const std::string& n, std::vector<DSmplDef> locals, DExpr body) {
  return DDefVar{var(n), std::move(locals), std::move(body), ""};
}
inline DSmplDef defF(const std::string& n, const Names& params, std::vector<DSmplDef> locals,
                     DExpr body) {
  std::vector<DVar> ps;
  for (const auto& p : params) ps.push_back(var(p));
  return DDefFun{fun(n), ps, std::move(locals), std::move(body), ""};
}
// One definition binds all the names together and has a single body, usually a tuple.
inline DSmplDef defT(const Names& names, std::vector<DSmplDef> locals, DExpr body) {
  std::vector<DVar> vs;
  for (const auto& n : names) vs.push_back(var(n));
  return DDefTuple{vs, std::move(locals), std::move(body), ""};
}

inline DGroundDef gSmpl(DSmplDef d) { return DGDefSmpl{std::move(d), ""}; }
// The inner definition and its ground wrapper are annotated separately, so both need an empty
// text.
inline DGroundDef gVI(const std::string& n, std::vector<DSmplDef> locals, DExpr body) {
  return DGDefVI{DDefVertInit{fun(n), std::move(locals), std::move(body), ""}, ""};
}
inline DGroundDef gVC(const std::string& n, std::vector<DSmplDef> locals, DExpr body) {
  return DGDefVC{DDefVertComp{fun(n), std::move(locals), std::move(body), ""}, ""};
}
inline DGraphExpr gvar(const std::string& n) { return DGVar{var(n), ""}; }
inline DGraphExpr pregel(const std::string& init, const std::string& step, DTermination term,
                         DGraphExpr input) {
  return DPregel{fun(init), fun(step), std::move(term), std::move(input), ""};
}
inline DTermination fix() { return DTermF{""}; }

inline DRecordSpec record(const std::string& name, std::vector<std::pair<std::string, DType>> fs) {
  std::vector<std::pair<DField, DType>> out;
  // The loop binds by non-const reference so that the type can really be moved out of fs.
  for (auto& [f, t] : fs) out.emplace_back(DField{f, ""}, std::move(t));
  return DRecordSpec{DConstructor{name, ""}, std::move(out), ""};
}
inline DType tInt() { return DTInt{""}; }
inline DType tRec(const std::string& name) { return DTRecord{DConstructor{name, ""}, {}, ""}; }

// The program name is fixed as "prog", which is what expected trees must use.
inline DProgramSpec program(std::vector<DRecordSpec> records, std::vector<DGroundDef> defs,
                            DGraphExpr result) {
  return DProgramSpec{std::move(records), DProg{fun("prog"), std::move(defs), std::move(result), ""},
                      ""};
}

// The annotation (dependency names, "") of a checked node.
inline Ann deps(Names names) { return annPair(std::move(names), ""); }
// An empty dependency list is still a pair, so this differs from the plain "" of an unchecked
// node.
inline Ann none() { return deps({}); }

}  // namespace lumbra::test
