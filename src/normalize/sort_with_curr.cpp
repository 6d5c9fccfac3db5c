/*
 * Reorders the local definitions of a vertex computation by a topological sort over their
 * positions in the list. One walk, genDeps, finds the definitions each local definition needs:
 * those it names and, when it reads the computation's own value through curr, those that compute
 * the part read. A second walk, recordDeps, supplies the latter by mapping each part of the result
 * body to the definitions it uses. Both look names up in the same index, and the second runs only
 * once a read of the own value asks for it.
 */
#include "normalize/sort_with_curr.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/lists.h"
#include "ast/printer.h"
#include "ast/show.h"
#include "check/order.h"

namespace lumbra {

namespace {

using NameTable = std::vector<std::vector<std::string>>;
using Indices = DefIndices;

// For every name a local definition binds, the index of the first definition binding it.
using FirstIndex = std::unordered_map<std::string, int>;

// emplace leaves an existing key alone, so the earliest definition wins: {{a}, {b, c}, {a}} gives
// a 0, b 1 and c 1.
FirstIndex firstIndexOf(const NameTable& names) {
  FirstIndex out;
  for (size_t i = 0; i < names.size(); ++i)
    for (const std::string& n : names[i]) out.emplace(n, static_cast<int>(i));
  return out;
}

FieldDeps recordDeps(const RecordFieldTable& table, const FirstIndex& names, const DExpr& e);

// The result dependency list, computed on its first use only: a body that reads curr is
// refused here, and a judge whose condition reads curr must pass as long as no local
// definition reads the judge's own value through curr.
class LazyRecordDeps {
 public:
  // Nothing is computed here. The three arguments are kept by reference, so they must outlive this
  // object.
  LazyRecordDeps(const RecordFieldTable& table, const FirstIndex& names, const DExpr& body)
      : table_(table), names_(names), body_(body) {}

  // The optional tells a list not yet computed from one that is empty. If recordDeps throws,
  // nothing is stored and the error passes to the caller.
  const FieldDeps& get() {
    if (!deps_) deps_ = recordDeps(table_, names_, body_);
    return *deps_;
  }

 private:
  const RecordFieldTable& table_;
  const FirstIndex& names_;
  const DExpr& body_;
  std::optional<FieldDeps> deps_;
};

// Handed down unchanged through the whole genDeps walk. The result member is a reference to a
// non-const object, so a const context can still trigger the delayed computation.
struct DepsContext {
  const FirstIndex& names;
  LazyRecordDeps& result;
  const OwnValuePath& path;
};

Indices genDeps(const DepsContext& ctx, const DSmplDef& d);

}  // namespace

DDefVertComp sortWithCurr(const RecordFieldTable& table, const OwnValuePath& path,
                          const DDefVertComp& computation) {
  // One entry per definition, in list order, so that an index into names is also a position in
  // defs.
  NameTable names;
  for (const DSmplDef& d : computation.defs) names.push_back(getNames(d));
  const FirstIndex first = firstIndexOf(names);
  LazyRecordDeps result(table, first, computation.body);
  const DepsContext ctx{first, result, path};
  const std::vector<DSmplDef>& defs = computation.defs;
  std::vector<std::vector<int64_t>> deps;
  deps.reserve(defs.size());
  for (const DSmplDef& d : defs) {
    // Entry i of deps lists the positions that must come before definition i.
    const Indices ds = genDeps(ctx, d);
    deps.emplace_back(ds.begin(), ds.end());
  }
  // If definition 0 needs 1 and definition 1 needs 0, no order exists and allPlaced is false.
  const auto [order, allPlaced] = topologicalOrder(deps);
  if (!allPlaced) {
    std::string message = "circular dependency through curr!\n";
    for (const std::string& line : ppDefVertComp(computation)) message += line + "\n";
    throw UserError(message);
  }
  DDefVertComp sorted = computation;
  bool unchanged = order.size() == defs.size();
  // The order is unchanged when each position holds its own number; {1, 0} already fails at i = 0.
  for (size_t i = 0; unchanged && i < order.size(); ++i) unchanged = order[i] == i;
  // An unchanged order keeps the shared list of definitions.
  if (unchanged) return sorted;
  std::vector<DSmplDef> placed;
  placed.reserve(order.size());
  // The order holds old positions, so {2, 0, 1} puts the former third definition first.
  for (size_t pos : order) placed.push_back(defs[pos]);
  sorted.defs = List<DSmplDef>(std::move(placed));
  return sorted;
}

namespace {

// x unchanged, then the elements of y that x lacks, each once.
Indices unionOf(const Indices& x, const Indices& y) { return unions({x, y}); }

// The index of the first local definition binding the name, or nothing.
Indices findIndex2(const FirstIndex& names, const std::string& name) {
  const auto it = names.find(name);
  if (it == names.end()) return {};
  return {it->second};
}

void appendTo(Indices& out, const Indices& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// The size test must come first, since std::equal reads as many elements of list as prefix has. An
// empty prefix matches every list.
bool isPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& list) {
  return prefix.size() <= list.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

// ---- genDeps: the local definitions a node depends on ----

Indices genDeps(const DepsContext& ctx, const DExpr& e);

Indices genDeps(const DepsContext& ctx, const DFun& f) {
  if (const auto* named = f.tryAs<DFunName>()) return findIndex2(ctx.names, named->name);
  return {};
}

// The starting list carries what the caller has already found, such as the index of the applied
// function or the needs of an aggregation's body.
Indices genDepsAll(const DepsContext& ctx, const std::vector<DExpr>& es, Indices out = {}) {
  for (const DExpr& e : es) appendTo(out, genDeps(ctx, e));
  return normalizeDeps(out);
}

// A read of the own value through curr depends on the definitions computing the part read.
Indices genDepsCurr(const DepsContext& ctx, const std::vector<DField>& fields) {
  if (fields.size() < 2) throw InternalError("a curr access with fewer than two fields");
  // A read of some other value through curr puts no constraint on the order of these definitions.
  if (OwnValuePath{fields[0].name, fields[1].name} != ctx.path) return {};
  std::vector<std::string> rest;
  for (size_t i = 2; i < fields.size(); ++i) rest.push_back(fields[i].name);
  const FieldDeps& result = ctx.result.get();
  // The first two fields only lead to the own value; rest is the path inside it. With the entries
  // ({a}, {0}) and ({b}, {1, 2}), a read of b.x matches the second and needs definitions 1 and 2.
  // An entry with an empty path covers any read.
  for (const auto& [path, indices] : result)
    if (isPrefix(path, rest)) return indices;
  throw UserError("Something wrong! not found " + show(rest) + " in " + show(result));
}

Indices genDeps(const DepsContext& ctx, const DExpr& e) {
  if (const auto* x = e.tryAs<DIf>()) return genDepsAll(ctx, {*x->cond, *x->thenE, *x->elseE});
  if (const auto* x = e.tryAs<DTuple>()) return genDepsAll(ctx, x->items);
  if (const auto* x = e.tryAs<DConsAp>()) return genDepsAll(ctx, x->args);
  if (const auto* x = e.tryAs<DFunAp>()) return genDepsAll(ctx, x->args, genDeps(ctx, x->fun));
  if (const auto* x = e.tryAs<DAggr>()) return genDepsAll(ctx, x->conds, genDeps(ctx, *x->body));
  if (const auto* x = e.tryAs<DFieldAcc>()) {
    // Only curr can show a value that the local definitions are still computing, so other table
    // reads add nothing.
    if (x->table.is<DCurr>()) return genDepsCurr(ctx, x->path);
    return {};
  }
  if (e.is<DFieldAccE>() || e.is<DCExp>()) return {};
  if (const auto* x = e.tryAs<DVExp>()) return findIndex2(ctx.names, x->var.name);
  throw InternalError("DCheckTerm in a vertex computation");
}

Indices genDeps(const DepsContext& ctx, const DSmplDef& d) {
  return std::visit(
      [&](const auto& def) -> Indices {
        // Names bound at a deeper level are not in the index, so their dependencies would go
        // unnoticed; such a definition is refused.
        if (!def.defs.empty())
          throw InternalError("a local definition of a vertex computation has local definitions");
        return genDeps(ctx, def.body);
      },
      d.v);
}

}  // namespace

// ---- genRecordDeps': which definitions each part of the result uses ----

namespace {

// The names are looked up in an index made once, since a large result names many locals.
FieldDeps recordDeps(const RecordFieldTable& table, const FirstIndex& names, const DExpr& e) {
  const auto recur = [&](const DExpr& x) { return recordDeps(table, names, x); };
  if (const auto* x = e.tryAs<DConsAp>()) {
    const auto fields =
        lookupBy([](const auto& entry) { return entry.first; }, x->cons.name, table);
    if (!fields) throw InternalError("no record declaration for the constructor " + x->cons.name);
    FieldDeps out;
    for (size_t i = 0; i < x->args.size() && i < fields->second.size(); ++i)
      for (auto [path, indices] : recur(x->args[i])) {
        // The field goes in front because inner parts are finished first, which makes the path
        // read from the outermost record inwards. For fields a and b filled from definitions 0 and
        // 1 the entries are ({a}, {0}) and ({b}, {1}).
        path.insert(path.begin(), fields->second[i]);
        out.emplace_back(std::move(path), std::move(indices));
      }
    return out;
  }
  if (const auto* x = e.tryAs<DIf>()) {
    // The condition has to give one entry for its whole value, as a function application or a
    // variable does.
    const FieldDeps cond = recur(*x->cond);
    if (cond.size() != 1 || !cond.front().first.empty())
      throw InternalError("the condition of a computation's result gives no single dependency");
    FieldDeps branches = recur(*x->thenE);
    for (const auto& entry : recur(*x->elseE))
      if (std::find(branches.begin(), branches.end(), entry) == branches.end())
        branches.push_back(entry);
    // Whichever branch is taken, the condition is evaluated first, so its definitions join every
    // entry: ({a}, {1}) with a condition using 0 becomes ({a}, {1, 0}).
    for (auto& entry : branches) entry.second = unionOf(entry.second, cond.front().second);
    return branches;
  }
  if (const auto* x = e.tryAs<DTuple>()) {
    std::vector<FieldDeps> groups;
    for (const DExpr& item : x->items) groups.push_back(recur(item));
    return flatDeps(groups);
  }
  if (const auto* x = e.tryAs<DAggr>()) {
    std::vector<FieldDeps> groups{recur(*x->body)};
    for (const DExpr& c : x->conds) groups.push_back(recur(c));
    return flatDeps(groups);
  }
  if (const auto* x = e.tryAs<DFunAp>()) {
    // A function's result has no parts traceable to its arguments, so their paths are dropped and
    // a single entry with an empty path remains. With f bound by definition 0 and its argument by
    // 2, the indices are {2, 0}.
    std::vector<Indices> lists;
    for (const DExpr& a : x->args)
      for (const auto& entry : recur(a)) lists.push_back(entry.second);
    return {{{}, unionOf(unions(lists), findIndex2(names, getName(x->fun)))}};
  }
  // A name not bound locally still gives an entry, with no indices.
  if (const auto* x = e.tryAs<DVExp>()) return {{{}, findIndex2(names, x->var.name)}};
  if (const auto* x = e.tryAs<DFieldAcc>()) {
    if (x->table.is<DCurr>())
      throw UserError("Do not use curr in the last expression of VertexCmopute");
    return {};
  }
  if (e.is<DFieldAccE>() || e.is<DCExp>()) return {};
  throw InternalError("DCheckTerm in a vertex computation");
}

}  // namespace

FieldDeps genRecordDepsP(const RecordFieldTable& table, const NameTable& names, const DExpr& e) {
  return recordDeps(table, firstIndexOf(names), e);
}

}  // namespace lumbra
