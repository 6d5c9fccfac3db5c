/*
 * Makes a separate copy of a definition for the types it is used at, driven by demand from the
 * program's result expression. A reference looks up its definition in the scope stack, reuses an
 * instance of the right type or makes one, and takes that instance's name. Making an instance
 * walks its body, which requests further instances in turn. Closing a scope replaces its
 * definitions by the instances collected, so a definition that nothing reached disappears. The
 * scope stack and the fresh-name counter are shared by the whole walk, and each scope must be
 * closed after its expressions are walked.
 */
#include "passes/type_instantiation.h"
#include "ast/stack_guard.h"

#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"
#include "ast/show_text.h"
#include "passes/checker_services.h"
#include "passes/pass_util.h"

namespace lumbra {

namespace {
std::pair<DProg, int64_t> instantiateProgram(const DProg& prog, int64_t counter);
}  // namespace

std::pair<DProgramSpec, int64_t> runTypeInstantiation(const DProgramSpec& program, int64_t counter) {
  auto [prog, next] = instantiateProgram(program.prog, counter);
  DProgramSpec out = program;
  out.prog = std::move(prog);
  return {std::move(out), next};
}

namespace {

using Names = std::vector<std::string>;
using Instances = std::vector<std::pair<DTypeTerm, DGroundDef>>;  // most recent first

// A definition in scope and the instances made of it so far.
struct Entry {
  // A tuple definition can bind several names; a reference's position is its index in this list,
  // and copies keep that order.
  Names names;
  DGroundDef def;
  Instances instances;
};

// The entries in scope are seen innermost first. They are stored the other way round, each
// scope's entries reversed, with an index by name, so that opening a scope and looking a
// name up cost what they touch, not the number of definitions in scope.
struct State {
  int64_t i = 0;
  std::vector<Entry> bds;  // innermost scope last, each scope's entries in reverse order
  std::vector<size_t> ks;  // entries per open scope, innermost last
  // The last position is therefore the innermost binding and, within one scope, the one declared
  // first.
  std::unordered_map<std::string, std::vector<size_t>> byName;  // positions in bds, ascending
};

// ---- state operations ----

void addBinds(State& st, std::vector<Entry> entries) {
  st.ks.push_back(entries.size());
  // Entries A, B are stored as B, A. A then lies at the back, so it is found first if both bind
  // the same name, and popBinds hands back A, B again.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    const size_t pos = st.bds.size();
    for (const std::string& n : e->names) {
      std::vector<size_t>& positions = st.byName[n];
      // An entry that lists a name twice is indexed under it once.
      if (positions.empty() || positions.back() != pos) positions.push_back(pos);
    }
    st.bds.push_back(std::move(*e));
  }
}

std::vector<Entry> popBinds(State& st) {
  if (st.ks.empty()) throw InternalError("type instantiation: no scope to close");
  const size_t k = st.ks.back();
  st.ks.pop_back();
  std::vector<Entry> out;
  out.reserve(k);
  for (size_t j = 0; j < k; ++j) {
    Entry& e = st.bds.back();
    for (const std::string& n : e.names) {
      auto it = st.byName.find(n);
      // The position is compared before it is removed: when an entry repeats a name, the second
      // round finds its own position already gone and must not remove that of an outer scope.
      if (it != st.byName.end() && !it->second.empty() && it->second.back() == st.bds.size() - 1)
        it->second.pop_back();
      // Empty lists are erased so that a name found in the index has at least one position;
      // lookupBind relies on this when it reads the last one.
      if (it != st.byName.end() && it->second.empty()) st.byName.erase(it);
    }
    out.push_back(std::move(e));
    st.bds.pop_back();
  }
  return out;
}

void addBindsByDefs(State& st, const std::vector<DGroundDef>& gdefs) {
  std::vector<Entry> entries;
  for (const DGroundDef& g : gdefs) entries.push_back({getNames(g), g, {}});
  addBinds(st, std::move(entries));
}

// Local definitions are wrapped as ground definitions so that one kind of entry serves every
// scope; makeDefs unwraps the instances again.
void addBindsByDefsS(State& st, const std::vector<DSmplDef>& defs) {
  std::vector<Entry> entries;
  for (const DSmplDef& d : defs) entries.push_back({getNames(d), DGDefSmpl{d, getData(d)}, {}});
  addBinds(st, std::move(entries));
}

void addBindsByDefsV(State& st, const std::vector<DDefGraphVar>& gvars) {
  std::vector<Entry> entries;
  for (const DDefGraphVar& v : gvars) entries.push_back({getNames(v), DGDefGV{v, getData(v)}, {}});
  addBinds(st, std::move(entries));
}

// The index of the first entry binding the name, and the reference's position in it.
std::optional<std::pair<size_t, int>> lookupBind(const State& st, const std::string& name) {
  const auto it = st.byName.find(name);
  if (it == st.byName.end()) return std::nullopt;
  const size_t k = it->second.back();
  const Names& ns = st.bds[k].names;
  // Position -1 means the entry has a single name and the reference has the whole type. With names
  // {a, b}, a reference to b gives 1; with {a}, a reference to a gives -1.
  for (size_t j = 0; j < ns.size(); ++j)
    if (ns[j] == name) return std::make_pair(k, ns.size() == 1 ? -1 : static_cast<int>(j));
  throw InternalError("type instantiation: an index entry without its name");
}

// The type of a definition at a position: the whole type, or a component of a tuple type.
DTypeTerm typeAt(int pos, const DTypeTerm& t) {
  if (pos < 0) return t;
  // For the tuple type (A, B), position 1 gives B and position 2 is an error.
  const std::vector<DTypeTerm>& parts = getTupleTypes(t);
  if (static_cast<size_t>(pos) >= parts.size())
    throw InternalError("type instantiation: position beyond the tuple type");
  return parts[static_cast<size_t>(pos)];
}

const DGroundDef* lookupAt(int pos, const DTypeTerm& type, const Instances& instances) {
  // Only the component at the position is compared, so an instance of type (A, B) serves a
  // reference to position 0 at type A whatever B is. The pointer returned is good only until the
  // instances change or their entry moves.
  for (const auto& [t, def] : instances)
    if (typeAt(pos, t) == type) return &def;
  return nullptr;
}

void addNewBind(State& st, const std::string& name, DGroundDef instance) {
  // The entry is looked up afresh by name, since an index or reference taken earlier may not
  // outlast the walk of the instance. Scopes opened during that walk are closed again by now, so
  // the name leads to the same entry.
  const auto found = lookupBind(st, name);
  if (!found) throw InternalError("type instantiation: no entry for " + name);
  Instances& instances = st.bds[found->first].instances;
  instances.insert(instances.begin(), {getType(instance), std::move(instance)});
}

std::string getNewName(State& st, const std::string& x) {
  // All copies at all depths draw on the one counter in the state, which is why it has to be
  // written back at once.
  auto [name, next] = genNewName(st.i, getBaseName(x));
  st.i = next;
  return name;
}

// Both take the entries of a closed scope, so the instances are moved out, not copied.
std::vector<DSmplDef> makeDefs(std::vector<Entry> entries) {
  std::vector<DSmplDef> out;
  // An entry without instances adds nothing, so an unused local is dropped, while one used at
  // three types yields three definitions, the latest made first.
  for (Entry& e : entries)
    for (auto& [t, inst] : e.instances) {
      auto* s = std::get_if<DGDefSmpl>(&inst.v);
      if (!s) throw InternalError("type instantiation: a local instance is not a simple definition");
      out.push_back(std::move(s->def));
    }
  return out;
}

std::vector<DDefGraphVar> makeDefsGV(std::vector<Entry> entries) {
  std::vector<DDefGraphVar> out;
  for (Entry& e : entries)
    for (auto& [t, inst] : e.instances) {
      // Holds because addBindsByDefsV enters only graph variables, and both refreshNames and
      // instGround keep the kind of a definition.
      auto* v = std::get_if<DGDefGV>(&inst.v);
      if (!v) throw InternalError("type instantiation: a graph-variable instance is not one");
      out.push_back(std::move(v->def));
    }
  return out;
}

// ---- renaming inside copies ----

using NameMap = std::vector<std::pair<std::string, std::string>>;

const std::string* lookupName(const NameMap& m, const std::string& name) {
  // If a name occurs twice in the map, its first pair decides.
  for (const auto& [from, to] : m)
    if (from == name) return &to;
  return nullptr;
}

DExpr replaceNames(const NameMap& m, const DExpr& e);

std::vector<DExpr> replaceAll(const NameMap& m, const std::vector<DExpr>& es) {
  std::vector<DExpr> out;
  for (const DExpr& x : es) out.push_back(replaceNames(m, x));
  return out;
}

// Only names change here. Annotations are carried over as they are, because unifyUpdate adjusts
// the types of the whole copy afterwards.
DExpr replaceNames(const NameMap& m, const DExpr& e) {
  checkStackDepth();
  if (const auto* x = e.tryAs<DVExp>()) {
    if (const std::string* n = lookupName(m, x->var.name)) return DVExp{DVar{*n, x->var.ann}, x->ann};
    return e;
  }
  if (const auto* x = e.tryAs<DIf>())
    return DIf{replaceNames(m, *x->cond), replaceNames(m, *x->thenE), replaceNames(m, *x->elseE),
               x->ann};
  if (const auto* x = e.tryAs<DTuple>()) return DTuple{replaceAll(m, x->items), x->ann};
  if (const auto* x = e.tryAs<DFunAp>()) return DFunAp{x->fun, replaceAll(m, x->args), x->ann};
  if (const auto* x = e.tryAs<DConsAp>()) return DConsAp{x->cons, replaceAll(m, x->args), x->ann};
  if (const auto* x = e.tryAs<DAggr>())
    return DAggr{x->agg, replaceNames(m, *x->body), x->gen, replaceAll(m, x->conds), x->ann};
  if (e.is<DFieldAcc>() || e.is<DFieldAccE>() || e.is<DCExp>()) return e;
  throw InternalError("DCheckTerm is never made from source");
}

DVar replaceNamesV(const NameMap& m, const DVar& v) {
  const std::string* n = lookupName(m, v.name);
  return n ? DVar{*n, v.ann} : v;
}

DFun replaceNamesF(const NameMap& m, const DFun& f) {
  const auto* named = f.tryAs<DFunName>();
  if (!named) throw InternalError("type instantiation: an operator names a graph combinator's function");
  const std::string* n = lookupName(m, named->name);
  return n ? DFunName{*n, named->ann} : f;
}

// Termination conditions of a copied graph function are not renamed; one that refers to the
// function's parameter or one of its graph variables would keep the old, unbound name.
void checkTerminationKeepsNames(const NameMap& m, const DTermination& t, const std::string& fun) {
  const DExpr* e = nullptr;
  if (const auto* i = t.tryAs<DTermI>()) e = &i->count;
  if (const auto* u = t.tryAs<DTermU>()) e = &u->pred;
  // The other kinds of condition hold no expression that is examined here, so there is nothing to
  // check.
  if (!e) return;
  Names old;
  // The names sought are the old ones, including the graph function's own name as well as its
  // parameter and graph variables.
  for (const auto& [from, to] : m) old.push_back(from);
  if (auto n = firstFreeMention(*e, old))
    throw UserError("a termination condition in graph function " + fun + " refers to " + *n +
                    ", which is renamed when the graph function is copied; termination conditions "
                    "may not refer to the graph function's parameter or graph variables");
}

// The function's name is handed down only for the error message about termination conditions.
DGraphExpr replaceNamesG(const NameMap& m, const DGraphExpr& g, const std::string& fun) {
  if (const auto* p = g.tryAs<DPregel>()) {
    checkTerminationKeepsNames(m, p->term, fun);
    return DPregel{replaceNamesF(m, p->init), replaceNamesF(m, p->step), p->term,
                   replaceNamesG(m, *p->input, fun), p->ann};
  }
  if (const auto* x = g.tryAs<DGMap>())
    return DGMap{replaceNamesF(m, x->fun), replaceNamesG(m, *x->input, fun), x->ann};
  if (const auto* x = g.tryAs<DGZip>())
    return DGZip{replaceNamesG(m, *x->first, fun), replaceNamesG(m, *x->second, fun), x->ann};
  if (const auto* x = g.tryAs<DGIter>()) {
    checkTerminationKeepsNames(m, x->term, fun);
    return DGIter{replaceNamesF(m, x->first), replaceNamesF(m, x->second), x->term,
                  replaceNamesG(m, *x->input, fun), x->ann};
  }
  const DGVar& v = g.as<DGVar>();
  return DGVar{replaceNamesV(m, v.var), v.ann};
}

// The definition passed in already bears its fresh name, so only its value is rewritten.
DDefGraphVar replaceNamesGV(const NameMap& m, const DDefGraphVar& d, const std::string& fun) {
  return DDefGraphVar{d.name, replaceNamesG(m, d.value, fun), d.ann};
}

// ---- fresh names for copies ----

DVar refreshNames(State& st, const DVar& v) { return DVar{getNewName(st, v.name), v.ann}; }

DFun refreshNames(State& st, const DFun& f) {
  if (const auto* named = f.tryAs<DFunName>()) return DFunName{getNewName(st, named->name), named->ann};
  const DBinOp& op = f.as<DBinOp>();
  return DBinOp{getNewName(st, op.op), op.ann};
}

// Copies only a variable or tuple definition without nested locals; anything else is reported as
// an error. The new names are also put into the body, so a mention of the definition's own name
// there follows the copy.
DSmplDef refreshNames(State& st, const DSmplDef& d) {
  if (const auto* v = d.tryAs<DDefVar>(); v && v->defs.empty()) {
    DVar name = refreshNames(st, v->name);
    const NameMap m{{v->name.name, name.name}};
    return DDefVar{std::move(name), {}, replaceNames(m, v->body), v->ann};
  }
  if (const auto* t = d.tryAs<DDefTuple>(); t && t->defs.empty()) {
    std::vector<DVar> names;
    NameMap m;
    for (const DVar& v : t->names) {
      // Fresh names are made in the order of the old ones, so a position found in the original
      // entry picks the matching name in the copy through nameAt.
      names.push_back(refreshNames(st, v));
      m.emplace_back(v.name, names.back().name);
    }
    return DDefTuple{std::move(names), {}, replaceNames(m, t->body), t->ann};
  }
  throw UserError("something wrong in refreshNames : x = " + show(d));
}

// The locals keep their names, since they are visible only inside the definition; instLocals gives
// them a scope of their own when the copy is walked.
DDefVertComp refreshNames(State& st, const DDefVertComp& d) {
  return DDefVertComp{refreshNames(st, d.name), d.defs, d.body, d.ann};
}

DDefVertInit refreshNames(State& st, const DDefVertInit& d) {
  return DDefVertInit{refreshNames(st, d.name), d.defs, d.body, d.ann};
}

DDefGraphVar refreshNames(State& st, const DDefGraphVar& d) {
  return DDefGraphVar{refreshNames(st, d.name), d.value, d.ann};
}

DDefGraphFun refreshNames(State& st, const DDefGraphFun& d) {
  DFun name = refreshNames(st, d.name);
  DVar param = refreshNames(st, d.param);
  NameMap m{{getName(d.name), getName(name)}, {d.param.name, param.name}};
  // Fresh names for all graph variables are gathered before any value is rewritten. With g1 and g2
  // declared in that order, a mention of g2 in the value of g1 is thus renamed too.
  std::vector<DDefGraphVar> renamed;
  for (const DDefGraphVar& v : d.gvars) {
    renamed.push_back(refreshNames(st, v));
    m.emplace_back(v.name.name, renamed.back().name.name);
  }
  const std::string fun = getName(d.name);
  std::vector<DDefGraphVar> gvars;
  for (const DDefGraphVar& v : renamed) gvars.push_back(replaceNamesGV(m, v, fun));
  return DDefGraphFun{std::move(name), std::move(param), std::move(gvars),
                      replaceNamesG(m, d.result, fun), d.ann};
}

DGroundDef refreshNames(State& st, const DGroundDef& g) {
  // The overload for the wrapped definition is picked by its type, and the wrapper with its
  // annotation is kept.
  return std::visit([&](const auto& w) -> DGroundDef {
    auto out = w;
    out.def = refreshNames(st, w.def);
    return out;
  }, g.v);
}

// The definition with its type at the position unified with the reference's type and the
// solution applied to every annotation in it; or the solver's failure text.
[[gnu::noinline]] std::variant<DGroundDef, std::string> unifyUpdate(const DGroundDef& def, int pos,
                                                                  const DTypeTerm& type) {
  // Only the component at the position takes part. For a definition of type (a, b) and a reference
  // to position 0 at type T, the solution is a = T, and b is left as it was.
  const UnifyResult solved = unifyP({{typeAt(pos, getType(def)), type}});
  if (!solved.ok()) return *solved.failure;
  // The substitution has to reach the body as well: the references in it are instantiated later by
  // their annotated types, and those must already be the ones this copy needs.
  return mapData(applyToTypes(solved.subst), def);
}

// ---- the traversal ----

DExpr instExpr(State& st, const DExpr& e);
DGraphExpr instGraph(State& st, const DGraphExpr& g);
DGroundDef instGround(State& st, const DGroundDef& g);

std::string nameAt(const DGroundDef& def, int pos) {
  // A single-name definition has position -1, which stands for its first name here; a position
  // past the names throws.
  return getNames(def).at(static_cast<size_t>(pos < 0 ? 0 : pos));
}

// The paths below recurse once per definition in a chain, so each keeps its frame to what it
// needs: the other paths and the error messages are functions of their own.
[[noreturn, gnu::noinline, gnu::cold]] void unifyFailed(const std::string& failure, const char* what,
                                                      const DGroundDef& copy, const DTypeTerm& U,
                                                      const std::string& name, const Ann& a,
                                                      const std::string& more) {
  throw UserError(failure + "\n" + what + " " + show(copy) + " and " + show(U) + "\nv=" +
                  showText(name) + "\na=" + show(a) + more);
}

// A copy of the definition with fresh names, unified with the type of the reference, made
// into an instance of its own; returns the name at `pos` of it, or a graph function's name.
[[gnu::noinline]] std::string freshInstance(State& st, const std::string& name, const Ann& a,
                                            const DGroundDef& def, bool graphFun, int pos,
                                            const Instances& before) {
  const DTypeTerm& U = getType(a);
  // The copy is made before unifying so that the stored definition stays general and can serve
  // references at other types.
  const DGroundDef copy = refreshNames(st, def);
  auto updated = unifyUpdate(copy, pos, U);
  if (const auto* failure = std::get_if<std::string>(&updated)) {
    if (graphFun) unifyFailed(*failure, "error during unifying", copy, U, name, a, "");
    unifyFailed(*failure, "error during unifying2", copy, U, name, a,
                "\nins=" + show(before) + "\npos=" + std::to_string(pos));
  }
  // Walking the copy creates the instances it depends on before it is recorded itself. Its own
  // fresh names have no entry in scope, so mentions that refreshNames has renamed pass through
  // unchanged.
  DGroundDef inst = instGround(st, std::get<DGroundDef>(updated));
  std::string instName = graphFun ? getName(inst) : nameAt(inst, pos);
  // The instance is filed under the name referred to, not under its fresh name, so later
  // references to the original find it.
  addNewBind(st, name, std::move(inst));
  return instName;
}

// The definition itself, instantiated at its own type.
[[gnu::noinline]] void ownInstance(State& st, const std::string& name, const DGroundDef& def) {
  // A copy is needed because def refers into the scope stack, which can reallocate when instGround
  // opens a scope.
  const DGroundDef own = def;
  addNewBind(st, name, instGround(st, own));
}

// The name that a reference to `name` annotated with `a` takes.
std::string instantiation(State& st, const std::string& name, const Ann& a) {
  checkStackDepth();
  const auto found = lookupBind(st, name);
  // A name without an entry is left as it is. This is how a graph function's parameter passes
  // through, as instGraphFun enters only the graph variables.
  if (!found) return name;
  const auto [index, pos] = *found;
  // Read in place: the entry moves only once instGround opens scopes of its own, and every
  // path below that calls it reads the entry no more after that.
  const DGroundDef& def = st.bds[index].def;
  const Instances& before = st.bds[index].instances;
  // Graph functions get a new copy at every reference and never share an instance, even at equal
  // types.
  if (def.is<DGDefGF>()) return freshInstance(st, name, a, def, true, -1, before);
  const DTypeTerm& U = getType(a);
  // Suppose x has type T. A reference at T makes an instance still called x; one at U makes a copy
  // with a fresh name; a second one at U stops here and takes that copy's name.
  if (const DGroundDef* inst = lookupAt(pos, U, before)) return nameAt(*inst, pos);
  // This comes after the search, so a later reference at the definition's own type finds the
  // instance already made.
  if (typeAt(pos, getType(def)) == U) {
    ownInstance(st, name, def);
    return name;
  }
  return freshInstance(st, name, a, def, false, pos, before);
}

DVar instVar(State& st, const DVar& v) { return DVar{instantiation(st, v.name, v.ann), v.ann}; }

DFun instFun(State& st, const DFun& f) {
  if (const auto* named = f.tryAs<DFunName>())
    return DFunName{instantiation(st, named->name, named->ann), named->ann};
  // Operators are looked up by their text like other names; one without an entry in scope comes
  // back unchanged.
  const DBinOp& op = f.as<DBinOp>();
  return DBinOp{instantiation(st, op.op, op.ann), op.ann};
}

// The walk over expressions returns nothing for an expression that comes out as it went in
// (no reference in it takes another name), so that unchanged subtrees are shared, not rebuilt.
std::optional<DExpr> instChanged(State& st, const DExpr& e);

std::optional<List<DExpr>> instAllChanged(State& st, const List<DExpr>& es) {
  std::optional<std::vector<DExpr>> out =
      changedElements(es, [&](const DExpr& e) { return instChanged(st, e); });
  if (!out) return std::nullopt;
  return List<DExpr>(std::move(*out));
}

const std::string& funName(const DFun& f) {
  if (const auto* named = f.tryAs<DFunName>()) return named->name;
  return f.as<DBinOp>().op;
}

std::optional<DFun> instFunChanged(State& st, const DFun& f) {
  DFun out = instFun(st, f);
  // Comparing names is enough, because instFun leaves the annotation and the kind of function as
  // they were.
  if (funName(out) == funName(f)) return std::nullopt;
  return out;
}

[[gnu::noinline]] std::optional<DExpr> instIf(State& st, const DIf& x) {
  // All three parts are walked before any result is tested, since each walk may also add instances
  // to the state. A short cut after the first change would lose those of the other parts.
  std::optional<DExpr> c = instChanged(st, *x.cond);
  std::optional<DExpr> t = instChanged(st, *x.thenE);
  std::optional<DExpr> f = instChanged(st, *x.elseE);
  if (!c && !t && !f) return std::nullopt;
  return DIf{changedOr(x.cond, std::move(c)), changedOr(x.thenE, std::move(t)),
             changedOr(x.elseE, std::move(f)), x.ann};
}

[[gnu::noinline]] std::optional<DExpr> instTuple(State& st, const DTuple& x) {
  std::optional<List<DExpr>> items = instAllChanged(st, x.items);
  if (!items) return std::nullopt;
  return DTuple{std::move(*items), x.ann};
}

[[gnu::noinline]] std::optional<DExpr> instFunAp(State& st, const DFunAp& x) {
  std::optional<DFun> f = instFunChanged(st, x.fun);
  std::optional<List<DExpr>> args = instAllChanged(st, x.args);
  if (!f && !args) return std::nullopt;
  return DFunAp{f ? std::move(*f) : x.fun, args ? std::move(*args) : x.args, x.ann};
}

[[gnu::noinline]] std::optional<DExpr> instConsAp(State& st, const DConsAp& x) {
  std::optional<List<DExpr>> args = instAllChanged(st, x.args);
  if (!args) return std::nullopt;
  return DConsAp{x.cons, std::move(*args), x.ann};
}

[[gnu::noinline]] std::optional<DExpr> instAggr(State& st, const DAggr& x) {
  // The aggregation operator is passed on without being walked, so a default that contained
  // references would keep their old names; hence the check comes first.
  requireConstantDefault(x.agg);
  std::optional<DExpr> body = instChanged(st, *x.body);
  std::optional<List<DExpr>> conds = instAllChanged(st, x.conds);
  if (!body && !conds) return std::nullopt;
  return DAggr{x.agg, changedOr(x.body, std::move(body)), x.gen, conds ? std::move(*conds) : x.conds,
               x.ann};
}

[[gnu::noinline]] std::optional<DExpr> instVExp(State& st, const DVExp& x) {
  std::string name = instantiation(st, x.var.name, x.var.ann);
  // An equal name does not mean that nothing happened: a reference at the definition's own type
  // may just have created its instance. Only the expression needs no rebuilding.
  if (name == x.var.name) return std::nullopt;
  return DVExp{DVar{std::move(name), x.var.ann}, x.ann};
}

std::optional<DExpr> instChanged(State& st, const DExpr& e) {
  checkStackDepth();
  if (const auto* x = e.tryAs<DIf>()) return instIf(st, *x);
  if (const auto* x = e.tryAs<DTuple>()) return instTuple(st, *x);
  if (const auto* x = e.tryAs<DFunAp>()) return instFunAp(st, *x);
  if (const auto* x = e.tryAs<DConsAp>()) return instConsAp(st, *x);
  if (const auto* x = e.tryAs<DAggr>()) return instAggr(st, *x);
  if (const auto* x = e.tryAs<DVExp>()) return instVExp(st, *x);
  // These forms are leaves of the walk: nothing in them is looked up among the definitions in
  // scope.
  if (e.is<DFieldAcc>() || e.is<DFieldAccE>() || e.is<DCExp>()) return std::nullopt;
  throw InternalError("DCheckTerm is never made from source");
}

DExpr instExpr(State& st, const DExpr& e) {
  std::optional<DExpr> changed = instChanged(st, e);
  return changed ? std::move(*changed) : e;
}

DTermination instTerm(State& st, const DTermination& t) {
  // The count and the predicate are ordinary expressions and can demand instances; the kinds that
  // fall through to the end are returned untouched.
  if (const auto* i = t.tryAs<DTermI>()) return DTermI{instExpr(st, i->count), i->ann};
  if (const auto* u = t.tryAs<DTermU>()) return DTermU{instExpr(st, u->pred), u->ann};
  if (t.is<DTermV2H>()) throw InternalError("DTermV2H is never made from source");
  return t;
}

DGraphExpr instGraph(State& st, const DGraphExpr& g) {
  if (const auto* p = g.tryAs<DPregel>()) {
    // The order of the walk, here functions, termination condition and then input, decides which
    // numbers fresh names get and how instances are ordered. Changing it changes the names in the
    // output.
    DFun init = instFun(st, p->init);
    DFun step = instFun(st, p->step);
    DTermination term = instTerm(st, p->term);
    return DPregel{std::move(init), std::move(step), std::move(term), instGraph(st, *p->input), p->ann};
  }
  if (const auto* x = g.tryAs<DGIter>()) {
    DFun first = instFun(st, x->first);
    DFun second = instFun(st, x->second);
    DTermination term = instTerm(st, x->term);
    return DGIter{std::move(first), std::move(second), std::move(term), instGraph(st, *x->input), x->ann};
  }
  if (const auto* x = g.tryAs<DGMap>()) {
    DFun f = instFun(st, x->fun);
    return DGMap{std::move(f), instGraph(st, *x->input), x->ann};
  }
  if (const auto* x = g.tryAs<DGZip>()) {
    DGraphExpr first = instGraph(st, *x->first);
    return DGZip{std::move(first), instGraph(st, *x->second), x->ann};
  }
  // The innermost input of a graph expression is a graph variable; this reference is what pulls in
  // that variable's definition.
  const DGVar& v = g.as<DGVar>();
  return DGVar{instVar(st, v.var), v.ann};
}

// The body is traversed with the locals in scope; the locals become their instances.
template <class Def>
Def instLocals(State& st, Def d) {
  // The scope must stay open while the body is walked, for that is when the instances arise. A
  // local y used at types T and U leaves as two definitions, and one never used leaves as none.
  addBindsByDefsS(st, d.defs);
  d.body = instExpr(st, d.body);
  d.defs = makeDefs(popBinds(st));
  return d;
}

DSmplDef instSmpl(State& st, const DSmplDef& d) {
  return std::visit([&](const auto& x) -> DSmplDef { return instLocals(st, x); }, d.v);
}

DDefGraphFun instGraphFun(State& st, DDefGraphFun d) {
  // The values of the graph variables are not walked here, but only when the result, or another
  // instance, refers to them.
  addBindsByDefsV(st, d.gvars);
  d.result = instGraph(st, d.result);
  d.gvars = makeDefsGV(popBinds(st));
  return d;
}

[[gnu::noinline]] DGroundDef instVC(State& st, const DGDefVC& x) {
  return DGDefVC{instLocals(st, x.def), x.ann};
}
[[gnu::noinline]] DGroundDef instVI(State& st, const DGDefVI& x) {
  return DGDefVI{instLocals(st, x.def), x.ann};
}
[[gnu::noinline]] DGroundDef instGroundSmpl(State& st, const DGDefSmpl& x) {
  return DGDefSmpl{instSmpl(st, x.def), x.ann};
}
[[gnu::noinline]] DGroundDef instGV(State& st, const DGDefGV& x) {
  // A graph variable has no locals, so no scope is opened and only its value is walked.
  return DGDefGV{DDefGraphVar{x.def.name, instGraph(st, x.def.value), x.def.ann}, x.ann};
}
[[gnu::noinline]] DGroundDef instGF(State& st, const DGDefGF& gf) {
  return DGDefGF{instGraphFun(st, gf.def), gf.ann};
}

DGroundDef instGround(State& st, const DGroundDef& g) {
  if (const auto* x = g.tryAs<DGDefVC>()) return instVC(st, *x);
  if (const auto* x = g.tryAs<DGDefVI>()) return instVI(st, *x);
  if (const auto* x = g.tryAs<DGDefSmpl>()) return instGroundSmpl(st, *x);
  if (const auto* x = g.tryAs<DGDefGV>()) return instGV(st, *x);
  return instGF(st, g.as<DGDefGF>());
}

std::pair<DProg, int64_t> instantiateProgram(const DProg& prog, int64_t counter) {
  State st;
  st.i = counter;
  // All top-level definitions share one scope, so they can refer to each other whatever their
  // order.
  addBindsByDefs(st, prog.defs);
  // The result expression is the root of all demand and has to be walked before the scope is
  // closed, as the entries hold no instances until then.
  DGraphExpr result = instGraph(st, prog.result);
  std::vector<DGroundDef> defs;
  // Output follows the declaration order of the originals; instances of the same definition stand
  // together, the most recently made first.
  for (Entry& e : popBinds(st))
    for (auto& [t, inst] : e.instances) defs.push_back(std::move(inst));
  // The counter is returned as advanced by every copy, so names made from it later do not repeat
  // those numbers.
  return {DProg{prog.name, std::move(defs), std::move(result), prog.ann}, st.i};
}

}  // namespace

}  // namespace lumbra
