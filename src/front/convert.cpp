/*
 * Turns a first-stage program into the syntax tree by recursive descent. The local definitions of
 * the main function are sorted by toGroundDef, which looks at the written form, the parameter name
 * and the kind of body; definitions nested deeper go through toSmplDef or, in graph functions,
 * toGraphVarDef. Bodies end in toExpr or toGraphExpr, and each rejects the forms of the other,
 * except that both accept a bare variable. The functions share no state: they build new nodes from
 * const input and report failure by throwing.
 */
#include "front/convert.h"
#include "ast/stack_guard.h"

#include <string>
#include <variant>
#include <vector>

#include "ast/error.h"
#include "front/lexer.h"

namespace lumbra {

namespace {

DProg toProg(const DSmplDef0& def);
std::vector<DGroundDef> toGroundDefs(const std::vector<DSmplDef0>& defs);

}  // namespace

DProgramSpec convert0(const DProgramSpec0& programSpec) {
  return DProgramSpec{programSpec.records, toProg(programSpec.def), programSpec.pos};
}

namespace {

// Inherits the call operators of several lambdas, so that std::visit picks the branch by the type
// of the alternative held. As no branch here is generic, an alternative without a matching lambda
// is a compile error instead of a silent fall-through.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

DGroundDef toGroundDef(const DSmplDef0& def);
DDefGraphVar toGraphVarDef(const DSmplDef0& def);
std::vector<DDefGraphVar> toGraphVarDefs(const std::vector<DSmplDef0>& defs);
DSmplDef toSmplDef(const DSmplDef0& def);
std::vector<DSmplDef> toSmplDefs(const std::vector<DSmplDef0>& defs);
DExpr toExpr(const DExpr0& e);
std::vector<DExpr> toExprs(const std::vector<DExpr0>& es);
DAgg toAgg(const DAgg0& agg);
DTermination toTermination(const DTermination0& term);
DGraphExpr toGraphExpr(const DExpr0& e);
bool isGraphExpr(const DExpr0& e);
bool isGraphVarDef(const DSmplDef0& def);
bool isGraphVarDefs(const std::vector<DSmplDef0>& defs);

// A function name keeps its spelling and annotation; only the node type changes.
DFun v2f(const DVar& var) { return DFunName{var.name, var.ann}; }

DGraphExpr toGVar(const DVar& var) { return DGVar{var, var.ann}; }

// The call to front() only names the element type and is never evaluated, so an empty list is fine
// and gives an empty result. Order is kept.
template <class TSeq, class F, class T = typename TSeq::value_type>
auto convertAll(const TSeq& items, F convert) {
  std::vector<decltype(convert(items.front()))> out;
  out.reserve(items.size());
  for (const T& item : items) out.push_back(convert(item));
  return out;
}

// The main definition: a function of the one parameter g.
DProg toProg(const DSmplDef0& def) {
  const auto* fun = def.tryAs<DDefFun0>();
  // Each test relies on the one before it: params exists only for a function, and front() needs a
  // non-empty list. DProg is not given the parameter, so a name other than g would be lost.
  if (fun == nullptr || fun->params.size() != 1 || fun->params.front().name != "g") {
    throw UserError("top-level definition must be a function of the form 'prog g = ...' (at" +
                    showPosn(getData(def)) + ")");
  }
  return DProg{v2f(fun->name), toGroundDefs(fun->defs), toGraphExpr(fun->body), fun->pos};
}

std::vector<DGroundDef> toGroundDefs(const std::vector<DSmplDef0>& defs) {
  return convertAll(defs, toGroundDef);
}

// What a local definition of the main function is, by the form it is written in.
DGroundDef toGroundDef(const DSmplDef0& def) {
  // Branches that may fall back to a simple definition capture def, because toSmplDef takes the
  // whole node and not the alternative inside it.
  return std::visit(
      Overloaded{
          [](const DDefVertComp0& d) -> DGroundDef {
            return DGDefVC{DDefVertComp{v2f(d.name), toSmplDefs(d.defs), toExpr(d.body), d.pos},
                           d.pos};
          },
          [&](const DDefTuple0& d) -> DGroundDef { return DGDefSmpl{toSmplDef(def), d.pos}; },
          [&](const DDefVar0& d) -> DGroundDef {
            // A bare variable counts as a graph expression, so a definition of x as y becomes a
            // graph variable, while x as 1, or x with local definitions of its own, stays simple.
            if (d.defs.empty() && isGraphExpr(d.body)) {
              return DGDefGV{DDefGraphVar{d.name, toGraphExpr(d.body), d.pos}, d.pos};
            }
            return DGDefSmpl{toSmplDef(def), d.pos};
          },
          [&](const DDefFun0& d) -> DGroundDef {
            // Tested before the graph forms, since a function of v whose body is a bare variable
            // would pass both tests; the parameter name v decides for vertex initialisation.
            if (d.params.size() == 1 && d.params.front().name == "v") {
              return DGDefVI{DDefVertInit{v2f(d.name), toSmplDefs(d.defs), toExpr(d.body), d.pos},
                             d.pos};
            }
            // The body and every local definition must fit the graph language, because the
            // conversions below throw on anything else. One misfit, such as a local defined as 1,
            // makes the whole function a simple definition, and toExpr then rejects a graph
            // combinator inside it.
            if (d.params.size() == 1 && isGraphExpr(d.body) && isGraphVarDefs(d.defs)) {
              return DGDefGF{DDefGraphFun{v2f(d.name), d.params.front(), toGraphVarDefs(d.defs),
                                          toGraphExpr(d.body), d.pos},
                             d.pos};
            }
            return DGDefSmpl{toSmplDef(def), d.pos};
          },
      },
      def.v);
}

DDefGraphVar toGraphVarDef(const DSmplDef0& def) {
  const auto* var = def.tryAs<DDefVar0>();
  // The caller has already tested the list with isGraphVarDefs, so a mismatch means the two
  // disagree, which is no error of the user's program.
  if (var == nullptr || !var->defs.empty()) {
    throw InternalError("a graph variable definition of another form");
  }
  return DDefGraphVar{var->name, toGraphExpr(var->body), var->pos};
}

std::vector<DDefGraphVar> toGraphVarDefs(const std::vector<DSmplDef0>& defs) {
  return convertAll(defs, toGraphVarDef);
}

DSmplDef toSmplDef(const DSmplDef0& def) {
  return std::visit(
      Overloaded{
          [](const DDefVertComp0& d) -> DSmplDef {
            // Vertex computations directly under the main function are taken by toGroundDef, so
            // only one nested in another definition gets here.
            throw UserError("definition of a vertex-func. is not allowed here (at " +
                            showPosn(d.pos) + ")");
          },
          [](const DDefFun0& d) -> DSmplDef {
            // The parameter name is not looked at here: a function of v nested in another
            // definition stays an ordinary function.
            return DDefFun{v2f(d.name), d.params, toSmplDefs(d.defs), toExpr(d.body), d.pos};
          },
          [](const DDefVar0& d) -> DSmplDef {
            return DDefVar{d.name, toSmplDefs(d.defs), toExpr(d.body), d.pos};
          },
          [](const DDefTuple0& d) -> DSmplDef {
            return DDefTuple{d.names, toSmplDefs(d.defs), toExpr(d.body), d.pos};
          },
      },
      def.v);
}

std::vector<DSmplDef> toSmplDefs(const std::vector<DSmplDef0>& defs) {
  return convertAll(defs, toSmplDef);
}

// Declared noreturn so that the lambdas in toExpr can promise a DExpr and end with this call.
[[noreturn]] void graphExprNotAllowed(const AlexPosn& at) {
  throw UserError("graph expression is not allowed here (at " + showPosn(at) + ")");
}

DExpr toExpr(const DExpr0& e) {
  // The recursion goes as deep as the source nests its expressions, so the check comes on entry to
  // each level, before a child is visited.
  checkStackDepth();
  return std::visit(
      Overloaded{
          [](const DIf0& x) -> DExpr {
            return DIf{toExpr(*x.cond), toExpr(*x.thenE), toExpr(*x.elseE), x.pos};
          },
          [](const DTuple0& x) -> DExpr { return DTuple{toExprs(x.items), x.pos}; },
          [](const DFunAp0& x) -> DExpr { return DFunAp{x.fun, toExprs(x.args), x.pos}; },
          [](const DConsAp0& x) -> DExpr { return DConsAp{x.cons, toExprs(x.args), x.pos}; },
          [](const DFieldAcc0& x) -> DExpr { return DFieldAcc{x.table, x.path, x.pos}; },
          [](const DFieldAccE0& x) -> DExpr { return DFieldAccE{x.edge, x.path, x.pos}; },
          [](const DAggr0& x) -> DExpr {
            return DAggr{toAgg(x.agg), toExpr(*x.body), x.gen, toExprs(x.conds), x.pos};
          },
          [](const DCheckTerm0& x) -> DExpr { return DCheckTerm{toExpr(*x.e), x.pos}; },
          // Every use of the name e is the edge value.
          [](const DVExp0& x) -> DExpr {
            // The path is empty because no field is selected. The variable's annotation goes to
            // the edge, the expression's own position to the access.
            if (x.var.name == "e") return DFieldAccE{DEdge{x.var.ann}, {}, x.pos};
            return DVExp{x.var, x.pos};
          },
          [](const DCExp0& x) -> DExpr { return DCExp{x.c, x.pos}; },
          [](const DPregel0& x) -> DExpr { graphExprNotAllowed(x.pos); },
          [](const DGMap0& x) -> DExpr { graphExprNotAllowed(x.pos); },
          [](const DGZip0& x) -> DExpr { graphExprNotAllowed(x.pos); },
          [](const DGIter0& x) -> DExpr { graphExprNotAllowed(x.pos); },
      },
      e.v);
}

std::vector<DExpr> toExprs(const std::vector<DExpr0>& es) { return convertAll(es, toExpr); }

DAgg toAgg(const DAgg0& agg) {
  return std::visit(Overloaded{
                        [](const DAggMin0& a) -> DAgg { return DAggMin{a.pos}; },
                        [](const DAggMax0& a) -> DAgg { return DAggMax{a.pos}; },
                        [](const DAggSum0& a) -> DAgg { return DAggSum{a.pos}; },
                        [](const DAggProd0& a) -> DAgg { return DAggProd{a.pos}; },
                        [](const DAggAnd0& a) -> DAgg { return DAggAnd{a.pos}; },
                        [](const DAggOr0& a) -> DAgg { return DAggOr{a.pos}; },
                        [](const DAggChoice0& a) -> DAgg {
                          // The default value is a full expression, so toAgg and toExpr call each
                          // other.
                          return DAggChoice{toExpr(*a.defaultValue), a.pos};
                        },
                        [](const DTupledAgg0& a) -> DAgg {
                          return DTupledAgg{convertAll(a.aggs, toAgg), a.pos};
                        },
                    },
                    agg.v);
}

// The count and the predicate are value expressions, so a graph combinator inside either is
// rejected by toExpr.
DTermination toTermination(const DTermination0& term) {
  return std::visit(Overloaded{
                        [](const DTermF0& t) -> DTermination { return DTermF{t.pos}; },
                        [](const DTermI0& t) -> DTermination {
                          return DTermI{toExpr(*t.count), t.pos};
                        },
                        [](const DTermU0& t) -> DTermination {
                          return DTermU{toExpr(*t.pred), t.pos};
                        },
                        [](const DTermV2H0& t) -> DTermination { return DTermV2H{t.pos}; },
                    },
                    term.v);
}

// Only the result of the main function can reach here with something else: the
// classification hands graph variables and graph functions only graph expressions.
DGraphExpr toGraphExpr(const DExpr0& e) {
  // No case recurses: the inputs of the combinators are variables, so one combinator cannot stand
  // directly inside another.
  if (const auto* x = e.tryAs<DVExp0>()) return DGVar{x->var, x->pos};
  if (const auto* x = e.tryAs<DPregel0>()) {
    return DPregel{v2f(x->init), v2f(x->step), toTermination(x->term), toGVar(x->input), x->pos};
  }
  if (const auto* x = e.tryAs<DGMap0>()) return DGMap{v2f(x->fun), toGVar(x->input), x->pos};
  if (const auto* x = e.tryAs<DGZip0>()) return DGZip{toGVar(x->first), toGVar(x->second), x->pos};
  if (const auto* x = e.tryAs<DGIter0>()) {
    return DGIter{v2f(x->first), v2f(x->second), toTermination(x->term), toGVar(x->input),
                  x->pos};
  }
  throw UserError("graph expression is required here (at " + showPosn(getData(e)) + ")");
}

// Must accept only forms that toGraphExpr converts; an extra one here would make toGraphExpr throw
// for a definition that could have been simple.
bool isGraphExpr(const DExpr0& e) {
  return e.is<DVExp0>() || e.is<DPregel0>() || e.is<DGMap0>() || e.is<DGZip0>() ||
         e.is<DGIter0>();
}

// Matches what toGraphVarDef requires, so the two have to change together.
bool isGraphVarDef(const DSmplDef0& def) {
  const auto* var = def.tryAs<DDefVar0>();
  return var != nullptr && var->defs.empty() && isGraphExpr(var->body);
}

bool isGraphVarDefs(const std::vector<DSmplDef0>& defs) {
  // An empty list passes, so for a function without local definitions the body alone decides.
  for (const DSmplDef0& def : defs) {
    if (!isGraphVarDef(def)) return false;
  }
  return true;
}

}  // namespace

}  // namespace lumbra
