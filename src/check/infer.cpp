/*
 * Infers a type for every node of a program and rebuilds the tree with that type paired in front
 * of the old annotation. Rules draw fresh type variables and add equality constraints to the
 * shared TypeState; the enclosing definition then solves them with doTypingP and puts the solved
 * types into its nodes. Names live in a stack of scopes in the same state, so each rule must close
 * exactly the scopes it and its local definitions opened. Records come first, then the definitions
 * in order, then the result graph.
 */
#include "check/infer.h"
#include "ast/stack_guard.h"

#include "ast/access.h"
#include "ast/error.h"
#include "check/solve.h"

namespace lumbra {

namespace {

template <class T>
const DTypeTerm& typeOfNode(const T& n) {
  // The reference points into the node's annotation, so callers that move the node afterwards copy
  // the type first.
  return getTypeP(getData(n));
}

// The node with its own annotation made (type, previous annotation).
template <class T>
T annotate(const DTypeTerm& t, const T& n) {
  // The old annotation is kept as the second half of the pair, and getTypeP reads the first half.
  return setData(annPair(t, getData(n)), n);
}

DTypeTerm fresh(TypeState& st) { return getNewTypeName(st); }
DTypeTerm vertexOf(const DTypeTerm& a, const DTypeTerm& b) { return typeVertex({a, b}); }
DTypeTerm graphOf(const DTypeTerm& a, const DTypeTerm& b) { return typeGraph({a, b}); }

// Local definitions are checked in order; each one's names become visible, generalised, to
// the definitions after it, in a scope of its own that the enclosing rule closes.
template <class DefSeq, class NamesWithType, class Def = typename DefSeq::value_type>
std::vector<Def> checkLocals(TypeState& st, const DefSeq& defs,
                             NamesWithType namesWithType) {
  std::vector<Def> out;
  out.reserve(defs.size());
  for (const Def& d : defs) {
    // The definition is checked before its names are bound, so its own body does not see this
    // binding.
    Def checked = typeCheck(st, d);
    // One call per definition, even for a tuple that binds several names. This is why callers
    // close defs.size() scopes and do not count names.
    addTypeBindsRefreshable(st, namesWithType(checked));
    out.push_back(std::move(checked));
  }
  return out;
}

void popScopes(TypeState& st, size_t count) {
  for (size_t i = 0; i < count; ++i) closeScope(st);
}

// Brings the local definitions up to date after the enclosing definition is solved. They were
// annotated earlier, so their types may still hold variables that the later solution fixes.
template <class T>
std::vector<T> applyAll(const Subst& s, std::vector<T> nodes) {
  const SubstApplier applier(s);
  for (T& n : nodes) n = applyToTyped(applier, std::move(n));
  return nodes;
}

// The result is a fresh variable that stands for the type of the whole application until the
// enclosing definition is solved.
template <class F>
struct Application {
  F fun;
  std::vector<DExpr> args;
  DTypeTerm result;
};

// f is used at the type of its arguments to a fresh result.
template <class F>
Application<F> typeCheckApplication(TypeState& st, const F& f, const std::vector<DExpr>& args) {
  F checkedF = typeCheck(st, f);
  std::vector<DExpr> checkedArgs;
  std::vector<DTypeTerm> types;
  for (const DExpr& a : args) {
    checkedArgs.push_back(typeCheck(st, a));
    types.push_back(typeOfNode(checkedArgs.back()));
  }
  // For f applied to arguments of types a and b, the constraint is f :: a -> (b -> r) with r
  // fresh. With no arguments the list holds just r, so r equals the type of f itself.
  DTypeTerm result = fresh(st);
  types.push_back(result);
  addConstraint(st, typeOfNode(checkedF), typeFunction(types));
  return {std::move(checkedF), std::move(checkedArgs), std::move(result)};
}

// ---- Simple definitions ----

DSmplDef checkDef(TypeState& st, const DDefFun& n) {
  // The parameters get a scope of their own below the scopes of the local definitions, which is
  // the extra one closed at the end.
  const std::vector<std::string> params = namesOf(n.params);
  addNames(st, params);
  std::vector<DSmplDef> defs = checkLocals(st, n.defs, getNamesWithType);
  DExpr body = typeCheck(st, n.body);
  const DTypeTerm x = fresh(st);
  // The parameters' own bindings: a local definition may reuse a parameter's name.
  std::vector<DTypeTerm> fnType = lookupTypesOutside(st, n.defs.size(), params);
  // x stands for the type of the whole function. For parameters of types a and b the solved list
  // is {x, a, b}, so parameter i is found at index i + 1.
  std::vector<DTypeTerm> types{x};
  types.insert(types.end(), fnType.begin(), fnType.end());
  // Appended after the copy into types, so the body's type ends the function type but is not in
  // the list to solve.
  fnType.push_back(typeOfNode(body));
  addConstraint(st, x, typeFunction(fnType));
  Solved<DExpr> solved = doTypingP(st, std::move(types), std::move(body), DSmplDef(n));
  popScopes(st, n.defs.size() + 1);
  const DTypeTerm& tf = solved.types[0];
  std::vector<DVar> paramNodes;
  for (const DVar& p : n.params) {
    size_t i = 0;
    while (params[i] != p.name) ++i;  // the first parameter of that name
    paramNodes.push_back(annotate(solved.types[i + 1], p));
  }
  // The name and the definition carry the same function type. getNamesWithType reads it from the
  // definition when the enclosing rule binds the name.
  return DDefFun{annotate(tf, n.name), std::move(paramNodes), applyAll(solved.subst, std::move(defs)),
                 std::move(solved.node), annPair(tf, n.ann)};
}

// The variable's own name is not bound here, so the scopes of the local definitions are the only
// ones to close. The caller binds the name once this returns.
DSmplDef checkDef(TypeState& st, const DDefVar& n) {
  std::vector<DSmplDef> defs = checkLocals(st, n.defs, getNamesWithType);
  DExpr body = typeCheck(st, n.body);
  const DTypeTerm x = fresh(st);
  addConstraint(st, x, typeOfNode(body));
  Solved<DExpr> solved = doTypingP(st, {x}, std::move(body), DSmplDef(n));
  popScopes(st, n.defs.size());
  const DTypeTerm& tv = solved.types[0];
  return DDefVar{annotate(tv, n.name), applyAll(solved.subst, std::move(defs)), std::move(solved.node),
                 annPair(tv, n.ann)};
}

// Unlike a plain variable, the names are bound before the local definitions and the body are
// checked, which adds one scope to close.
DSmplDef checkDef(TypeState& st, const DDefTuple& n) {
  const std::vector<std::string> names = namesOf(n.names);
  addNames(st, names);
  std::vector<DSmplDef> defs = checkLocals(st, n.defs, getNamesWithType);
  DExpr body = typeCheck(st, n.body);
  std::vector<DTypeTerm> types = lookupTypesOutside(st, n.defs.size(), names);
  fresh(st);  // drawn but never constrained
  // For names p and q of types a and b, the body must have type (a, b). This also fixes the arity
  // of the body.
  addConstraint(st, typeTuple(types), typeOfNode(body));
  Solved<DExpr> solved = doTypingP(st, std::move(types), std::move(body), DSmplDef(n));
  popScopes(st, n.defs.size() + 1);
  std::vector<DVar> vars;
  for (size_t i = 0; i < n.names.size(); ++i) vars.push_back(annotate(solved.types[i], n.names[i]));
  // The annotation is the tuple of the solved types; getNamesWithType splits it again by position.
  return DDefTuple{std::move(vars), applyAll(solved.subst, std::move(defs)), std::move(solved.node),
                   annPair(typeTuple(solved.types), n.ann)};
}

// ---- Graph expressions ----

DGraphExpr checkGraph(TypeState& st, const DPregel& n) {
  DFun init = typeCheck(st, n.init);
  DFun step = typeCheck(st, n.step);
  DTermination term = typeCheck(st, n.term);
  DGraphExpr input = typeCheck(st, *n.input);
  // Separate declarators are initialised from left to right, so the variables are drawn in a fixed
  // order. Calls to fresh inside one argument list would have no such guarantee. Here x1 is the
  // resulting graph, x2 the edge type, x3 the input's vertex value and x5 the computed value.
  const DTypeTerm x1 = fresh(st), x2 = fresh(st), x3 = fresh(st), x4 = fresh(st), x5 = fresh(st);
  // x4 occurs in this type alone, so the vertex type that the tables accept is not tied to the
  // input's x3.
  const DTypeTerm table = typeFunction({vertexOf(x4, x2), x5});
  addConstraint(st, typeOfNode(input), graphOf(x3, x2));
  addConstraint(st, typeOfNode(init), typeFunction({vertexOf(x3, x2), x5}));
  addConstraint(st, typeOfNode(step), typeFunction({vertexOf(x3, x2), table, table, x5}));
  // A termination has a graph type. Equating it with the result makes the predicate of a DTermU
  // see the graph that the computation produces. Nothing is solved in the graph rules themselves;
  // the constraints wait for the enclosing definition.
  addConstraint(st, x1, typeOfNode(term));
  addConstraint(st, x1, graphOf(x5, x2));
  return DPregel{std::move(init), std::move(step), std::move(term), std::move(input),
                 annPair(x1, n.ann)};
}

// The function works on one vertex and gives its new value: from Graph a e and Vertex a e -> b the
// result is Graph b e.
DGraphExpr checkGraph(TypeState& st, const DGMap& n) {
  DFun f = typeCheck(st, n.fun);
  DGraphExpr input = typeCheck(st, *n.input);
  const DTypeTerm x1 = fresh(st), x2 = fresh(st), x3 = fresh(st), x4 = fresh(st);
  addConstraint(st, typeOfNode(input), graphOf(x3, x2));
  addConstraint(st, x1, graphOf(x4, x2));
  addConstraint(st, typeOfNode(f), typeFunction({vertexOf(x3, x2), x4}));
  return DGMap{std::move(f), std::move(input), annPair(x1, n.ann)};
}

// Using x2 in both inputs forces equal edge types, while the vertex types stay independent. Graph
// a e and Graph b e give Graph (Pair a b) e.
DGraphExpr checkGraph(TypeState& st, const DGZip& n) {
  DGraphExpr first = typeCheck(st, *n.first);
  DGraphExpr second = typeCheck(st, *n.second);
  const DTypeTerm x1 = fresh(st), x2 = fresh(st), x3 = fresh(st), x4 = fresh(st);
  addConstraint(st, typeOfNode(first), graphOf(x3, x2));
  addConstraint(st, typeOfNode(second), graphOf(x4, x2));
  addConstraint(st, x1, graphOf(typePair({x3, x4}), x2));
  return DGZip{std::move(first), std::move(second), annPair(x1, n.ann)};
}

// The first function maps a vertex to a value of type x4; the second must map a graph of such
// values to a graph of the same type, so that it can be repeated.
DGraphExpr checkGraph(TypeState& st, const DGIter& n) {
  DFun f1 = typeCheck(st, n.first);
  DFun f2 = typeCheck(st, n.second);
  DTermination term = typeCheck(st, n.term);
  DGraphExpr input = typeCheck(st, *n.input);
  const DTypeTerm x1 = fresh(st), x2 = fresh(st), x3 = fresh(st), x4 = fresh(st);
  addConstraint(st, typeOfNode(input), graphOf(x3, x2));
  addConstraint(st, typeOfNode(f1), typeFunction({vertexOf(x3, x2), x4}));
  addConstraint(st, typeOfNode(f2), typeFunction({graphOf(x4, x2), graphOf(x4, x2)}));
  addConstraint(st, x1, typeOfNode(term));
  addConstraint(st, x1, graphOf(x4, x2));
  return DGIter{std::move(f1), std::move(f2), std::move(term), std::move(input),
                annPair(x1, n.ann)};
}

DGraphExpr checkGraph(TypeState& st, const DGVar& n) {
  DVar v = typeCheck(st, n.var);
  // A copy, not a reference: v is moved on the next line before annPair reads the type. Copying a
  // type term copies one pointer.
  const DTypeTerm t = typeOfNode(v);
  return DGVar{std::move(v), annPair(t, n.ann)};
}

// ---- Terminations ----

DTermination checkTerm(TypeState& st, const DTermF& n) {
  // Two unconstrained variables let this termination fit any graph; the graph expression that uses
  // it fixes them.
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  return DTermF{annPair(graphOf(x2, x1), n.ann)};
}

// The count does not depend on the graph, so it is solved on its own. The graph type uses fresh
// variables, as in DTermF.
DTermination checkTerm(TypeState& st, const DTermI& n) {
  DExpr count = typeCheck(st, n.count);
  addConstraint(st, typeOfNode(count), typeDTInt());
  Solved<DExpr> solved = doTypingP(st, {}, std::move(count), n.count);
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  return DTermI{std::move(solved.node), annPair(graphOf(x2, x1), n.ann)};
}

// The predicate sees the graph as "g" and, as result type, the graph's vertex type.
DTermination checkTerm(TypeState& st, const DTermU& n) {
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  const DTypeTerm g = graphOf(x2, x1);
  addTypeBinds(st, {{"g", g}});
  addResultType(st, x2);
  DExpr pred = typeCheck(st, n.pred);
  addConstraint(st, typeOfNode(pred), typeDTBool());
  Solved<DExpr> solved = doTypingP(st, {}, std::move(pred), n.pred);
  // One scope for "g" and one for the result type.
  popScopes(st, 2);
  // g was built before the solve and was not in the list of types passed to it, so the
  // substitution has to be applied here.
  return DTermU{std::move(solved.node), annPair(apply(solved.subst, g), n.ann)};
}

DTermination checkTerm(TypeState&, const DTermV2H&) {
  throw InternalError("the type checker meets a V2H termination");
}

// ---- Aggregators and generators ----

DAgg checkAgg(TypeState& st, const DAggChoice& n) {
  // A UserError, since the source program can cause this. The aggregator then takes the type of
  // that constant.
  if (!n.defaultValue->is<DCExp>())
    throw UserError("the default value of random aggregaor must be a constant.");
  DExpr d = typeCheck(st, *n.defaultValue);
  const DTypeTerm t = typeOfNode(d);
  return DAggChoice{std::move(d), annPair(t, n.ann)};
}

// The parts are typed independently: an aggregator made of min and and gets type (t, Bool) with t
// fresh.
DAgg checkAgg(TypeState& st, const DTupledAgg& n) {
  std::vector<DAgg> parts;
  std::vector<DTypeTerm> types;
  for (const DAgg& a : n.aggs) {
    parts.push_back(typeCheck(st, a));
    types.push_back(typeOfNode(parts.back()));
  }
  return DTupledAgg{std::move(parts), annPair(typeTuple(types), n.ann)};
}

// The overloads above are preferred for DAggChoice and DTupledAgg, which leaves the six
// aggregators without children. "And" and "or" work on Bool; for the others a fresh variable takes
// the type of the aggregated body.
template <class Plain>
DAgg checkAgg(TypeState& st, const Plain& n) {
  constexpr bool logical = std::is_same_v<Plain, DAggAnd> || std::is_same_v<Plain, DAggOr>;
  return annotate(logical ? typeDTBool() : fresh(st), n);
}

// Over the edges in or out: u is the neighbour, e the edge value; the element is (u's value, e).
template <class EdgeGen>
DGen checkEdgeGen(TypeState& st, const EdgeGen& n) {
  // An edge generator needs the current vertex, so it must stand where "v" is bound, as in a
  // vertex initialisation or a step function.
  const DTypeTerm tv = checkDefined(st, "v");
  // Opens the scope that the DAggr rule closes. The vector is kept in a local because tu and te
  // refer to its elements.
  const std::vector<DTypeTerm> ue = addNames(st, {"u", "e"});
  const DTypeTerm &tu = ue[0], &te = ue[1];
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  // The neighbour has the same vertex type as v. With the two constraints below, this also makes
  // x1 equal to x2 and gives both vertices the edge type of "e".
  addConstraint(st, tu, tv);
  addConstraint(st, tu, vertexOf(x1, te));
  addConstraint(st, tv, vertexOf(x2, te));
  return annotate(typeTuple({x1, te}), n);
}

// Over all vertices: the element is u's value.
template <class VertexGen>
DGen checkVertexGen(TypeState& st, const VertexGen& n) {
  // The element is copied out of the temporary vector, which is gone after this statement. As with
  // edges, the DAggr rule closes the scope.
  const DTypeTerm tu = addNames(st, {"u"})[0];
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  addConstraint(st, tu, vertexOf(x1, x2));
  return annotate(x1, n);
}

// ---- Expressions ----

DExpr checkExpr(TypeState& st, const DIf& n) {
  // The condition must be Bool and the branches must agree with each other. v then stands for
  // their common type and becomes the type of the node.
  DExpr c = typeCheck(st, *n.cond);
  DExpr t = typeCheck(st, *n.thenE);
  DExpr e = typeCheck(st, *n.elseE);
  const DTypeTerm v = fresh(st);
  addConstraint(st, typeOfNode(c), typeDTBool());
  addConstraint(st, typeOfNode(t), typeOfNode(e));
  addConstraint(st, v, typeOfNode(t));
  return DIf{std::move(c), std::move(t), std::move(e), annPair(v, n.ann)};
}

DExpr checkExpr(TypeState& st, const DTuple& n) {
  std::vector<DExpr> items;
  std::vector<DTypeTerm> types;
  for (const DExpr& i : n.items) {
    items.push_back(typeCheck(st, i));
    types.push_back(typeOfNode(items.back()));
  }
  // The node gets a variable equated to the tuple type, so its annotation shows the tuple only
  // after the enclosing definition is solved.
  const DTypeTerm v = fresh(st);
  addConstraint(st, v, typeTuple(types));
  return DTuple{std::move(items), annPair(v, n.ann)};
}

DExpr checkExpr(TypeState& st, const DFunAp& n) {
  Application<DFun> app = typeCheckApplication(st, n.fun, n.args);
  return DFunAp{std::move(app.fun), std::move(app.args), annPair(app.result, n.ann)};
}

DExpr checkExpr(TypeState& st, const DConsAp& n) {
  // A constructor is applied like a function, since its record bound it with a function type from
  // the fields to the record.
  Application<DConstructor> app = typeCheckApplication(st, n.cons, n.args);
  return DConsAp{std::move(app.fun), std::move(app.args), annPair(app.result, n.ann)};
}

// Each field of the path takes the value reached so far to the next one.
std::pair<std::vector<DField>, DTypeTerm> checkPath(TypeState& st, const std::vector<DField>& path,
                                                    DTypeTerm cur) {
  // A field is typed as a function from its record to its value. For a start of type r and path a,
  // b the constraints are a :: r -> x and b :: x -> y, and the result is y. An empty path returns
  // the starting type unchanged.
  std::vector<DTypeTerm> fieldTypes;
  for (const DField& f : path) fieldTypes.push_back(checkDefined(st, f.name));
  std::vector<DField> fields;
  for (size_t i = 0; i < path.size(); ++i) {
    const DTypeTerm x = fresh(st);
    addConstraint(st, fieldTypes[i], typeFunction({cur, x}));
    // The field node records the type of the value it yields, not the function type it was looked
    // up with.
    fields.push_back(annotate(x, path[i]));
    cur = x;
  }
  return {std::move(fields), std::move(cur)};
}

DExpr checkExpr(TypeState& st, const DFieldAcc& n) {
  DTableExpr table = typeCheck(st, n.table);
  auto [fields, t] = checkPath(st, n.path, typeOfNode(table));
  return DFieldAcc{std::move(table), std::move(fields), annPair(t, n.ann)};
}

DExpr checkExpr(TypeState& st, const DFieldAccE& n) {
  DEdge edge = typeCheck(st, n.edge);
  auto [fields, t] = checkPath(st, n.path, typeOfNode(edge));
  return DFieldAccE{std::move(edge), std::move(fields), annPair(t, n.ann)};
}

// The generator's names are bound for the body and the conditions only.
DExpr checkExpr(TypeState& st, const DAggr& n) {
  // The generator goes first because it binds "u", and "e" for edges, which the body and the
  // conditions use. The order of the node's fields differs from this order.
  DGen gen = typeCheck(st, n.gen);
  DExpr body = typeCheck(st, *n.body);
  DAgg agg = typeCheck(st, n.agg);
  std::vector<DExpr> conds;
  for (const DExpr& c : n.conds) conds.push_back(typeCheck(st, c));
  const DTypeTerm v = fresh(st);
  for (const DExpr& c : conds) addConstraint(st, typeDTBool(), typeOfNode(c));
  // The aggregator's type must equal the body's, and both equal the result v: a sum over Int
  // values is an Int. The element type on the generator's node takes part in no constraint here.
  addConstraint(st, typeOfNode(agg), typeOfNode(body));
  addConstraint(st, typeOfNode(agg), v);
  // Closes the scope that checkEdgeGen or checkVertexGen opened; without this the generator's
  // names would stay visible to the expressions that follow.
  closeScope(st);
  return DAggr{std::move(agg), std::move(body), std::move(gen), std::move(conds), annPair(v, n.ann)};
}

DExpr checkExpr(TypeState&, const DCheckTerm&) {
  throw InternalError("the type checker meets DCheckTerm");
}

DExpr checkExpr(TypeState& st, const DVExp& n) {
  DVar v = typeCheck(st, n.var);
  const DTypeTerm t = typeOfNode(v);
  return DVExp{std::move(v), annPair(t, n.ann)};
}

DExpr checkExpr(TypeState& st, const DCExp& n) {
  DConst c = typeCheck(st, n.c);
  const DTypeTerm t = typeOfNode(c);
  return DCExp{std::move(c), annPair(t, n.ann)};
}

// A table is "prev", "curr" or "val" applied to a vertex.
template <class Table>
DTableExpr checkTable(TypeState& st, const Table& n, const std::string& table) {
  // The table name is looked up like any other name and equated with a function from the type of v
  // to the fresh r, so an unusable vertex argument shows up as a conflict between constraints.
  const DTypeTerm tf = checkDefined(st, table);
  DVar v = typeCheck(st, n.v);
  const DTypeTerm r = fresh(st);
  addConstraint(st, tf, typeFunction({typeOfNode(v), r}));
  return Table{std::move(v), annPair(r, n.ann)};
}

// Type expressions need no constraints: their types are known as soon as they are read.
DType checkType(TypeState&, const DTInt& n) { return annotate(typeDTInt(), n); }
DType checkType(TypeState&, const DTBool& n) { return annotate(typeDTBool(), n); }
DType checkType(TypeState&, const DTString& n) { return annotate(typeDTString(), n); }
DType checkType(TypeState&, const DTDouble& n) { return annotate(typeDTDouble(), n); }

DType checkType(TypeState& st, const DTTuple& n) {
  std::vector<DType> items;
  std::vector<DTypeTerm> types;
  for (const DType& t : n.items) {
    items.push_back(typeCheck(st, t));
    types.push_back(typeOfNode(items.back()));
  }
  return DTTuple{std::move(items), annPair(typeTuple(types), n.ann)};
}

// The record must be declared; its constructor's type is not used.
DType checkType(TypeState& st, const DTRecord& n) {
  DConstructor c = typeCheck(st, n.name);
  std::vector<DType> params;
  std::vector<DTypeTerm> types;
  for (const DType& t : n.params) {
    params.push_back(typeCheck(st, t));
    types.push_back(typeOfNode(params.back()));
  }
  // With no parameters this equals typeSolid of the same name, which is the type a record
  // declaration gives its record, so the two match.
  return DTRecord{std::move(c), std::move(params), annPair(typeRecord(n.name.name, types), n.ann)};
}

// Covers all five wrappers. The inner definition has been solved by its own rule, so the wrapper
// only copies its type.
template <class Wrapper>
DGroundDef checkGround(TypeState& st, const Wrapper& n) {
  auto def = typeCheck(st, n.def);
  const DTypeTerm t = typeOfNode(def);
  return Wrapper{std::move(def), annPair(t, n.ann)};
}

}  // namespace

// ---- Program level ----

DProgramSpec typeCheck(TypeState& st, const DProgramSpec& n) {
  std::vector<DRecordSpec> records;
  // The bindings the records add are not closed in this function, so they are still visible while
  // the program is checked.
  for (const DRecordSpec& r : n.records) records.push_back(typeCheck(st, r));
  DProg prog = typeCheck(st, n.prog);
  const DTypeTerm t = typeOfNode(prog);
  return DProgramSpec{std::move(records), std::move(prog), annPair(t, n.ann)};
}

// A program is typed as a function from the implicit graph "g" to its result, for example Graph a
// e -> Graph b e.
DProg typeCheck(TypeState& st, const DProg& n) {
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  addTypeBinds(st, {{"g", graphOf(x1, x2)}});
  std::vector<DGroundDef> defs = checkLocals(st, n.defs, getNamesWithTypeP);
  DGraphExpr body = typeCheck(st, n.result);
  const DTypeTerm x3 = fresh(st);
  // Looks below the scopes of the definitions, because one of them may itself be called "g".
  const DTypeTerm tg = lookupTypesOutside(st, n.defs.size(), {"g"})[0];
  addConstraint(st, x3, typeFunction({tg, typeOfNode(body)}));
  Solved<DGraphExpr> solved = doTypingP(st, {x3}, std::move(body), n);
  popScopes(st, n.defs.size() + 1);
  const DTypeTerm& tf = solved.types[0];
  // The definitions were solved one by one; the program's solution is applied to them as well,
  // since they may mention the type of "g".
  return DProg{annotate(tf, n.name), applyAll(solved.subst, std::move(defs)), std::move(solved.node),
               annPair(tf, n.ann)};
}

DGroundDef typeCheck(TypeState& st, const DGroundDef& n) {
  return std::visit([&](const auto& g) { return checkGround(st, g); }, n.v);
}

// The step function takes its vertex and the two tables "prev" and "curr", which look up a
// neighbour's value of any vertex type but always give the step's result type.
DDefVertComp typeCheck(TypeState& st, const DDefVertComp& n) {
  // x1 is the value type of v, x2 the edge type, x3 the value type of the vertex given to a table,
  // and x4 the result type.
  const DTypeTerm x1 = fresh(st), x2 = fresh(st), x3 = fresh(st), x4 = fresh(st);
  addTypeBinds(st, {{"v", vertexOf(x1, x2)}});
  addResultType(st, x4);
  const DTypeTerm table = typeFunction({vertexOf(x3, x2), x4});
  // Both tables are bound refreshable, unlike "v", so uses of a table can take vertices of
  // different value types.
  addTypeBindsRefreshable(st, {{"prev", table}, {"curr", table}});
  std::vector<DSmplDef> defs = checkLocals(st, n.defs, getNamesWithType);
  DExpr body = typeCheck(st, n.body);
  const DTypeTerm x5 = fresh(st);
  // Ties the registered result type, which the tables return, to the type of the body.
  addConstraint(st, getResultType(st), typeOfNode(body));
  const std::vector<DTypeTerm> vt = lookupTypesOutside(st, n.defs.size(), {"v", "prev"});
  // The type of "prev" serves for both table parameters, since the tables share one type. The
  // result, vertex to table to table to value, is the shape that DPregel demands of its step.
  addConstraint(st, x5, typeFunction({vt[0], vt[1], vt[1], typeOfNode(body)}));
  Solved<DExpr> solved = doTypingP(st, {x5}, std::move(body), n);
  // The three extra scopes hold "v", the result type and the two tables.
  popScopes(st, n.defs.size() + 3);
  const DTypeTerm& tf = solved.types[0];
  return DDefVertComp{annotate(tf, n.name), applyAll(solved.subst, std::move(defs)), std::move(solved.node),
                      annPair(tf, n.ann)};
}

// Typed as a function from the vertex to the body's type, which is the form that the init of
// DPregel and the first function of DGIter must have.
DDefVertInit typeCheck(TypeState& st, const DDefVertInit& n) {
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  addTypeBinds(st, {{"v", vertexOf(x1, x2)}});
  std::vector<DSmplDef> defs = checkLocals(st, n.defs, getNamesWithType);
  DExpr body = typeCheck(st, n.body);
  const DTypeTerm x3 = fresh(st);
  const DTypeTerm tv = lookupTypesOutside(st, n.defs.size(), {"v"})[0];
  addConstraint(st, x3, typeFunction({tv, typeOfNode(body)}));
  Solved<DExpr> solved = doTypingP(st, {x3}, std::move(body), n);
  popScopes(st, n.defs.size() + 1);
  const DTypeTerm& tf = solved.types[0];
  return DDefVertInit{annotate(tf, n.name), applyAll(solved.subst, std::move(defs)), std::move(solved.node),
                      annPair(tf, n.ann)};
}

DDefGraphFun typeCheck(TypeState& st, const DDefGraphFun& n) {
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  addTypeBinds(st, {{n.param.name, graphOf(x1, x2)}});
  std::vector<DDefGraphVar> gvars = checkLocals(st, n.gvars, getNamesWithTypePP);
  DGraphExpr body = typeCheck(st, n.result);
  const DTypeTerm x3 = fresh(st);
  // A graph variable may reuse the parameter's name, so the lookup skips the scopes of the graph
  // variables.
  const DTypeTerm tp = lookupTypesOutside(st, n.gvars.size(), {n.param.name})[0];
  addConstraint(st, x3, typeFunction({tp, typeOfNode(body)}));
  // tp is solved together with x3 because the parameter node needs its own type, read from index 1
  // below.
  Solved<DGraphExpr> solved = doTypingP(st, {x3, tp}, std::move(body), n);
  popScopes(st, n.gvars.size() + 1);
  const DTypeTerm& tf = solved.types[0];
  return DDefGraphFun{annotate(tf, n.name), annotate(solved.types[1], n.param),
                      applyAll(solved.subst, std::move(gvars)), std::move(solved.node), annPair(tf, n.ann)};
}

// The constraint insists on a graph: a value of another type cannot equal Graph x1 x2. The name is
// bound by the caller afterwards, so the value cannot refer to it.
DDefGraphVar typeCheck(TypeState& st, const DDefGraphVar& n) {
  const DTypeTerm x1 = fresh(st), x2 = fresh(st);
  DGraphExpr value = typeCheck(st, n.value);
  addConstraint(st, graphOf(x1, x2), typeOfNode(value));
  Solved<DGraphExpr> solved = doTypingP(st, {graphOf(x1, x2)}, std::move(value), n);
  const DTypeTerm& tg = solved.types[0];
  return DDefGraphVar{annotate(tg, n.name), std::move(solved.node), annPair(tg, n.ann)};
}

DSmplDef typeCheck(TypeState& st, const DSmplDef& n) {
  return std::visit([&](const auto& d) { return checkDef(st, d); }, n.v);
}

// ---- Value level ----

DGraphExpr typeCheck(TypeState& st, const DGraphExpr& n) {
  return std::visit([&](const auto& g) { return checkGraph(st, g); }, n.v);
}

DTermination typeCheck(TypeState& st, const DTermination& n) {
  return std::visit([&](const auto& t) { return checkTerm(st, t); }, n.v);
}

DAgg typeCheck(TypeState& st, const DAgg& n) {
  return std::visit([&](const auto& a) { return checkAgg(st, a); }, n.v);
}

DExpr typeCheck(TypeState& st, const DExpr& n) {
  // Nested expressions come back through this function, so deep nesting ends here in a UserError
  // before the stack runs out.
  checkStackDepth();
  return std::visit([&](const auto& e) { return checkExpr(st, e); }, n.v);
}

// The two edge generators share one rule and the two vertex generators the other; the direction of
// the edges does not matter for types.
DGen typeCheck(TypeState& st, const DGen& n) {
  if (const auto* g = n.tryAs<DGenI>()) return checkEdgeGen(st, *g);
  if (const auto* g = n.tryAs<DGenO>()) return checkEdgeGen(st, *g);
  if (const auto* g = n.tryAs<DGenG>()) return checkVertexGen(st, *g);
  return checkVertexGen(st, n.as<DGenTermG>());
}

// The edge has the type bound to "e" by the enclosing edge generator.
DEdge typeCheck(TypeState& st, const DEdge& n) { return annotate(checkDefined(st, "e"), n); }

DField typeCheck(TypeState& st, const DField& n) { return annotate(checkDefined(st, n.name), n); }

DTableExpr typeCheck(TypeState& st, const DTableExpr& n) {
  if (const auto* t = n.tryAs<DPrev>()) return checkTable(st, *t, "prev");
  if (const auto* t = n.tryAs<DCurr>()) return checkTable(st, *t, "curr");
  return checkTable(st, n.as<DVal>(), "val");
}

// Functions and operators are looked up in the same environment, where "+" stands beside names
// such as "min".
DFun typeCheck(TypeState& st, const DFun& n) { return annotate(checkDefined(st, getName(n)), n); }

DVar typeCheck(TypeState& st, const DVar& n) { return annotate(checkDefined(st, n.name), n); }

// A record binds its constructor and its fields, generalised, for the rest of the program.
DRecordSpec typeCheck(TypeState& st, const DRecordSpec& n) {
  std::vector<std::pair<DField, DType>> fields;
  std::vector<DTypeTerm> types;
  for (const auto& [field, type] : n.fieldTypes) {
    DType checked = typeCheck(st, type);
    types.push_back(typeOfNode(checked));
    // The field node gets the type of its value, while the binding added below is a function from
    // the record to that value.
    fields.emplace_back(annotate(types.back(), field), std::move(checked));
  }
  const DTypeTerm record = typeSolid(n.name.name);
  std::vector<DTypeTerm> consType = types;
  consType.push_back(record);
  // For a record P with fields x of Int and y of Bool, the bindings are P :: Int -> (Bool -> P), x
  // :: P -> Int and y :: P -> Bool. A record without fields binds its constructor to the plain
  // type P.
  TypeBindList binds{{n.name.name, typeFunction(consType)}};
  for (size_t i = 0; i < types.size(); ++i)
    binds.emplace_back(n.fieldTypes[i].first.name, typeFunction({record, types[i]}));
  addTypeBindsRefreshable(st, binds);
  return DRecordSpec{annotate(record, n.name), std::move(fields), annPair(record, n.ann)};
}

DType typeCheck(TypeState& st, const DType& n) {
  return std::visit([&](const auto& t) { return checkType(st, t); }, n.v);
}

DConstructor typeCheck(TypeState& st, const DConstructor& n) {
  return annotate(checkDefined(st, n.name), n);
}

// Literals have fixed types and need no state; the last line covers DCDouble, the one variant
// left.
DConst typeCheck(TypeState&, const DConst& n) {
  if (n.is<DCInt>()) return annotate(typeDTInt(), n);
  if (n.is<DCBool>()) return annotate(typeDTBool(), n);
  if (n.is<DCString>()) return annotate(typeDTString(), n);
  return annotate(typeDTDouble(), n);
}

// ---- Helpers ----

const DTypeTerm& getTypeP(const Ann& ann) {
  // Expects the pair made by annPair, with a type in front. An annotation of another form means
  // that the node was not checked yet, and that ends in an InternalError.
  if (const auto* p = std::get_if<AnnPair>(&ann.v))
    if (const auto* t = std::get_if<DTypeTerm>(&p->first->v)) return *t;
  throw InternalError("a node without a checked type: " + show(ann));
}

TypeBindList getNamesWithType(const DSmplDef& def) {
  if (const auto* t = def.tryAs<DDefTuple>()) {
    const std::vector<DTypeTerm>& types = getTupleTypes(getTypeP(t->ann));
    // The tuple rule builds its annotation from the names, so a mismatch points to an error in the
    // compiler and not in the user's program.
    if (types.size() != t->names.size()) throw InternalError("a tuple definition of another arity");
    TypeBindList out;
    for (size_t i = 0; i < types.size(); ++i) out.emplace_back(t->names[i].name, types[i]);
    return out;
  }
  return {{getName(def), getTypeP(getData(def))}};
}

// A simple definition may be a tuple with several names, so it goes to getNamesWithType; the other
// four kinds bind exactly one name.
TypeBindList getNamesWithTypeP(const DGroundDef& def) {
  if (const auto* s = def.tryAs<DGDefSmpl>()) return getNamesWithType(s->def);
  return std::visit(
      [](const auto& g) -> TypeBindList { return {{getName(g.def), getTypeP(getData(g.def))}}; },
      def.v);
}

TypeBindList getNamesWithTypePP(const DDefGraphVar& def) { return {{def.name.name, getTypeP(def.ann)}}; }

// Turns a written type into a type term without any state, so it does not test whether a record is
// declared. The terms have the same form as those the checkType rules give: a tuple of Int and
// Bool becomes (Int, Bool).
DTypeTerm typingTypeExpression(const DType& t) {
  if (t.is<DTInt>()) return typeDTInt();
  if (t.is<DTBool>()) return typeDTBool();
  if (t.is<DTString>()) return typeDTString();
  if (t.is<DTDouble>()) return typeDTDouble();
  std::vector<DTypeTerm> params;
  if (const auto* tuple = t.tryAs<DTTuple>()) {
    for (const DType& i : tuple->items) params.push_back(typingTypeExpression(i));
    return typeTuple(std::move(params));
  }
  const DTRecord& r = t.as<DTRecord>();
  for (const DType& p : r.params) params.push_back(typingTypeExpression(p));
  return typeRecord(r.name.name, std::move(params));
}

}  // namespace lumbra
