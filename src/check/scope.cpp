/*
 * Resolves each name in a program to its binding and gives definitions new names, rebuilding the
 * tree with dependency lists in its annotations. The recursive depCheck overloads share one
 * DepState: opening a scope pushes bindings and draws numbers from the counter, lookups take the
 * innermost binding, and closing the scope undoes the push. Each check returns the rebuilt node
 * with the bindings it refers to, and the parent merges those of its children into its own list.
 * depCheckLetGP is the meeting point for binding constructs: it opens the scopes, checks
 * definitions and body, then renames and sorts the siblings. Scopes must close in reverse order of
 * opening, and dependencyC tests at the end that they did.
 */
#include "check/scope.h"
#include "ast/stack_guard.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"
#include "check/binding.h"
#include "check/order.h"

namespace lumbra {

namespace {

using Names = std::vector<std::string>;

// One scope: the bindings it adds, in order, and its depth.
struct ScopeEntry {
  Deps binds;
  // Always one more than the entry below it on the stack, so a binding's depth tells which open
  // scope made it, even when two bindings share a spelling.
  int64_t depth;
};

// The state threaded through the traversal: the scope stack (top at the back), for every
// source name its visible bindings (innermost last), and the number the next new name
// carries. Scopes hold only their own bindings, so opening one costs its own size.
struct DepState {
  std::vector<ScopeEntry> stack;
  int64_t counter;
  // Holds the same bindings as the stack, indexed by source name. Both change only in
  // setEnvBindsDepth and popBindsDepth and must stay in step; a name with no open binding has no
  // entry at all.
  std::unordered_map<std::string, std::vector<Binding>> visible;
};

// Starting at -2 puts the built-ins at depth -1; the program's empty extra scope is then 0 and its
// records are at depth 1.
DepState initialState(int64_t counter) { return DepState{{ScopeEntry{{}, -2}}, counter, {}}; }

// Every visible binding, innermost first, as messages show them.
Deps getEnvBinds(const DepState& s) {
  Deps out;
  // Scopes are walked from the top down, but within one scope the bindings keep the order in which
  // they were added. Shadowed bindings are listed too.
  for (auto scope = s.stack.rbegin(); scope != s.stack.rend(); ++scope)
    out.insert(out.end(), scope->binds.begin(), scope->binds.end());
  return out;
}
int64_t getEnvDepth(const DepState& s) { return s.stack.back().depth; }
void setEnvBindsDepth(DepState& s, Deps binds, int64_t depth) {
  // Must run before the move below, which empties binds. Pushing at the back makes the newest
  // binding of a name shadow the older ones until its scope closes.
  for (const Binding& b : binds) s.visible[b.source].push_back(b);
  s.stack.push_back(ScopeEntry{std::move(binds), depth});
}
void popBindsDepth(DepState& s) {
  // The initial entry has to stay, because getEnvDepth reads the back of the stack without testing
  // for an empty one.
  if (s.stack.size() <= 1) throw InternalError("scope check popped its initial scope");
  for (const Binding& b : s.stack.back().binds) {
    auto it = s.visible.find(b.source);
    // The last binding of this name is the one this scope added, because any scope opened later
    // has already been closed. What remains is the binding that was shadowed.
    it->second.pop_back();
    // Erasing the empty list lets checkDefined treat a found entry as bound and call back() on it
    // without a further test.
    if (it->second.empty()) s.visible.erase(it);
  }
  s.stack.pop_back();
}

// The order of initEnv decides which counter value each built-in uses up.
Names initDCnames() {
  Names out;
  for (const auto& [name, scheme] : initEnv()) out.push_back(name);
  return out;
}

// A source name such as a' becomes aX before it is used as the base of a new name. It may then
// equal the base of another name, but the two draw different counter values.
std::string replaceApostrophe(std::string name) {
  std::replace(name.begin(), name.end(), '\'', 'X');
  return name;
}

// The only place where the counter advances, so the order of calls fixes the numbering of the
// whole result.
std::string getNewName(DepState& s, const std::string& base) {
  auto [name, next] = genNewName(s.counter, base);
  s.counter = next;
  return name;
}

// A kept name keeps its spelling but still uses up a counter value.
Binding getNewNameP(DepState& s, bool keep, const std::string& name, int64_t depth) {
  // Drawn even when the name is kept, so the numbers given to later names do not depend on the
  // keep flag.
  std::string fresh = getNewName(s, replaceApostrophe(name));
  return Binding{name, depth, keep ? name : std::move(fresh)};
}

// Binds the names together in a new scope entry; returns its depth and the new names.
std::pair<int64_t, Names> addNamesP(DepState& s, bool keep, const Names& names) {
  // The views point into names, which outlives the set, so no string is copied. Only names bound
  // in the same call can clash; a name already bound in an outer scope is shadowed instead.
  std::unordered_set<std::string_view> seen;
  seen.reserve(names.size());
  for (const std::string& name : names)
    if (!seen.insert(name).second) throw UserError("multiple definitions in " + show(names));
  // Read before the new entry is pushed: with the top scope at depth 1, these names are bound at
  // depth 2. An empty name list still opens a scope, so each call needs its own popBindsDepth.
  const int64_t depth = getEnvDepth(s) + 1;
  Deps binds;
  for (const std::string& name : names) binds.push_back(getNewNameP(s, keep, name, depth));
  // Taken before binds is moved into the stack, and in the order of names, which lets callers
  // match new names to old ones by position.
  Names fresh = newNamesOf(binds);
  setEnvBindsDepth(s, std::move(binds), depth);
  return {depth, std::move(fresh)};
}

// Returns the innermost binding: if x is bound at depths 1 and 3, the one at depth 3 is chosen. A
// name without an open binding is the user's mistake, so it is reported as a UserError with the
// bindings in scope.
Binding checkDefined(const DepState& s, const std::string& name) {
  const auto it = s.visible.find(name);
  if (it == s.visible.end())
    throw UserError("\nUndefined in dependency check " + name + " in " + showBindings(getEnvBinds(s)));
  return it->second.back();
}

// Stores only the new names, not the depths, as the first half of the pair. localsReadParameters
// reads them back from there, so the shape of the pair matters beyond this pass.
Ann depAnn(const Deps& deps, const Ann& a) { return annPair(newNamesOf(deps), a); }
Ann noDepAnn(const Ann& a) { return annPair(std::vector<std::string>{}, a); }

// A node that refers to nothing: its own annotation becomes (empty, a).
template <class T>
T withNoDeps(const T& node) {
  return setData(noDepAnn(getData(node)), node);
}

void append(Deps& to, const Deps& more) { to.insert(to.end(), more.begin(), more.end()); }

Checked<DConst> depCheck(DepState& s, const DConst& n);
Checked<DEdge> depCheck(DepState& s, const DEdge& n);
Checked<DGen> depCheck(DepState& s, const DGen& n);
Checked<DConstructor> depCheck(DepState& s, const DConstructor& n);
Checked<DVar> depCheck(DepState& s, const DVar& n);
Checked<DFun> depCheck(DepState& s, const DFun& n);
Checked<DField> depCheck(DepState& s, const DField& n);
Checked<DTableExpr> depCheck(DepState& s, const DTableExpr& n);
Checked<DExpr> depCheck(DepState& s, const DExpr& n);
Checked<DTermination> depCheck(DepState& s, const DTermination& n);
Checked<DGraphExpr> depCheck(DepState& s, const DGraphExpr& n);
Checked<DDefGraphVar> depCheck(DepState& s, const DDefGraphVar& n);
Checked<DDefGraphFun> depCheck(DepState& s, const DDefGraphFun& n);
Checked<DSmplDef> depCheck(DepState& s, const DSmplDef& n);
Checked<DDefVertInit> depCheck(DepState& s, const DDefVertInit& n);
Checked<DDefVertComp> depCheck(DepState& s, const DDefVertComp& n);
Checked<DGroundDef> depCheck(DepState& s, const DGroundDef& n);
Checked<DProg> depCheck(DepState& s, const DProg& n);
Checked<DType> depCheck(DepState& s, const DType& n);
Checked<DRecordSpec> depCheck(DepState& s, const DRecordSpec& n);
Checked<DProgramSpec> depCheck(DepState& s, const DProgramSpec& n);

// Checks the nodes in order; deps is the concatenation of their lists.
template <class T>
struct CheckedList {
  std::vector<T> nodes;
  Deps deps;
};

// Nodes are checked strictly in sequence order because scopes opened inside them draw counter
// values. The lists are joined as they come, and callers normalize the result.
template <class TSeq, class T = typename TSeq::value_type>
CheckedList<T> depCheckList(DepState& s, const TSeq& nodes) {
  CheckedList<T> out;
  for (const T& n : nodes) {
    Checked<T> c = depCheck(s, n);
    out.nodes.push_back(std::move(c.node));
    append(out.deps, c.deps);
  }
  return out;
}

template <class T>
std::vector<T> nodesOf(const std::vector<Checked<T>>& checked) {
  std::vector<T> out;
  for (const Checked<T>& c : checked) out.push_back(c.node);
  return out;
}

// ---- Leaves ----

Checked<DConst> depCheck(DepState&, const DConst& n) { return {withNoDeps(n), {}}; }

// An edge carries no name of its own, so it is resolved through the fixed source name "e" and
// needs an enclosing scope that binds it.
Checked<DEdge> depCheck(DepState& s, const DEdge& n) {
  const Deps deps{checkDefined(s, "e")};
  return {DEdge{depAnn(deps, n.ann)}, deps};
}

Checked<DGen> depCheck(DepState& s, const DGen& n) {
  // These two generators do not depend on a current vertex, so they are accepted where "v" is
  // unbound. The others look up "v" and fail without it.
  if (n.is<DGenG>() || n.is<DGenTermG>()) return {withNoDeps(n), {}};
  const Deps deps{checkDefined(s, "v")};
  return {setData(depAnn(deps, getData(n)), n), deps};
}

// A reference takes the new name of the innermost visible binding of its name.
template <class Leaf>
Checked<Leaf> depCheckRef(DepState& s, const std::string& name, const Ann& ann) {
  // The leaf is rebuilt with the new name while the whole binding goes up to the parent, which
  // needs its depth to sort siblings and filter lists.
  const Binding b = checkDefined(s, name);
  const Deps deps{b};
  return {Leaf{b.newName, depAnn(deps, ann)}, deps};
}

Checked<DConstructor> depCheck(DepState& s, const DConstructor& n) {
  return depCheckRef<DConstructor>(s, n.name, n.ann);
}
Checked<DVar> depCheck(DepState& s, const DVar& n) { return depCheckRef<DVar>(s, n.name, n.ann); }
Checked<DField> depCheck(DepState& s, const DField& n) {
  return depCheckRef<DField>(s, n.name, n.ann);
}
Checked<DFun> depCheck(DepState& s, const DFun& n) {
  if (const auto* f = n.tryAs<DFunName>()) {
    auto c = depCheckRef<DFunName>(s, f->name, f->ann);
    return {c.node, c.deps};
  }
  // Operators are looked up like ordinary names, so an operator needs a visible binding too, and
  // without one the user gets the same error as for an undefined variable.
  const DBinOp& op = n.as<DBinOp>();
  auto c = depCheckRef<DBinOp>(s, op.op, op.ann);
  return {c.node, c.deps};
}

// ---- Tables and expressions ----

// prev v and curr v look up their table after the vertex.
template <class Table>
Checked<DTableExpr> depCheckTable(DepState& s, const Table& t, const char* table) {
  Checked<DVar> v = depCheck(s, t.v);
  // The table's binding goes first in the list although the vertex was looked up before it, so if
  // both are undefined the error names the vertex.
  Deps deps{checkDefined(s, table)};
  append(deps, v.deps);
  deps = normalizeDeps(deps);
  return {Table{v.node, depAnn(deps, t.ann)}, deps};
}

Checked<DTableExpr> depCheck(DepState& s, const DTableExpr& n) {
  if (const auto* p = n.tryAs<DPrev>()) return depCheckTable(s, *p, "prev");
  if (const auto* c = n.tryAs<DCurr>()) return depCheckTable(s, *c, "curr");
  // This form names no table, so the vertex is its only dependency.
  const DVal& val = n.as<DVal>();
  Checked<DVar> v = depCheck(s, val.v);
  return {DVal{v.node, depAnn(v.deps, val.ann)}, v.deps};
}

Checked<DExpr> checkExpr(DepState& s, const DIf& n) {
  // Declarators in one declaration are evaluated from left to right, so condition, then-branch and
  // else-branch draw counter values in source order. As arguments of one call their order would be
  // unspecified and the numbering could vary.
  Checked<DExpr> c = depCheck(s, *n.cond), t = depCheck(s, *n.thenE), e = depCheck(s, *n.elseE);
  const Deps deps = normalizeDepsX({c.deps, t.deps, e.deps});
  return {DIf{c.node, t.node, e.node, depAnn(deps, n.ann)}, deps};
}

Checked<DExpr> checkExpr(DepState& s, const DTuple& n) {
  CheckedList<DExpr> items = depCheckList(s, n.items);
  const Deps deps = normalizeDeps(items.deps);
  return {DTuple{items.nodes, depAnn(deps, n.ann)}, deps};
}

Checked<DExpr> checkExpr(DepState& s, const DFunAp& n) {
  Checked<DFun> f = depCheck(s, n.fun);
  CheckedList<DExpr> args = depCheckList(s, n.args);
  const Deps deps = normalizeDepsX({f.deps, args.deps});
  return {DFunAp{f.node, args.nodes, depAnn(deps, n.ann)}, deps};
}

Checked<DExpr> checkExpr(DepState& s, const DConsAp& n) {
  Checked<DConstructor> c = depCheck(s, n.cons);
  CheckedList<DExpr> args = depCheckList(s, n.args);
  const Deps deps = normalizeDepsX({c.deps, args.deps});
  return {DConsAp{c.node, args.nodes, depAnn(deps, n.ann)}, deps};
}

Checked<DExpr> checkExpr(DepState& s, const DFieldAcc& n) {
  Checked<DTableExpr> t = depCheck(s, n.table);
  CheckedList<DField> path = depCheckList(s, n.path);
  const Deps deps = normalizeDepsX({t.deps, path.deps});
  return {DFieldAcc{t.node, path.nodes, depAnn(deps, n.ann)}, deps};
}

Checked<DExpr> checkExpr(DepState& s, const DFieldAccE& n) {
  Checked<DEdge> e = depCheck(s, n.edge);
  CheckedList<DField> path = depCheckList(s, n.path);
  const Deps deps = normalizeDepsX({e.deps, path.deps});
  return {DFieldAccE{e.node, path.nodes, depAnn(deps, n.ann)}, deps};
}

// The generator's names are bound, kept, in a scope of their own around the body and the
// conditions; the aggregator itself is not visited.
Checked<DExpr> checkExpr(DepState& s, const DAggr& n) {
  // Checked before the generator's own names are bound, so a "v" it refers to is the one of the
  // surrounding scope.
  Checked<DGen> gen = depCheck(s, n.gen);
  // The depth is kept because the scope is closed by the time the lists of the body and the
  // conditions are filtered against it. The generator's own list was made outside this scope and
  // is merged unfiltered.
  const int64_t genDepth = addNamesP(s, true, getNames(n.gen)).first;
  Checked<DExpr> body = depCheck(s, *n.body);
  CheckedList<DExpr> conds = depCheckList(s, n.conds);
  popBindsDepth(s);
  const Deps deps =
      normalizeDepsX({gen.deps, getDepL(genDepth, body.deps), getDepL(genDepth, conds.deps)});
  // Gives the aggregator's annotations the same pair shape as the rest of the tree, with empty
  // dependency lists since nothing was looked up.
  const DAgg agg = mapData([](const Ann& a) { return noDepAnn(a); }, n.agg);
  return {DAggr{agg, body.node, gen.node, conds.nodes, depAnn(deps, n.ann)}, deps};
}

Checked<DExpr> checkExpr(DepState&, const DCheckTerm&) {
  // An InternalError rather than a UserError, since this node is not accepted as input to the
  // pass.
  throw InternalError("the scope check met DCheckTerm");
}

Checked<DExpr> checkExpr(DepState& s, const DVExp& n) {
  Checked<DVar> v = depCheck(s, n.var);
  return {DVExp{v.node, depAnn(v.deps, n.ann)}, v.deps};
}

Checked<DExpr> checkExpr(DepState& s, const DCExp& n) {
  Checked<DConst> c = depCheck(s, n.c);
  return {DCExp{c.node, depAnn(c.deps, n.ann)}, c.deps};
}

Checked<DExpr> depCheck(DepState& s, const DExpr& n) {
  // Called at each level because the recursion is as deep as the nesting of the source expression.
  checkStackDepth();
  return std::visit([&](const auto& alt) { return checkExpr(s, alt); }, n.v);
}

// ---- Terminations and graph expressions ----

Checked<DTermination> depCheck(DepState& s, const DTermination& n) {
  if (const auto* f = n.tryAs<DTermF>()) return {withNoDeps(*f), {}};
  if (const auto* i = n.tryAs<DTermI>()) {
    Checked<DExpr> e = depCheck(s, i->count);
    return {DTermI{e.node, depAnn(e.deps, i->ann)}, e.deps};
  }
  if (const auto* u = n.tryAs<DTermU>()) {
    // The predicate sees the graph as "g"; that binding stays in its list.
    addNamesP(s, true, {"g"});
    Checked<DExpr> e = depCheck(s, u->pred);
    popBindsDepth(s);
    return {DTermU{e.node, depAnn(e.deps, u->ann)}, e.deps};
  }
  throw InternalError("the scope check met DTermV2H");
}

// DPregel and DGIter have the same rule and differ only in what their two function members are
// called, so the caller passes those separately. Functions come first, then the termination, then
// the input graph, which fixes the order of counter values.
template <class Iteration>
Checked<DGraphExpr> depCheckIteration(DepState& s, const Iteration& n, const DFun& f0,
                                      const DFun& ft) {
  Checked<DFun> a = depCheck(s, f0), b = depCheck(s, ft);
  Checked<DTermination> t = depCheck(s, n.term);
  Checked<DGraphExpr> g = depCheck(s, *n.input);
  const Deps deps = normalizeDepsX({a.deps, b.deps, t.deps, g.deps});
  return {Iteration{a.node, b.node, t.node, g.node, depAnn(deps, n.ann)}, deps};
}

Checked<DGraphExpr> depCheck(DepState& s, const DGraphExpr& n) {
  if (const auto* p = n.tryAs<DPregel>()) return depCheckIteration(s, *p, p->init, p->step);
  if (const auto* i = n.tryAs<DGIter>()) return depCheckIteration(s, *i, i->first, i->second);
  if (const auto* m = n.tryAs<DGMap>()) {
    Checked<DFun> f = depCheck(s, m->fun);
    Checked<DGraphExpr> g = depCheck(s, *m->input);
    const Deps deps = normalizeDepsX({f.deps, g.deps});
    return {DGMap{f.node, g.node, depAnn(deps, m->ann)}, deps};
  }
  if (const auto* z = n.tryAs<DGZip>()) {
    Checked<DGraphExpr> a = depCheck(s, *z->first), b = depCheck(s, *z->second);
    const Deps deps = normalizeDepsX({a.deps, b.deps});
    return {DGZip{a.node, b.node, depAnn(deps, z->ann)}, deps};
  }
  const DGVar& gv = n.as<DGVar>();
  Checked<DVar> v = depCheck(s, gv.var);
  return {DGVar{v.node, depAnn(v.deps, gv.ann)}, v.deps};
}

// ---- Definitions ----

template <class Def, class Body>
struct LetChecked {
  std::vector<Checked<Def>> defs;  // renamed and ordered
  Body body;
  Deps deps;
  // The new names of the extra names, in the order in which they were passed; renamedParams and
  // the graph function's parameter index into it.
  Names extraNew;
};

// Renames each definition with as many names from the front of the new names as it binds.
template <class Def>
std::vector<Checked<Def>> replaceNames(const Names& names, const std::vector<Checked<Def>>& defs) {
  // Works only if the new names are in the order of the definitions and of the names within each.
  // With supply a, b, c, a definition binding one name takes a and a following tuple of two takes
  // b and c.
  NameSupply fresh(names.begin(), names.end());
  std::vector<Checked<Def>> out;
  for (const Checked<Def>& d : defs) {
    auto [renamed, rest] = setNames(d.node, std::move(fresh));
    fresh = std::move(rest);
    out.push_back({std::move(renamed), d.deps});
  }
  // Leftover names mean that getNames and setNames disagree on how many names a definition binds,
  // so some definition would carry a wrong name.
  if (!fresh.empty()) throw InternalError("replaceNames left new names unused");
  return out;
}

// The scope rule of every construct that binds definitions: the extra names (parameters) in
// one entry, all sibling names in the next, so definitions may use siblings written later.
template <class DefSeq, class Body, class Def = typename DefSeq::value_type>
LetChecked<Def, Body> depCheckLetGP(DepState& s, bool keep, const DefSeq& defs,
                                    const Body& body, const Names& extra) {
  // Only the extra names obey keep; siblings get new names in every case. Since the two groups are
  // separate scopes, a sibling may reuse a parameter's name and shadows it instead of raising the
  // duplicate error.
  Names extraNew = addNamesP(s, keep, extra).second;
  Names siblingNames;
  for (const Def& d : defs) {
    const Names ns = getNames(d);
    siblingNames.insert(siblingNames.end(), ns.begin(), ns.end());
  }
  // All siblings are bound before any is checked, which is what permits forward references. The
  // new names follow the order of defs, as replaceNames requires.
  auto [depth, defsNew] = addNamesP(s, false, siblingNames);
  std::vector<Checked<Def>> checked;
  for (const Def& d : defs) checked.push_back(depCheck(s, d));
  Checked<Body> b = depCheck(s, body);
  // One pop for the siblings and one for the extra names, whose scope exists even if the list was
  // empty.
  popBindsDepth(s);
  popBindsDepth(s);

  // Until here the checked definitions still carry their source names, while references to them
  // already use the new ones. Renaming must come before sorting, because depTopoSort finds the
  // owner of a dependency by its new name.
  const std::vector<Checked<Def>> renamed = replaceNames(std::move(defsNew), checked);
  // A cycle among the siblings ends in a UserError here.
  std::vector<Checked<Def>> ordered = depTopoSort(depth, renamed);
  Deps deps;
  for (const Checked<Def>& r : renamed) append(deps, getDepL(depth, r.deps));
  append(deps, getDepL(depth, b.deps));
  return {std::move(ordered), std::move(b.node), normalizeDeps(deps), std::move(extraNew)};
}

// A parameter takes the new name drawn for it; it refers to nothing.
std::vector<DVar> renamedParams(const std::vector<DVar>& params, const Names& fresh) {
  std::vector<DVar> out;
  // Needs one new name per parameter, which holds because the names were drawn from this same
  // parameter list.
  for (size_t i = 0; i < params.size(); ++i) out.push_back(DVar{fresh[i], noDepAnn(params[i].ann)});
  return out;
}

Checked<DDefGraphVar> depCheck(DepState& s, const DDefGraphVar& n) {
  Checked<DGraphExpr> e = depCheck(s, n.value);
  // The name is left as written; the construct that binds this definition replaces it through
  // replaceNames.
  return {DDefGraphVar{withNoDeps(n.name), e.node, depAnn(e.deps, n.ann)}, e.deps};
}

Checked<DDefGraphFun> depCheck(DepState& s, const DDefGraphFun& n) {
  auto r = depCheckLetGP(s, true, n.gvars, n.result, {n.param.name});
  // Exactly one extra name was passed, so index 0 exists. It keeps its spelling, and the node is
  // rebuilt to give it an empty dependency list.
  const DVar param{r.extraNew[0], noDepAnn(n.param.ann)};
  return {DDefGraphFun{withNoDeps(n.name), param, nodesOf(r.defs), r.body, depAnn(r.deps, n.ann)},
          r.deps};
}

Checked<DSmplDef> depCheck(DepState& s, const DSmplDef& n) {
  if (const auto* f = n.tryAs<DDefFun>()) {
    // Parameters are renamed here, unlike those of a graph function, so a local function lifted
    // out by collectDef cannot collide with the parameter names of another.
    auto r = depCheckLetGP(s, false, f->defs, f->body, namesOf(f->params));
    return {DDefFun{withNoDeps(f->name), renamedParams(f->params, r.extraNew), nodesOf(r.defs),
                    r.body, depAnn(r.deps, f->ann)},
            r.deps};
  }
  if (const auto* v = n.tryAs<DDefVar>()) {
    auto r = depCheckLetGP(s, false, v->defs, v->body, {});
    return {DDefVar{withNoDeps(v->name), nodesOf(r.defs), r.body, depAnn(r.deps, v->ann)}, r.deps};
  }
  const DDefTuple& t = n.as<DDefTuple>();
  auto r = depCheckLetGP(s, false, t.defs, t.body, {});
  std::vector<DVar> names;
  // The names of the tuple are replaced later, together, by the enclosing replaceNames; here they
  // only receive their annotation.
  for (const DVar& v : t.names) names.push_back(withNoDeps(v));
  return {DDefTuple{names, nodesOf(r.defs), r.body, depAnn(r.deps, t.ann)}, r.deps};
}

// Every definition followed by nothing, preceded by its own nested definitions.
// True when a local definition of the function reads one of its parameters: hoisting that
// local out of the function would leave the parameter unbound.
bool localsReadParameters(const DDefFun& f) {
  for (const DSmplDef& local : f.defs) {
    // Works only on a definition that has been checked: the annotation must be a pair whose first
    // half is a name list, otherwise std::get throws. Parameters and list entries are both new
    // names by then, so comparing spellings identifies the binding.
    const auto& deps = std::get<std::vector<std::string>>(std::get<AnnPair>(getData(local).v).first->v);
    for (const DVar& p : f.params)
      if (std::find(deps.begin(), deps.end(), p.name) != deps.end()) return true;
  }
  return false;
}

// Flattens nested definitions so that locals come before the definition that uses them: x with a
// local y that has a local z gives z, y, x. Their numbered new names keep them apart once they
// share one list. A function whose locals read its parameters is returned whole, with everything
// nested in it.
std::vector<DSmplDef> collectDef(const DSmplDef& def) {
  if (const auto* f = def.tryAs<DDefFun>(); f && localsReadParameters(*f)) return {def};
  std::vector<DSmplDef> out;
  std::visit(
      [&](const auto& d) {
        for (const DSmplDef& local : d.defs) {
          const std::vector<DSmplDef> inner = collectDef(local);
          out.insert(out.end(), inner.begin(), inner.end());
        }
        auto flat = d;
        // The locals are already in the output at this point, so leaving them in the copy would
        // define them twice.
        flat.defs.clear();
        out.push_back(flat);
      },
      def.v);
  return out;
}

// The locals of a vertex function become one flat list over the implicit parameters.
template <class VertDef>
Checked<VertDef> depCheckVertFun(DepState& s, const VertDef& n, const Names& params) {
  auto r = depCheckLetGP(s, true, n.defs, n.body, params);
  std::vector<DSmplDef> locals;
  for (const Checked<DSmplDef>& d : r.defs) {
    // r.defs is in dependency order and collectDef puts inner definitions first, so the joined
    // list still has each definition after those it uses.
    const std::vector<DSmplDef> flat = collectDef(d.node);
    locals.insert(locals.end(), flat.begin(), flat.end());
  }
  return {VertDef{withNoDeps(n.name), locals, r.body, depAnn(r.deps, n.ann)}, r.deps};
}

Checked<DDefVertInit> depCheck(DepState& s, const DDefVertInit& n) {
  return depCheckVertFun(s, n, {"v"});
}

Checked<DDefVertComp> depCheck(DepState& s, const DDefVertComp& n) {
  // The implicit parameters are bound under fixed names, which is how "prev" and "curr" are found
  // by depCheckTable and "v" by the generators. They keep their spelling, so no renamed parameters
  // need to be stored in the node.
  return depCheckVertFun(s, n, {"v", "prev", "curr"});
}

Checked<DGroundDef> depCheck(DepState& s, const DGroundDef& n) {
  return std::visit(
      [&](const auto& g) -> Checked<DGroundDef> {
        auto c = depCheck(s, g.def);
        // Copying the alternative keeps its kind and any other members; only the definition and
        // the annotation are replaced.
        auto out = g;
        out.def = c.node;
        out.ann = depAnn(c.deps, g.ann);
        return {out, c.deps};
      },
      n.v);
}

// The program's own name is neither looked up nor renamed.
Checked<DProg> depCheck(DepState& s, const DProg& n) {
  // The input graph is bound as "g" around the definitions, so each of them may refer to it.
  auto r = depCheckLetGP(s, true, n.defs, n.result, {"g"});
  return {DProg{withNoDeps(n.name), nodesOf(r.defs), r.body, depAnn(r.deps, n.ann)}, r.deps};
}

// ---- Records ----

Checked<DType> depCheck(DepState& s, const DType& n) {
  if (const auto* t = n.tryAs<DTTuple>()) {
    CheckedList<DType> items = depCheckList(s, t->items);
    const Deps deps = normalizeDeps(items.deps);
    return {DTTuple{items.nodes, depAnn(deps, t->ann)}, deps};
  }
  if (const auto* r = n.tryAs<DTRecord>()) {
    // A record type is resolved like a constructor reference, so it takes the record's new name
    // and makes the enclosing record depend on the one it names.
    Checked<DConstructor> c = depCheck(s, r->name);
    CheckedList<DType> params = depCheckList(s, r->params);
    const Deps deps = normalizeDepsX({c.deps, params.deps});
    return {DTRecord{c.node, params.nodes, depAnn(deps, r->ann)}, deps};
  }
  return {withNoDeps(n), {}};
}

// Only the field types are checked; the record's own names are bound by the program.
Checked<DRecordSpec> depCheck(DepState& s, const DRecordSpec& n) {
  std::vector<std::pair<DField, DType>> fields;
  Deps deps;
  for (const auto& [field, type] : n.fieldTypes) {
    Checked<DType> t = depCheck(s, type);
    // The field label is a binding occurrence, not a reference, so it gets an empty list and is
    // left for the program's replaceNames to rename.
    fields.emplace_back(withNoDeps(field), t.node);
    append(deps, t.deps);
  }
  deps = normalizeDeps(deps);
  return {DRecordSpec{withNoDeps(n.name), fields, depAnn(deps, n.ann)}, deps};
}

Checked<DProgramSpec> depCheck(DepState& s, const DProgramSpec& n) {
  // Records are the siblings and the program is the body, so a field type may name a record
  // written later. If record A has a field of type B and B one of type A, sorting them fails with
  // a UserError.
  auto r = depCheckLetGP(s, false, n.records, n.prog, {});
  return {DProgramSpec{nodesOf(r.defs), r.body, depAnn(r.deps, n.ann)}, r.deps};
}

}  // namespace

// The built-ins are bound first, keeping their spelling, so they use up the first 25 counter
// values. Every node is rebuilt with the new names of its dependency list already in place.
std::pair<DProgramSpec, int64_t> dependencyC(int64_t counter, const DProgramSpec& program) {
  DepState s = initialState(counter);
  // This scope is never popped, so the built-ins stay visible to the whole program, which may
  // shadow them in its own scopes.
  addNamesP(s, true, initDCnames());
  Checked<DProgramSpec> checked = depCheck(s, program);
  // Two entries must remain, the initial one and the built-ins. Any other number means that some
  // check opened and closed scopes unevenly.
  if (s.stack.size() != 2) throw InternalError("the scope check left scopes open");
  // The advanced counter is returned so that the caller can go on drawing numbers that this pass
  // has not used.
  return {std::move(checked.node), s.counter};
}

}  // namespace lumbra
