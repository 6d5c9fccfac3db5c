/*
 * Rebuilds a syntax tree from the leaves up, giving the nodes it visits a new list of the free
 * names below them and leaving types as they were. A depAnnotate overload first annotates the
 * children, then merges their lists with unionOf, drops the names the node binds with without, and
 * assembles a new node. Definitions with locals share depAnnotateLet, which fixes the order of
 * locals, lifted definitions and body. The virtual hooks annotateAggr, terminationCondition,
 * popLifted and graphFunDeps are the points where a subclass can change the result, so the moments
 * at which they are called matter as much as the lists.
 */
#include "passes/dependency.h"
#include "ast/stack_guard.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ast/error.h"
#include "passes/dependency_walk.h"

namespace lumbra {

template <class T>
T computeDependency(const T& node) {
  // The base walk has no data members, so a new one for each call carries nothing over from
  // earlier calls.
  DependencyWalk walk;
  return walk.depAnnotate(node);
}

// The template body is visible only in this translation unit, so other units link against these
// instantiations. A node type without a line here compiles at the caller but fails to link.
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
  // The returned reference points into the node's own annotation. Callers must therefore finish
  // reading it, or copy it, before they move the node.
  const Ann& ann = getData(node);
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return d->depOf;
  throw InternalError("dependency list of a node that carries no DASTData");
}

// The lists of the parts, read in place rather than copied into a list of lists.
using DepParts = std::vector<const DepList*>;

// The concatenation of the parts without repeats, in order of first occurrence: what
// normalizeDepsX gives. Short results are scanned, long ones go through a hash set.
DepList unionOf(const DepParts& parts) {
  // The sum counts repeats too, so it is an upper bound for the result and one reservation is
  // enough.
  size_t total = 0;
  for (const DepList* p : parts) total += p->size();
  DepList out;
  out.reserve(total);
  // With at most 32 names the quadratic scan stays below 500 string comparisons. Both branches
  // give the same order: {a, b} and {b, c} become {a, b, c}.
  if (total <= 32) {
    for (const DepList* p : parts)
      for (const std::string& n : *p)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
  }
  // The views refer to strings in the parts, not in out, so the parts must stay alive and
  // unchanged during the call.
  std::unordered_set<std::string_view> seen(total);
  for (const DepList* p : parts)
    for (const std::string& n : *p)
      if (seen.insert(n).second) out.push_back(n);
  return out;
}

// Deletes the first occurrence of each name; the lists are duplicate-free, so each name
// disappears entirely.
DepList without(DepList list, const DepList& names) {
  if (names.empty()) return list;
  DepList out;
  out.reserve(list.size());
  // The limit must not exceed the size of used, which has one flag for each entry of names.
  if (names.size() <= 8) {
    bool used[8] = {};
    for (std::string& n : list) {
      // The search stops at the first equal entry, and its flag lets only one occurrence go: {a,
      // b, a} without {a} gives {b, a}. A name repeated in names still removes one occurrence,
      // just as in the set branch below.
      size_t k = 0;
      while (k < names.size() && names[k] != n) ++k;
      if (k == names.size() || used[k])
        out.push_back(std::move(n));
      else
        used[k] = true;
    }
    return out;
  }
  // The views point into names, which is not modified, so moving strings out of list cannot
  // invalidate them.
  std::unordered_set<std::string_view> pending(names.begin(), names.end());
  for (std::string& n : list) {
    const auto it = pending.find(n);
    if (it == pending.end()) {
      out.push_back(std::move(n));
    } else {
      // Erasing the name makes a later occurrence in list count as not pending, which matches the
      // used flags above.
      pending.erase(it);
    }
  }
  return out;
}

// Collects the names a sequence of definitions binds, in order. Repeats are kept, because the
// result only serves as the second argument of without, which tolerates them.
template <class DefSeq, class Def = typename DefSeq::value_type>
DepList boundBy(const DefSeq& defs) {
  DepList out;
  for (const Def& d : defs) {
    const DepList names = getNames(d);
    out.insert(out.end(), names.begin(), names.end());
  }
  return out;
}

// Annotates from left to right, which a subclass that keeps state during the walk can observe. The
// input may be any sequence with a value_type; the result is a plain vector.
template <class TSeq, class T = typename TSeq::value_type>
std::vector<T> annotateAll(DependencyWalk& walk, const TSeq& nodes) {
  std::vector<T> out;
  out.reserve(nodes.size());
  for (const T& n : nodes) out.push_back(walk.depAnnotate(n));
  return out;
}

// Stores pointers to lists inside the nodes, so the sequence must be complete first: a later
// push_back could reallocate it and leave them dangling.
template <class TSeq, class T = typename TSeq::value_type>
void appendDeps(DepParts& parts, const TSeq& nodes) {
  for (const T& n : nodes) parts.push_back(&deps(n));
}

// The annotation of a node rebuilt from one annotated `old`: its type kept, its list replaced.
Ann depAnn(const Ann& old, DepList deps) { return DASTData{getType(old), std::move(deps)}; }

// The wrapper takes over the definition's annotation, so d must already be annotated for the
// program's union to read a correct list.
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
  // These fixed names are removed further up: "v" by the vertex definitions, "g" by an "Until"
  // termination or by the program.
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
    // The default is an expression of its own and is annotated first; its names follow the
    // aggregator's own word in the list.
    DExpr d = depAnnotate(*c->defaultValue);
    DepList list{"random"};
    list.insert(list.end(), deps(d).begin(), deps(d).end());
    return DAggChoice{std::move(d), depAnn(c->ann, std::move(list))};
  }
  const DTupledAgg& t = n.as<DTupledAgg>();
  std::vector<DAgg> members = annotateAll(*this, t.aggs);
  DepParts parts;
  appendDeps(parts, members);
  DepList d = unionOf(parts);
  return DTupledAgg{std::move(members), depAnn(t.ann, std::move(d))};
}

// ---- Expressions ----

DExpr DependencyWalk::depAnnotate(const DExpr& n) {
  checkStackDepth();
  if (const auto* x = n.tryAs<DIf>()) {
    DExpr c = depAnnotate(*x->cond);
    DExpr t = depAnnotate(*x->thenE);
    DExpr e = depAnnotate(*x->elseE);
    // The union is taken before the children are moved into the new node, because it reads their
    // lists in place. Lists {a}, {b, a} and {c} give {a, b, c}.
    DepList d = unionOf({&deps(c), &deps(t), &deps(e)});
    return DIf{std::move(c), std::move(t), std::move(e), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DTuple>()) {
    std::vector<DExpr> items = annotateAll(*this, x->items);
    DepParts parts;
    appendDeps(parts, items);
    DepList d = unionOf(parts);
    return DTuple{std::move(items), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DFunAp>()) {
    DFun f = depAnnotate(x->fun);
    std::vector<DExpr> args = annotateAll(*this, x->args);
    DepParts parts{&deps(f)};
    appendDeps(parts, args);
    // The function comes first, then the arguments: f applied to x, y and x gives {f, x, y}.
    DepList d = unionOf(parts);
    return DFunAp{std::move(f), std::move(args), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DConsAp>()) {
    DConstructor c = depAnnotate(x->cons);
    std::vector<DExpr> args = annotateAll(*this, x->args);
    DepParts parts{&deps(c)};
    appendDeps(parts, args);
    DepList d = unionOf(parts);
    return DConsAp{std::move(c), std::move(args), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DFieldAcc>()) {
    DTableExpr t = depAnnotate(x->table);
    std::vector<DField> path = annotateAll(*this, x->path);
    DepParts parts{&deps(t)};
    appendDeps(parts, path);
    // Field names count as dependencies too: reading field a of the previous table of u gives {u,
    // prev, a}.
    DepList d = unionOf(parts);
    return DFieldAcc{std::move(t), std::move(path), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DFieldAccE>()) {
    DEdge e = depAnnotate(x->edge);
    std::vector<DField> path = annotateAll(*this, x->path);
    DepParts parts{&deps(e)};
    appendDeps(parts, path);
    DepList d = unionOf(parts);
    return DFieldAccE{std::move(e), std::move(path), depAnn(x->ann, std::move(d))};
  }
  // This goes through the hook, so the expression that comes back need not be an aggregation. The
  // enclosing node reads the list of whatever is returned.
  if (const auto* x = n.tryAs<DAggr>()) return annotateAggr(*x);
  if (n.is<DCheckTerm>()) throw InternalError("DCheckTerm is never made from source");
  if (const auto* x = n.tryAs<DVExp>()) {
    DVar v = depAnnotate(x->var);
    // This is a copy, not a reference, since v is moved away in the next statement.
    DepList d = deps(v);
    return DVExp{std::move(v), depAnn(x->ann, std::move(d))};
  }
  // A literal keeps its constant untouched and takes over the constant's list.
  const DCExp& c = n.as<DCExp>();
  return setDep(deps(c.c), c);
}

// An aggregation depends on its generator, its aggregator, its body and its conditions, but
// not on the neighbour and edge names that its generator binds.
DAggr DependencyWalk::annotateAggrParts(const DAggr& n) {
  DAgg a = depAnnotate(n.agg);
  DGen g = depAnnotate(n.gen);
  DExpr b = depAnnotate(*n.body);
  std::vector<DExpr> conds = annotateAll(*this, n.conds);
  // The generator's list leads here although the aggregator is annotated first; the walk order and
  // the list order are separate rules.
  DepParts parts{&deps(g), &deps(a), &deps(b)};
  appendDeps(parts, conds);
  // The bound names are taken out of the whole union, conditions included. With a generator list
  // {v} that binds u and e, aggregator {minimum} and body {u, prev, a}, the result is {v, minimum,
  // prev, a}.
  DepList d = without(unionOf(parts), getNames(g));
  return DAggr{std::move(a), std::move(b), std::move(g), std::move(conds), depAnn(n.ann, std::move(d))};
}

DExpr DependencyWalk::annotateAggr(const DAggr& n) { return annotateAggrParts(n); }

// ---- Terminations and graph expressions ----

DTermination DependencyWalk::depAnnotate(const DTermination& n) {
  // This termination is returned with the annotation it came with, and the enclosing graph
  // expression merges that list as it stands.
  if (n.is<DTermF>()) return n;
  if (const auto* t = n.tryAs<DTermI>()) {
    // The condition goes through terminationCondition rather than straight to depAnnotate, so that
    // a subclass can treat aggregations in it differently from those elsewhere.
    DExpr e = terminationCondition(t->count);
    DepList d = deps(e);
    return DTermI{std::move(e), depAnn(t->ann, std::move(d))};
  }
  if (const auto* t = n.tryAs<DTermU>()) {
    // The predicate's graph parameter is bound by the termination itself.
    DExpr e = terminationCondition(t->pred);
    DepList d = without(deps(e), {"g"});
    return DTermU{std::move(e), depAnn(t->ann, std::move(d))};
  }
  throw InternalError("DTermV2H is never made from source");
}

DGraphExpr DependencyWalk::depAnnotate(const DGraphExpr& n) {
  if (const auto* x = n.tryAs<DPregel>()) {
    DFun f0 = depAnnotate(x->init);
    DFun ft = depAnnotate(x->step);
    DTermination t = depAnnotate(x->term);
    DGraphExpr in = depAnnotate(*x->input);
    // The same pattern holds for the other graph expressions: lists are joined in the order of the
    // operands, with the input graph last.
    DepList d = unionOf({&deps(f0), &deps(ft), &deps(t), &deps(in)});
    return DPregel{std::move(f0), std::move(ft), std::move(t), std::move(in), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DGMap>()) {
    DFun f = depAnnotate(x->fun);
    DGraphExpr in = depAnnotate(*x->input);
    DepList d = unionOf({&deps(f), &deps(in)});
    return DGMap{std::move(f), std::move(in), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DGZip>()) {
    DGraphExpr g1 = depAnnotate(*x->first);
    DGraphExpr g2 = depAnnotate(*x->second);
    DepList d = unionOf({&deps(g1), &deps(g2)});
    return DGZip{std::move(g1), std::move(g2), depAnn(x->ann, std::move(d))};
  }
  if (const auto* x = n.tryAs<DGIter>()) {
    DFun f1 = depAnnotate(x->first);
    DFun f2 = depAnnotate(x->second);
    DTermination t = depAnnotate(x->term);
    DGraphExpr in = depAnnotate(*x->input);
    DepList d = unionOf({&deps(f1), &deps(f2), &deps(t), &deps(in)});
    return DGIter{std::move(f1), std::move(f2), std::move(t), std::move(in), depAnn(x->ann, std::move(d))};
  }
  const DGVar& x = n.as<DGVar>();
  DVar v = depAnnotate(x.var);
  DepList d = deps(v);
  return DGVar{std::move(v), depAnn(x.ann, std::move(d))};
}

// ---- Definitions ----

DependencyWalk::LetResult DependencyWalk::depAnnotateLet(const std::vector<DSmplDef>& defs,
                                                         const DExpr& body, const DepList& bound,
                                                         bool place) {
  std::vector<DSmplDef> out;
  for (const DSmplDef& d : defs) {
    DSmplDef annotated = depAnnotate(d);
    // Lifted definitions are fetched before the annotated one is appended, so they stand ahead of
    // the definition that refers to them. When place is false they stay with the walk, and an
    // enclosing definition or the program collects them.
    if (place)
      for (DSmplDef& lifted : popLifted()) out.push_back(std::move(lifted));
    out.push_back(std::move(annotated));
  }
  DExpr b = depAnnotate(body);
  // Definitions lifted from the body go after all the locals, since the body may use any of those.
  if (place)
    for (DSmplDef& lifted : popLifted()) out.push_back(std::move(lifted));

  // The pointers are collected only now that out has stopped growing.
  DepParts parts;
  appendDeps(parts, out);
  parts.push_back(&deps(b));
  // For a local x with list {v, a}, a body with list {x, b} and bound {v}, the union {v, a, x, b}
  // loses x and then v, leaving {a, b}. Names lifted into out are removed as well, because boundBy
  // reads the new list and not defs.
  DepList d = without(without(unionOf(parts), boundBy(out)), bound);
  return {std::move(out), std::move(b), std::move(d)};
}

DSmplDef DependencyWalk::depAnnotate(const DSmplDef& n) {
  // Local definitions are expected to be gone by now; if one remains the run stops, because this
  // level passes false for place and would not put lifted definitions in front of it.
  const auto requireFlat = [](const std::vector<DSmplDef>& defs) {
    if (!defs.empty()) throw InternalError("simple definition with local definitions after inlining");
  };
  if (const auto* f = n.tryAs<DDefFun>()) {
    requireFlat(f->defs);
    LetResult r = depAnnotateLet(f->defs, f->body, namesOf(f->params), false);
    // The name node carries the list of the whole definition, not its own name. It gets a copy, as
    // r.deps is moved into the annotation afterwards.
    DFun name = setDep(r.deps, f->name);
    return DDefFun{std::move(name), f->params, std::move(r.defs), std::move(r.body),
                   depAnn(f->ann, std::move(r.deps))};
  }
  if (const auto* v = n.tryAs<DDefVar>()) {
    requireFlat(v->defs);
    LetResult r = depAnnotateLet(v->defs, v->body, {}, false);
    DVar name = setDep(r.deps, v->name);
    return DDefVar{std::move(name), std::move(r.defs), std::move(r.body),
                   depAnn(v->ann, std::move(r.deps))};
  }
  const DDefTuple& t = n.as<DDefTuple>();
  requireFlat(t.defs);
  // The tuple's own names are passed as bound, so they do not appear in its list; the single
  // variable above passes none.
  LetResult r = depAnnotateLet(t.defs, t.body, namesOf(t.names), false);
  std::vector<DVar> names;
  // The body is not split by component, so each name receives the full list.
  for (const DVar& v : t.names) names.push_back(setDep(r.deps, v));
  return DDefTuple{std::move(names), std::move(r.defs), std::move(r.body),
                   depAnn(t.ann, std::move(r.deps))};
}

DDefVertInit DependencyWalk::depAnnotate(const DDefVertInit& n) {
  // A vertex definition owns a local list, so place is true and aggregations lifted from its
  // locals or body end up inside it.
  LetResult r = depAnnotateLet(n.defs, n.body, {"v"}, true);
  DFun name = setDep(r.deps, n.name);
  return DDefVertInit{std::move(name), std::move(r.defs), std::move(r.body),
                      depAnn(n.ann, std::move(r.deps))};
}

DDefVertComp DependencyWalk::depAnnotate(const DDefVertComp& n) {
  // The two tables are bound here in addition to the vertex, so reads of them leave only the field
  // names in the list.
  LetResult r = depAnnotateLet(n.defs, n.body, {"v", "prev", "curr"}, true);
  DFun name = setDep(r.deps, n.name);
  return DDefVertComp{std::move(name), std::move(r.defs), std::move(r.body),
                      depAnn(n.ann, std::move(r.deps))};
}

DDefGraphVar DependencyWalk::depAnnotate(const DDefGraphVar& n) {
  DGraphExpr e = depAnnotate(n.value);
  // The variable takes the list of its value, and the definition then copies it from the variable.
  DVar v = setDep(deps(e), n.name);
  DepList d = deps(v);
  return DDefGraphVar{std::move(v), std::move(e), depAnn(n.ann, std::move(d))};
}

// With parameter g, a graph variable h of list {f, g} and a result of list {h, k}, the union {h,
// k, f, g} loses g and h and leaves {k, f}.
DepList DependencyWalk::graphFunDeps(const DDefGraphFun& annotated) {
  DepParts parts{&deps(annotated.result)};
  appendDeps(parts, annotated.gvars);
  DepList bound{annotated.param.name};
  const DepList gvarNames = boundBy(annotated.gvars);
  bound.insert(bound.end(), gvarNames.begin(), gvarNames.end());
  return without(unionOf(parts), bound);
}

DDefGraphFun DependencyWalk::depAnnotate(const DDefGraphFun& n) {
  // Braced initialisers are evaluated from left to right, so the graph variables are annotated
  // before the result. With parentheses the order would be open, and a walk with state could vary.
  DDefGraphFun out{n.name, n.param, annotateAll(*this, n.gvars), depAnnotate(n.result), n.ann};
  // The hook receives out while its name and own annotation are still the old ones, so an override
  // should rely only on the graph variables, the result and the parameter.
  out.name = setDep(graphFunDeps(out), n.name);
  dataRef(out) = depAnn(n.ann, deps(out.name));
  return out;
}

DGroundDef DependencyWalk::depAnnotate(const DGroundDef& n) {
  return std::visit(
      [&](const auto& g) -> DGroundDef {
        using G = std::decay_t<decltype(g)>;
        // The overload is chosen at compile time for the kind of definition held, and the wrapper
        // of the same kind gets the same list.
        auto def = depAnnotate(g.def);
        DepList d = deps(def);
        return G{std::move(def), depAnn(g.ann, std::move(d))};
      },
      n.v);
}

// The ground level: definitions lifted out of a ground definition are placed right before
// it, those of the result graph expression at the end.
DProg DependencyWalk::depAnnotate(const DProg& n) {
  std::vector<DGroundDef> defs;
  for (const DGroundDef& gd : n.defs) {
    DGroundDef annotated = depAnnotate(gd);
    // Vertex definitions have already placed their own lifted definitions, so what arrives here
    // comes from simple and graph definitions.
    for (const DSmplDef& lifted : popLifted()) defs.push_back(liftToGD(lifted));
    defs.push_back(std::move(annotated));
  }
  DGraphExpr result = depAnnotate(n.result);
  // The result has no definition after it, so its lifted definitions close the list, where the
  // result can still refer to them.
  for (const DSmplDef& lifted : popLifted()) defs.push_back(liftToGD(lifted));

  DepParts parts;
  appendDeps(parts, defs);
  parts.push_back(&deps(result));
  // The names are read from the finished list, so lifted definitions count as bound too. Given a
  // union {sum, a, f, g} and a definition of f, the program keeps {sum, a}.
  DepList bound = boundBy(defs);
  bound.push_back("g");
  const DepList d = without(unionOf(parts), bound);
  DFun name = setDep(d, n.name);
  return DProg{std::move(name), std::move(defs), std::move(result), depAnn(n.ann, d)};
}

DProgramSpec DependencyWalk::depAnnotate(const DProgramSpec& n) {
  // The specification is copied whole and only its program is replaced; the other parts keep their
  // annotations.
  DProgramSpec out = n;
  out.prog = depAnnotate(n.prog);
  return out;
}

}  // namespace lumbra
