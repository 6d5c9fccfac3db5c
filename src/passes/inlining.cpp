#include "passes/inlining.h"
#include "ast/stack_guard.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ast/access.h"
#include "ast/error.h"
#include "passes/checker_services.h"
#include "passes/pass_util.h"

namespace lumbra {

namespace {
std::pair<DProg, int64_t> inlineProgram(const DProg& prog, int64_t counter);
}  // namespace

std::pair<DProgramSpec, int64_t> runInlining(const DProgramSpec& program, int64_t counter) {
  auto [prog, next] = inlineProgram(program.prog, counter);
  DProgramSpec out = program;
  out.prog = std::move(prog);
  return {std::move(out), next};
}

namespace {

using Names = std::vector<std::string>;

// Inlining copies a function's body at every call, so calls that each call the previous
// function twice double the program per level. Past this many expression nodes copied into
// one program the run ends with an error instead of running for hours.
constexpr int64_t kMaxInlinedNodes = 1000000;

// A visible function with the number of expression nodes one copy of it adds.
struct VisibleFun {
  std::string name;
  DDefFun def;
  int64_t size = 0;
};

// The traversal state. The first four fields drive the rewrite; the next three only serve
// the checks that refuse programs whose inlined form would refer to a name nothing binds.
struct State {
  std::vector<VisibleFun> bds;              // visible functions, most recent last
  std::vector<size_t> ks;                   // entries per registration
  int64_t i = 0;                            // fresh-name counter
  std::vector<std::vector<DSmplDef>> vbds;  // pending local definitions
  Names where;        // the enclosing definitions, outermost first, for messages
  Names aggBound;     // names bound by the aggregations around the current expression
  Names groundFuns;   // the program's ground-level function names
  int64_t copied = 0;  // expression nodes copied so far, against kMaxInlinedNodes
};

int64_t exprSize(const DExpr& e);

int64_t exprsSize(const std::vector<DExpr>& es) {
  int64_t n = 0;
  for (const DExpr& x : es) n += exprSize(x);
  return n;
}

int64_t exprSize(const DExpr& e) {
  checkStackDepth();
  if (const auto* x = e.tryAs<DIf>())
    return 1 + exprSize(*x->cond) + exprSize(*x->thenE) + exprSize(*x->elseE);
  if (const auto* x = e.tryAs<DTuple>()) return 1 + exprsSize(x->items);
  if (const auto* x = e.tryAs<DFunAp>()) return 1 + exprsSize(x->args);
  if (const auto* x = e.tryAs<DConsAp>()) return 1 + exprsSize(x->args);
  if (const auto* x = e.tryAs<DAggr>()) return 1 + exprSize(*x->body) + exprsSize(x->conds);
  return 1;
}

// The nodes one copy of a processed function adds: its flattened locals and its body.
int64_t copySize(const DDefFun& f) {
  int64_t n = 1 + exprSize(f.body);
  for (const DSmplDef& d : f.defs) {
    if (const auto* v = d.tryAs<DDefVar>()) n += 1 + exprSize(v->body);
    if (const auto* t = d.tryAs<DDefTuple>()) n += 1 + exprSize(t->body);
  }
  return n;
}

// ---- state operations ----

void addBind(State& st, VisibleFun fun) {
  st.bds.push_back(std::move(fun));
  st.ks.push_back(1);
}

void popBinds(State& st) {
  if (st.ks.empty()) throw InternalError("inlining: no registration to undo");
  const size_t k = st.ks.back();
  st.ks.pop_back();
  st.bds.erase(st.bds.end() - static_cast<std::ptrdiff_t>(k), st.bds.end());
}

void addFunDefBind(State& st, const DSmplDef& d) {
  if (const auto* f = d.tryAs<DDefFun>()) addBind(st, VisibleFun{getName(f->name), *f, copySize(*f)});
}
void popFunDefBind(State& st, const DSmplDef& d) {
  if (d.is<DDefFun>()) popBinds(st);
}
void addFunDefBindG(State& st, const DGroundDef& g) {
  if (const auto* s = g.tryAs<DGDefSmpl>()) addFunDefBind(st, s->def);
}
void popFunDefBindG(State& st, const DGroundDef& g) {
  if (const auto* s = g.tryAs<DGDefSmpl>()) popFunDefBind(st, s->def);
}

void saveVarBinds(State& st) { st.vbds.emplace_back(); }

std::vector<DSmplDef> getVarBinds(State& st) {
  if (st.vbds.empty()) throw InternalError("inlining: no pending definition list");
  std::vector<DSmplDef> top = std::move(st.vbds.back());
  st.vbds.pop_back();
  return top;
}

void addVarBinds(State& st, const std::vector<DSmplDef>& ds) {
  if (st.vbds.empty()) throw InternalError("inlining: no pending definition list");
  st.vbds.back().insert(st.vbds.back().end(), ds.begin(), ds.end());
}

std::string getNewName(State& st, const std::string& x) {
  auto [name, next] = genNewName(st.i, getBaseName(x));
  st.i = next;
  return name;
}

// The most recently registered function of that name.
const VisibleFun* lookupFun(const State& st, const std::string& name) {
  for (size_t k = st.bds.size(); k-- > 0;)
    if (st.bds[k].name == name) return &st.bds[k];
  return nullptr;
}

// ---- where a name is used, for messages ----

struct Where {
  State& st;
  Where(State& s, std::string what) : st(s) { st.where.push_back(std::move(what)); }
  ~Where() { st.where.pop_back(); }
  Where(const Where&) = delete;
  Where& operator=(const Where&) = delete;
};

std::string describeWhere(const State& st) {
  std::string out;
  for (size_t k = st.where.size(); k-- > 0;) {
    if (!out.empty()) out += " in ";
    out += st.where[k];
  }
  return out.empty() ? "the program" : out;
}

std::string describeDef(const DSmplDef& d) {
  if (const auto* f = d.tryAs<DDefFun>()) return "function " + getName(f->name);
  if (const auto* v = d.tryAs<DDefVar>()) return "the definition of " + v->name.name;
  std::string names;
  for (const DVar& v : d.as<DDefTuple>().names) names += (names.empty() ? "" : ", ") + v.name;
  return "the definition of (" + names + ")";
}

// ---- places that are never inlined into ----

// Graph expressions and their termination conditions keep their calls; a user function named
// there would be gone once the function definitions are dropped.
void checkFunName(const State& st, const DFun& f, const std::string& where) {
  const auto* named = f.tryAs<DFunName>();
  if (named && containsName(st.groundFuns, named->name))
    throw UserError("user function " + named->name + " is used as a vertex or graph function in " +
                    where + "; only calls of user functions can be inlined");
}

void checkTermination(const State& st, const DTermination& t, const std::string& where) {
  const DExpr* e = nullptr;
  std::string place;
  if (const auto* i = t.tryAs<DTermI>()) {
    e = &i->count;
    place = "the \"Iter\" count";
  } else if (const auto* u = t.tryAs<DTermU>()) {
    e = &u->pred;
    place = "the \"Until\" or \"While\" condition";
  }
  if (!e) return;
  if (auto f = firstFreeMention(*e, st.groundFuns))
    throw UserError("user function " + *f + " is used in " + place + " of a graph expression in " +
                    where + "; user functions cannot be inlined into termination conditions");
}

void checkGraphExpr(const State& st, const DGraphExpr& g, const std::string& where) {
  if (const auto* p = g.tryAs<DPregel>()) {
    checkFunName(st, p->init, where);
    checkFunName(st, p->step, where);
    checkTermination(st, p->term, where);
    checkGraphExpr(st, *p->input, where);
  } else if (const auto* m = g.tryAs<DGMap>()) {
    checkFunName(st, m->fun, where);
    checkGraphExpr(st, *m->input, where);
  } else if (const auto* z = g.tryAs<DGZip>()) {
    checkGraphExpr(st, *z->first, where);
    checkGraphExpr(st, *z->second, where);
  } else if (const auto* it = g.tryAs<DGIter>()) {
    checkFunName(st, it->first, where);
    checkFunName(st, it->second, where);
    checkTermination(st, it->term, where);
    checkGraphExpr(st, *it->input, where);
  }
}

// ---- renaming of a copied body ----

// Old local names to new ones, and parameters to their new variables. A copied body has as
// many locals as the function it copies, which grows with every level of inlining, so both
// are looked up by hashing. The first entry of a name wins, as a scan in order would find.
using LocalMap = std::unordered_map<std::string, std::string>;
using ParamMap = std::unordered_map<std::string, DExpr>;

template <class V>
const V* find(const std::unordered_map<std::string, V>& m, const std::string& key) {
  const auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

// The function being copied and the place of the call, for messages.
struct CallSite {
  std::string fun;
  std::string where;
};

std::string roleOf(const LocalMap& m1, const std::string& name) {
  return find(m1, name) ? "local " : "parameter ";
}

DExpr replaceNames(const CallSite& site, const LocalMap& m1, const ParamMap& m2, const DExpr& e);

std::vector<DExpr> replaceAll(const CallSite& site, const LocalMap& m1, const ParamMap& m2,
                              const std::vector<DExpr>& es) {
  std::vector<DExpr> out;
  for (const DExpr& x : es) out.push_back(replaceNames(site, m1, m2, x));
  return out;
}

DExpr replaceNames(const CallSite& site, const LocalMap& m1, const ParamMap& m2, const DExpr& e) {
  checkStackDepth();
  if (const auto* x = e.tryAs<DVExp>()) {
    if (const std::string* n = find(m1, x->var.name))
      return DVExp{DVar{*n, x->var.ann}, x->ann};
    if (const DExpr* p = find(m2, x->var.name)) return *p;
    return e;
  }
  if (const auto* x = e.tryAs<DIf>())
    return DIf{replaceNames(site, m1, m2, *x->cond), replaceNames(site, m1, m2, *x->thenE),
               replaceNames(site, m1, m2, *x->elseE), x->ann};
  if (const auto* x = e.tryAs<DTuple>()) return DTuple{replaceAll(site, m1, m2, x->items), x->ann};
  if (const auto* x = e.tryAs<DFunAp>()) {
    // A called name is never renamed, so a call of a parameter or local would be left behind
    // naming a variable that no longer exists.
    if (const auto* f = x->fun.tryAs<DFunName>(); f && (find(m1, f->name) || find(m2, f->name)))
      throw UserError("user function " + site.fun + " calls its " + roleOf(m1, f->name) + f->name +
                      " (call of " + site.fun + " in " + site.where +
                      "); calls of function-valued parameters and locals cannot be inlined");
    return DFunAp{x->fun, replaceAll(site, m1, m2, x->args), x->ann};
  }
  if (const auto* x = e.tryAs<DConsAp>()) return DConsAp{x->cons, replaceAll(site, m1, m2, x->args), x->ann};
  if (const auto* x = e.tryAs<DAggr>())
    return DAggr{x->agg, replaceNames(site, m1, m2, *x->body), x->gen,
                 replaceAll(site, m1, m2, x->conds), x->ann};
  if (const auto* x = e.tryAs<DFieldAcc>()) {
    // The vertex of a table access is not renamed either.
    const std::string& v = std::visit([](const auto& t) -> const std::string& { return t.v.name; },
                                      x->table.v);
    if (find(m1, v) || find(m2, v))
      throw UserError("user function " + site.fun + " uses its " + roleOf(m1, v) + v +
                      " as the vertex of a table access (call of " + site.fun + " in " + site.where +
                      "); a table access in a user function must name a vertex variable itself");
    return e;
  }
  if (e.is<DFieldAccE>() || e.is<DCExp>()) return e;
  throw InternalError("DCheckTerm is never made from source");
}

DSmplDef replaceNamesD(const CallSite& site, const LocalMap& m1, const ParamMap& m2,
                       const DSmplDef& d) {
  if (const auto* v = d.tryAs<DDefVar>(); v && v->defs.empty())
    return DDefVar{v->name, {}, replaceNames(site, m1, m2, v->body), v->ann};
  if (const auto* t = d.tryAs<DDefTuple>(); t && t->defs.empty())
    return DDefTuple{t->names, {}, replaceNames(site, m1, m2, t->body), t->ann};
  throw InternalError("inlining: a copied local is a function or has locals of its own");
}

// ---- fresh names for copies ----

DVar refreshNameV(State& st, const DVar& v) { return DVar{getNewName(st, v.name), v.ann}; }

DVar refreshNameV2(State& st, const Ann& ann, const DVar& v) {
  return DVar{getNewName(st, v.name), ann};
}

DSmplDef refreshName(State& st, const DSmplDef& d) {
  if (const auto* v = d.tryAs<DDefVar>(); v && v->defs.empty())
    return DDefVar{refreshNameV(st, v->name), {}, v->body, v->ann};
  if (const auto* t = d.tryAs<DDefTuple>(); t && t->defs.empty()) {
    std::vector<DVar> names;
    for (const DVar& v : t->names) names.push_back(refreshNameV(st, v));
    return DDefTuple{std::move(names), {}, t->body, t->ann};
  }
  throw InternalError("inlining: a function local is a function or has locals of its own");
}

// ---- the traversal ----

DExpr inlineExpr(State& st, const DExpr& e);
DSmplDef inlineSmpl(State& st, const DSmplDef& d);

// The definitions made for parameters are placed outside the aggregation the call stands in,
// where the aggregation's own variables are not bound.
void checkArgumentsOutsideAggregation(const State& st, const std::string& fun,
                                      const std::vector<DExpr>& args) {
  if (st.aggBound.empty()) return;
  for (const DExpr& a : args)
    if (auto n = firstFreeMention(a, st.aggBound))
      throw UserError("the call of user function " + fun + " inside an aggregation in " +
                      describeWhere(st) + " has an argument that mentions the aggregation's variable " +
                      *n + "; such a call cannot be inlined");
}

// The expression that replaces the call of f on args (already processed) annotated with a.
DExpr instantiation(State& st, const DFun& f, std::vector<DExpr> args, const Ann& a) {
  checkStackDepth();
  const auto* named = f.tryAs<DFunName>();
  const VisibleFun* found = named ? lookupFun(st, named->name) : nullptr;
  if (!found) return DFunAp{f, std::move(args), a};
  const DDefFun& fun = found->def;  // the visible functions stay as they are while it is copied
  const CallSite site{named->name, describeWhere(st)};
  st.copied += found->size;
  if (st.copied > kMaxInlinedNodes)
    throw UserError("inlining the call of user function " + site.fun + " in " + site.where +
                    " makes the program larger than " + std::to_string(kMaxInlinedNodes) +
                    " expression nodes; the inlined program is too large to compile");
  if (args.size() != fun.params.size())
    throw UserError("user function " + site.fun + " has " + std::to_string(fun.params.size()) +
                    " parameter(s) but is called with " + std::to_string(args.size()) +
                    " argument(s) in " + site.where + "; only calls with all arguments can be inlined");
  checkArgumentsOutsideAggregation(st, site.fun, args);

  std::vector<DSmplDef> renamed;
  for (const DSmplDef& l : fun.defs) renamed.push_back(refreshName(st, l));
  std::vector<DVar> params;
  for (size_t k = 0; k < fun.params.size(); ++k)
    params.push_back(refreshNameV2(st, getData(args[k]), fun.params[k]));

  std::vector<DTypeTerm> callTypes;
  for (const DExpr& x : args) callTypes.push_back(getType(x));
  callTypes.push_back(getType(a));
  const Subst s = unify({{getType(fun.name), typeFunction(callTypes)}});
  const std::vector<DSmplDef> typed = mmapData(applyToTypes(s), renamed);

  LocalMap m1;
  Names oldNames, newNames;
  for (const DSmplDef& l : fun.defs)
    for (std::string& n : getNames(l)) oldNames.push_back(std::move(n));
  for (const DSmplDef& l : typed)
    for (std::string& n : getNames(l)) newNames.push_back(std::move(n));
  for (size_t k = 0; k < oldNames.size() && k < newNames.size(); ++k)
    m1.emplace(oldNames[k], newNames[k]);
  ParamMap m2;
  for (size_t k = 0; k < params.size(); ++k)
    m2.emplace(fun.params[k].name, DExpr(DVExp{params[k], params[k].ann}));

  std::vector<DSmplDef> lifted;
  for (size_t k = 0; k < params.size(); ++k)
    lifted.push_back(DDefVar{params[k], {}, args[k], params[k].ann});
  for (const DSmplDef& l : typed) lifted.push_back(replaceNamesD(site, m1, m2, l));
  addVarBinds(st, lifted);

  return mapData(applyToTypes(s), replaceNames(site, m1, m2, fun.body));
}

// The walk over expressions returns nothing for an expression that comes out as it went in
// (no call in it is inlined), so that unchanged subtrees are shared, not rebuilt.
std::optional<DExpr> inlineChanged(State& st, const DExpr& e);

std::optional<std::vector<DExpr>> inlineAllChanged(State& st, const List<DExpr>& es) {
  return changedElements(es, [&](const DExpr& e) { return inlineChanged(st, e); });
}

std::optional<DExpr> inlineChanged(State& st, const DExpr& e) {
  checkStackDepth();
  if (const auto* x = e.tryAs<DIf>()) {
    std::optional<DExpr> c = inlineChanged(st, *x->cond);
    std::optional<DExpr> t = inlineChanged(st, *x->thenE);
    std::optional<DExpr> f = inlineChanged(st, *x->elseE);
    if (!c && !t && !f) return std::nullopt;
    return DIf{changedOr(x->cond, std::move(c)), changedOr(x->thenE, std::move(t)),
               changedOr(x->elseE, std::move(f)), x->ann};
  }
  if (const auto* x = e.tryAs<DTuple>()) {
    std::optional<std::vector<DExpr>> items = inlineAllChanged(st, x->items);
    if (!items) return std::nullopt;
    return DTuple{std::move(*items), x->ann};
  }
  if (const auto* x = e.tryAs<DConsAp>()) {
    std::optional<std::vector<DExpr>> args = inlineAllChanged(st, x->args);
    if (!args) return std::nullopt;
    return DConsAp{x->cons, std::move(*args), x->ann};
  }
  if (const auto* x = e.tryAs<DFunAp>()) {
    std::optional<std::vector<DExpr>> args = inlineAllChanged(st, x->args);
    const auto* named = x->fun.tryAs<DFunName>();
    if (!args && !(named && lookupFun(st, named->name))) return std::nullopt;
    return instantiation(st, x->fun, args ? std::move(*args) : x->args.vec(), x->ann);
  }
  if (const auto* x = e.tryAs<DAggr>()) {
    requireConstantDefault(x->agg);
    const size_t mark = st.aggBound.size();
    for (std::string& n : getNames(x->gen)) st.aggBound.push_back(std::move(n));
    std::optional<DExpr> body = inlineChanged(st, *x->body);
    std::optional<std::vector<DExpr>> conds = inlineAllChanged(st, x->conds);
    st.aggBound.resize(mark);
    if (!body && !conds) return std::nullopt;
    return DAggr{x->agg, changedOr(x->body, std::move(body)), x->gen,
                 conds ? List<DExpr>(std::move(*conds)) : x->conds, x->ann};
  }
  if (const auto* x = e.tryAs<DVExp>()) {
    // Only calls are replaced; a function used as a value would outlive its definition.
    if (lookupFun(st, x->var.name))
      throw UserError("user function " + x->var.name + " is used as a value in " + describeWhere(st) +
                      "; only calls of user functions can be inlined");
    return std::nullopt;
  }
  if (e.is<DFieldAcc>() || e.is<DFieldAccE>() || e.is<DCExp>()) return std::nullopt;
  throw InternalError("DCheckTerm is never made from source");
}

DExpr inlineExpr(State& st, const DExpr& e) {
  std::optional<DExpr> changed = inlineChanged(st, e);
  return changed ? std::move(*changed) : e;
}

// Processes the local definitions and the body; the non-function definitions, and everything
// lifted from them, go to the current pending list. Returns the processed body.
DExpr inliningLet(State& st, const std::vector<DSmplDef>& defs, const DExpr& body) {
  std::vector<DSmplDef> processed;
  for (const DSmplDef& d : defs) {
    DSmplDef p = inlineSmpl(st, d);
    addFunDefBind(st, p);
    processed.push_back(std::move(p));
  }
  std::vector<DSmplDef> kept;
  for (const DSmplDef& p : processed)
    if (!p.is<DDefFun>()) kept.push_back(p);
  addVarBinds(st, kept);
  DExpr out = inlineExpr(st, body);
  for (const DSmplDef& d : defs) popFunDefBind(st, d);
  return out;
}

DSmplDef inlineSmpl(State& st, const DSmplDef& d) {
  const Where here(st, describeDef(d));
  if (const auto* f = d.tryAs<DDefFun>()) {
    saveVarBinds(st);
    DExpr body = inliningLet(st, f->defs, f->body);
    return DDefFun{f->name, f->params, getVarBinds(st), std::move(body), f->ann};
  }
  if (const auto* v = d.tryAs<DDefVar>())
    return DDefVar{v->name, {}, inliningLet(st, v->defs, v->body), v->ann};
  const DDefTuple& t = d.as<DDefTuple>();
  return DDefTuple{t.names, {}, inliningLet(st, t.defs, t.body), t.ann};
}

// Vertex computations and initialisations own their flattened local list.
template <class VertexDef>
VertexDef inlineVertexDef(State& st, const VertexDef& d, const std::string& kind) {
  const Where here(st, kind + " " + getName(d.name));
  saveVarBinds(st);
  DExpr body = inliningLet(st, d.defs, d.body);
  return VertexDef{d.name, getVarBinds(st), std::move(body), d.ann};
}

DGroundDef inlineGround(State& st, const DGroundDef& g) {
  if (const auto* x = g.tryAs<DGDefVC>())
    return DGDefVC{inlineVertexDef(st, x->def, "vertex computation"), x->ann};
  if (const auto* x = g.tryAs<DGDefVI>())
    return DGDefVI{inlineVertexDef(st, x->def, "vertex initialisation"), x->ann};
  if (const auto* x = g.tryAs<DGDefSmpl>()) return DGDefSmpl{inlineSmpl(st, x->def), x->ann};
  if (const auto* x = g.tryAs<DGDefGV>()) {
    checkGraphExpr(st, x->def.value, "graph variable " + x->def.name.name);
    return g;
  }
  const DDefGraphFun& gf = g.as<DGDefGF>().def;
  const std::string where = "graph function " + getName(gf.name);
  for (const DDefGraphVar& v : gf.gvars) checkGraphExpr(st, v.value, where);
  checkGraphExpr(st, gf.result, where);
  return g;
}

// Returns the kept non-simple ground definitions; the simple ones go to the pending list.
std::pair<std::vector<DGroundDef>, DGraphExpr> inliningLetG(State& st,
                                                            const std::vector<DGroundDef>& gdefs,
                                                            const DGraphExpr& body,
                                                            const std::string& progName) {
  std::vector<DGroundDef> processed;
  for (const DGroundDef& g : gdefs) {
    DGroundDef p = inlineGround(st, g);
    addFunDefBindG(st, p);
    processed.push_back(std::move(p));
  }
  checkGraphExpr(st, body, "the result of program " + progName);
  for (const DGroundDef& g : gdefs) popFunDefBindG(st, g);
  std::vector<DGroundDef> kept;
  for (const DGroundDef& p : processed) {
    const auto* s = p.tryAs<DGDefSmpl>();
    if (!s) {
      kept.push_back(p);
    } else if (!s->def.is<DDefFun>()) {
      addVarBinds(st, {s->def});
    }
  }
  return {std::move(kept), body};
}

DProg inlineProg(State& st, const DProg& prog) {
  for (const DGroundDef& g : prog.defs)
    if (const auto* s = g.tryAs<DGDefSmpl>(); s && s->def.is<DDefFun>())
      st.groundFuns.push_back(getName(s->def));
  auto [kept, body] = inliningLetG(st, prog.defs, prog.result, getName(prog.name));
  for (const DSmplDef& d : getVarBinds(st)) kept.push_back(DGDefSmpl{d, getData(d)});
  return DProg{prog.name, std::move(kept), std::move(body), prog.ann};
}

std::pair<DProg, int64_t> inlineProgram(const DProg& prog, int64_t counter) {
  State st;
  st.i = counter;
  st.vbds.emplace_back();  // the program-level list
  DProg out = inlineProg(st, prog);
  return {std::move(out), st.i};
}

}  // namespace

}  // namespace lumbra
