#include "passes/dependency.h"
#include "ast/stack_guard.h"

#include <unordered_set>
#include <algorithm>
#include <utility>

#include "ast/error.h"
#include "passes/dependency_walk.h"

namespace lumbra {

template <class T>
T computeDependency(const T& node) {
  DependencyWalk walk;
  return walk.depAnnotate(node);
}

template DConst computeDependency(const DConst&);
template DConstructor computeDependency(const DConstructor&);
template DVar computeDependency(const DVar&);
template DFun computeDependency(const DFun&);
template DField computeDependency(const DField&);
template DTableExpr computeDependency(const DTableExpr&);
template DEdge computeDependency(const DEdge&);
template DGen computeDependency(const DGen&);
template DAgg computeDependency(const DAgg&);
template DExpr computeDependency(const DExpr&);
template DTermination computeDependency(const DTermination&);
template DSmplDef computeDependency(const DSmplDef&);
template DDefVertInit computeDependency(const DDefVertInit&);
template DDefVertComp computeDependency(const DDefVertComp&);
template DGraphExpr computeDependency(const DGraphExpr&);
template DDefGraphVar computeDependency(const DDefGraphVar&);
template DDefGraphFun computeDependency(const DDefGraphFun&);
template DGroundDef computeDependency(const DGroundDef&);
template DProg computeDependency(const DProg&);
template DProgramSpec computeDependency(const DProgramSpec&);


namespace {

// The list of a node annotated earlier in the walk (or left as it came, like constants).
template <class T>
const DepList& deps(const T& node) {
  const Ann& ann = getData(node);
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return d->depOf;
  throw InternalError("dependency list of a node that carries no DASTData");
}

// Deletes the first occurrence of each name; the lists are duplicate-free, so each name
// disappears entirely.
DepList without(const DepList& list, const DepList& names) {
  std::unordered_set<std::string> pending(names.begin(), names.end());
  DepList out;
  out.reserve(list.size());
  for (const std::string& n : list) {
    const auto it = pending.find(n);
    if (it == pending.end()) {
      out.push_back(n);
    } else {
      pending.erase(it);
    }
  }
  return out;
}

template <class DefSeq, class Def = typename DefSeq::value_type>
DepList boundBy(const DefSeq& defs) {
  DepList out;
  for (const Def& d : defs) {
    const DepList names = getNames(d);
    out.insert(out.end(), names.begin(), names.end());
  }
  return out;
}

template <class TSeq, class T = typename TSeq::value_type>
std::vector<T> annotateAll(DependencyWalk& walk, const TSeq& nodes) {
  std::vector<T> out;
  out.reserve(nodes.size());
  for (const T& n : nodes) out.push_back(walk.depAnnotate(n));
  return out;
}

template <class TSeq, class T = typename TSeq::value_type>
void appendDeps(std::vector<DepList>& parts, const TSeq& nodes) {
  for (const T& n : nodes) parts.push_back(deps(n));
}

DGroundDef liftToGD(const DSmplDef& d) { return DGDefSmpl{d, getData(d)}; }

}  // namespace

// ---- Leaves ----

DVar DependencyWalk::depAnnotate(const DVar& n) { return setDep({n.name}, n); }
DFun DependencyWalk::depAnnotate(const DFun& n) { return setDep(getNames(n), n); }
DConstructor DependencyWalk::depAnnotate(const DConstructor& n) { return setDep({n.name}, n); }
DField DependencyWalk::depAnnotate(const DField& n) { return setDep({n.name}, n); }
DEdge DependencyWalk::depAnnotate(const DEdge& n) { return setDep({"e"}, n); }
DConst DependencyWalk::depAnnotate(const DConst& n) { return n; }

// A table read depends on the vertex and on the table keyword; the vertex itself keeps its
// annotation.
DTableExpr DependencyWalk::depAnnotate(const DTableExpr& n) {
  if (const auto* t = n.tryAs<DPrev>()) return setDep({t->v.name, "prev"}, *t);
  if (const auto* t = n.tryAs<DCurr>()) return setDep({t->v.name, "curr"}, *t);
  const DVal& t = n.as<DVal>();
  return setDep({t.v.name, "val"}, t);
}

// Edge generators range over the current vertex's edges, the others over the graph.
DGen DependencyWalk::depAnnotate(const DGen& n) {
  if (n.is<DGenI>() || n.is<DGenO>()) return setDep({"v"}, n);
  return setDep({"g"}, n);
}

DAgg DependencyWalk::depAnnotate(const DAgg& n) {
  if (n.is<DAggMin>()) return setDep({"minimum"}, n);
  if (n.is<DAggMax>()) return setDep({"maximum"}, n);
  if (n.is<DAggSum>()) return setDep({"sum"}, n);
  if (n.is<DAggProd>()) return setDep({"prod"}, n);
  if (n.is<DAggAnd>()) return setDep({"and"}, n);
  if (n.is<DAggOr>()) return setDep({"or"}, n);
  if (const auto* c = n.tryAs<DAggChoice>()) {
    const DExpr d = depAnnotate(*c->defaultValue);
    DepList list{"random"};
    list.insert(list.end(), deps(d).begin(), deps(d).end());
    return setDep(list, DAggChoice{d, c->ann});
  }
  const DTupledAgg& t = n.as<DTupledAgg>();
  std::vector<DAgg> members = annotateAll(*this, t.aggs);
  std::vector<DepList> parts;
  appendDeps(parts, members);
  return setDep(normalizeDepsX(parts), DTupledAgg{std::move(members), t.ann});
}

// ---- Expressions ----

DExpr DependencyWalk::depAnnotate(const DExpr& n) {
  checkStackDepth();
  if (const auto* x = n.tryAs<DIf>()) {
    const DExpr c = depAnnotate(*x->cond);
    const DExpr t = depAnnotate(*x->thenE);
    const DExpr e = depAnnotate(*x->elseE);
    return setDep(normalizeDepsX({deps(c), deps(t), deps(e)}), DIf{c, t, e, x->ann});
  }
  if (const auto* x = n.tryAs<DTuple>()) {
    std::vector<DExpr> items = annotateAll(*this, x->items);
    std::vector<DepList> parts;
    appendDeps(parts, items);
    return setDep(normalizeDepsX(parts), DTuple{std::move(items), x->ann});
  }
  if (const auto* x = n.tryAs<DFunAp>()) {
    const DFun f = depAnnotate(x->fun);
    std::vector<DExpr> args = annotateAll(*this, x->args);
    std::vector<DepList> parts{deps(f)};
    appendDeps(parts, args);
    return setDep(normalizeDepsX(parts), DFunAp{f, std::move(args), x->ann});
  }
  if (const auto* x = n.tryAs<DConsAp>()) {
    const DConstructor c = depAnnotate(x->cons);
    std::vector<DExpr> args = annotateAll(*this, x->args);
    std::vector<DepList> parts{deps(c)};
    appendDeps(parts, args);
    return setDep(normalizeDepsX(parts), DConsAp{c, std::move(args), x->ann});
  }
  if (const auto* x = n.tryAs<DFieldAcc>()) {
    const DTableExpr t = depAnnotate(x->table);
    std::vector<DField> path = annotateAll(*this, x->path);
    std::vector<DepList> parts{deps(t)};
    appendDeps(parts, path);
    return setDep(normalizeDepsX(parts), DFieldAcc{t, std::move(path), x->ann});
  }
  if (const auto* x = n.tryAs<DFieldAccE>()) {
    const DEdge e = depAnnotate(x->edge);
    std::vector<DField> path = annotateAll(*this, x->path);
    std::vector<DepList> parts{deps(e)};
    appendDeps(parts, path);
    return setDep(normalizeDepsX(parts), DFieldAccE{e, std::move(path), x->ann});
  }
  if (const auto* x = n.tryAs<DAggr>()) return annotateAggr(*x);
  if (n.is<DCheckTerm>()) throw InternalError("DCheckTerm is never made from source");
  if (const auto* x = n.tryAs<DVExp>()) {
    const DVar v = depAnnotate(x->var);
    return setDep(deps(v), DVExp{v, x->ann});
  }
  // A literal keeps its constant untouched and takes over the constant's list.
  const DCExp& c = n.as<DCExp>();
  return setDep(deps(c.c), c);
}

// An aggregation depends on its generator, its aggregator, its body and its conditions, but
// not on the neighbour and edge names that its generator binds.
DAggr DependencyWalk::annotateAggrParts(const DAggr& n) {
  const DAgg a = depAnnotate(n.agg);
  const DGen g = depAnnotate(n.gen);
  const DExpr b = depAnnotate(*n.body);
  std::vector<DExpr> conds = annotateAll(*this, n.conds);
  std::vector<DepList> parts{deps(g), deps(a), deps(b)};
  appendDeps(parts, conds);
  const DepList d = without(normalizeDepsX(parts), getNames(g));
  return setDep(d, DAggr{a, b, g, std::move(conds), n.ann});
}

DExpr DependencyWalk::annotateAggr(const DAggr& n) { return annotateAggrParts(n); }

// ---- Terminations and graph expressions ----

DTermination DependencyWalk::depAnnotate(const DTermination& n) {
  if (n.is<DTermF>()) return n;
  if (const auto* t = n.tryAs<DTermI>()) {
    const DExpr e = terminationCondition(t->count);
    return setDep(deps(e), DTermI{e, t->ann});
  }
  if (const auto* t = n.tryAs<DTermU>()) {
    // The predicate's graph parameter is bound by the termination itself.
    const DExpr e = terminationCondition(t->pred);
    return setDep(without(deps(e), {"g"}), DTermU{e, t->ann});
  }
  throw InternalError("DTermV2H is never made from source");
}

DGraphExpr DependencyWalk::depAnnotate(const DGraphExpr& n) {
  if (const auto* x = n.tryAs<DPregel>()) {
    const DFun f0 = depAnnotate(x->init);
    const DFun ft = depAnnotate(x->step);
    const DTermination t = depAnnotate(x->term);
    const DGraphExpr in = depAnnotate(*x->input);
    return setDep(normalizeDepsX({deps(f0), deps(ft), deps(t), deps(in)}),
                  DPregel{f0, ft, t, in, x->ann});
  }
  if (const auto* x = n.tryAs<DGMap>()) {
    const DFun f = depAnnotate(x->fun);
    const DGraphExpr in = depAnnotate(*x->input);
    return setDep(normalizeDepsX({deps(f), deps(in)}), DGMap{f, in, x->ann});
  }
  if (const auto* x = n.tryAs<DGZip>()) {
    const DGraphExpr g1 = depAnnotate(*x->first);
    const DGraphExpr g2 = depAnnotate(*x->second);
    return setDep(normalizeDepsX({deps(g1), deps(g2)}), DGZip{g1, g2, x->ann});
  }
  if (const auto* x = n.tryAs<DGIter>()) {
    const DFun f1 = depAnnotate(x->first);
    const DFun f2 = depAnnotate(x->second);
    const DTermination t = depAnnotate(x->term);
    const DGraphExpr in = depAnnotate(*x->input);
    return setDep(normalizeDepsX({deps(f1), deps(f2), deps(t), deps(in)}),
                  DGIter{f1, f2, t, in, x->ann});
  }
  const DGVar& x = n.as<DGVar>();
  const DVar v = depAnnotate(x.var);
  return setDep(deps(v), DGVar{v, x.ann});
}

// ---- Definitions ----

DependencyWalk::LetResult DependencyWalk::depAnnotateLet(const std::vector<DSmplDef>& defs,
                                                         const DExpr& body, const DepList& bound,
                                                         bool place) {
  std::vector<DSmplDef> out;
  for (const DSmplDef& d : defs) {
    DSmplDef annotated = depAnnotate(d);
    if (place)
      for (DSmplDef& lifted : popLifted()) out.push_back(std::move(lifted));
    out.push_back(std::move(annotated));
  }
  DExpr b = depAnnotate(body);
  if (place)
    for (DSmplDef& lifted : popLifted()) out.push_back(std::move(lifted));

  std::vector<DepList> parts;
  appendDeps(parts, out);
  parts.push_back(deps(b));
  DepList d = without(without(normalizeDepsX(parts), boundBy(out)), bound);
  return {std::move(out), std::move(b), std::move(d)};
}

DSmplDef DependencyWalk::depAnnotate(const DSmplDef& n) {
  const auto requireFlat = [](const std::vector<DSmplDef>& defs) {
    if (!defs.empty()) throw InternalError("simple definition with local definitions after inlining");
  };
  if (const auto* f = n.tryAs<DDefFun>()) {
    requireFlat(f->defs);
    LetResult r = depAnnotateLet(f->defs, f->body, namesOf(f->params), false);
    return setDep(r.deps, DDefFun{setDep(r.deps, f->name), f->params, std::move(r.defs),
                                  std::move(r.body), f->ann});
  }
  if (const auto* v = n.tryAs<DDefVar>()) {
    requireFlat(v->defs);
    LetResult r = depAnnotateLet(v->defs, v->body, {}, false);
    return setDep(r.deps, DDefVar{setDep(r.deps, v->name), std::move(r.defs), std::move(r.body),
                                  v->ann});
  }
  const DDefTuple& t = n.as<DDefTuple>();
  requireFlat(t.defs);
  LetResult r = depAnnotateLet(t.defs, t.body, namesOf(t.names), false);
  std::vector<DVar> names;
  for (const DVar& v : t.names) names.push_back(setDep(r.deps, v));
  return setDep(r.deps, DDefTuple{std::move(names), std::move(r.defs), std::move(r.body), t.ann});
}

DDefVertInit DependencyWalk::depAnnotate(const DDefVertInit& n) {
  LetResult r = depAnnotateLet(n.defs, n.body, {"v"}, true);
  return setDep(r.deps, DDefVertInit{setDep(r.deps, n.name), std::move(r.defs), std::move(r.body),
                                     n.ann});
}

DDefVertComp DependencyWalk::depAnnotate(const DDefVertComp& n) {
  LetResult r = depAnnotateLet(n.defs, n.body, {"v", "prev", "curr"}, true);
  return setDep(r.deps, DDefVertComp{setDep(r.deps, n.name), std::move(r.defs), std::move(r.body),
                                     n.ann});
}

DDefGraphVar DependencyWalk::depAnnotate(const DDefGraphVar& n) {
  const DGraphExpr e = depAnnotate(n.value);
  const DVar v = setDep(deps(e), n.name);
  return setDep(deps(v), DDefGraphVar{v, e, n.ann});
}

DepList DependencyWalk::graphFunDeps(const DDefGraphFun& annotated) {
  std::vector<DepList> parts{deps(annotated.result)};
  appendDeps(parts, annotated.gvars);
  DepList bound{annotated.param.name};
  const DepList gvarNames = boundBy(annotated.gvars);
  bound.insert(bound.end(), gvarNames.begin(), gvarNames.end());
  return without(normalizeDepsX(parts), bound);
}

DDefGraphFun DependencyWalk::depAnnotate(const DDefGraphFun& n) {
  DDefGraphFun out = n;
  out.gvars = annotateAll(*this, n.gvars);
  out.result = depAnnotate(n.result);
  const DepList d = graphFunDeps(out);
  out.name = setDep(d, n.name);
  return setDep(deps(out.name), out);
}

DGroundDef DependencyWalk::depAnnotate(const DGroundDef& n) {
  return std::visit(
      [&](const auto& g) -> DGroundDef {
        auto out = g;
        out.def = depAnnotate(g.def);
        return setDep(deps(out.def), out);
      },
      n.v);
}

// The ground level: definitions lifted out of a ground definition are placed right before
// it, those of the result graph expression at the end.
DProg DependencyWalk::depAnnotate(const DProg& n) {
  std::vector<DGroundDef> defs;
  for (const DGroundDef& gd : n.defs) {
    DGroundDef annotated = depAnnotate(gd);
    for (const DSmplDef& lifted : popLifted()) defs.push_back(liftToGD(lifted));
    defs.push_back(std::move(annotated));
  }
  DGraphExpr result = depAnnotate(n.result);
  for (const DSmplDef& lifted : popLifted()) defs.push_back(liftToGD(lifted));

  std::vector<DepList> parts;
  appendDeps(parts, defs);
  parts.push_back(deps(result));
  DepList bound = boundBy(defs);
  bound.push_back("g");
  const DepList d = without(normalizeDepsX(parts), bound);
  return setDep(d, DProg{setDep(d, n.name), std::move(defs), std::move(result), n.ann});
}

DProgramSpec DependencyWalk::depAnnotate(const DProgramSpec& n) {
  DProgramSpec out = n;
  out.prog = depAnnotate(n.prog);
  return out;
}

}  // namespace lumbra
