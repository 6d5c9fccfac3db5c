/*
 * Rewrites vertex accesses so that they read the generated vertex record, where a graph variable's
 * data field holds a pair of a Bool and the value. The sigma functions differ in where a val
 * access leads: to the previous value of a graph variable, to the current value of the phase, or
 * into a zip. They all run on recToFieldAcc, which finds the accesses, and on addField, which
 * lengthens their paths. For zips, isIncompleteAccess decides whether the path reaches one
 * variable or a pair has to be put together.
 */
#include "normalize/graph_access.h"
#include "ast/stack_guard.h"

#include <algorithm>
#include <type_traits>

#include "ast/access.h"
#include "ast/builders.h"
#include "ast/error.h"
#include "ast/lists.h"
#include "ast/show.h"

namespace lumbra {

namespace {

const std::vector<std::string>& depsOf(const Ann& ann) {
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return d->depOf;
  throw InternalError("graph access rewrite on a node without DASTData");
}

// A prev or curr access reads the phase being built, over a vertex of the input graph.
DExpr readOwnPhase(const DFieldAcc& acc, const std::string& prog, const std::string& n,
                   const VertexTypes& types, const DTypeTerm& vt, const DTypeTerm& et) {
  // Works for both table kinds and keeps the one it is given, so prev stays prev and curr stays
  // curr; the path and annotations change.
  const auto reread = [&](const auto& table) -> DExpr {
    using Table = std::remove_cvref_t<decltype(table)>;
    auto [tableAnn, fields] = addField(n, acc.path, acc.ann, table.ann, types, prog);
    DVar w{table.v.name, DASTData{typeGraph({vt, et}), depsOf(table.v.ann)}};
    return DFieldAcc{Table{std::move(w), std::move(tableAnn)}, std::move(fields), acc.ann};
  };
  if (const auto* t = acc.table.tryAs<DPrev>()) return reread(*t);
  if (const auto* t = acc.table.tryAs<DCurr>()) return reread(*t);
  throw InternalError("readOwnPhase on a val access");
}

// A val access reads graph variable x's value of the previous superstep.
DExpr readPrevOf(const std::string& x, const DFieldAcc& acc, const DVal& table,
                 const VertexTypes& types, const std::string& prog) {
  auto [tableAnn, fields] = addField(x, acc.path, acc.ann, table.ann, types, prog);
  return DFieldAcc{DPrev{table.v, std::move(tableAnn)}, std::move(fields), acc.ann};
}

}  // namespace

// The returned function holds types by reference, so it must not be used after that table is gone;
// the other arguments are copied.
Rewrite sigma(const std::string& prog, const std::string& n, const std::string& g,
              const VertexTypes& types, const DTypeTerm& vt, const DTypeTerm& et) {
  return [prog, n, g, &types, vt, et](const DExpr& e) {
    return recToFieldAcc(
        [&](const DFieldAcc& acc) -> DExpr {
          const auto* val = acc.table.tryAs<DVal>();
          if (!val) return readOwnPhase(acc, prog, n, types, vt, et);
          // The single loop of the normalized program runs over the input graph "g", whose
          // val table still holds the input values.
          if (g == "g") return acc;
          return readPrevOf(g, acc, *val, types, prog);
        },
        e);
  };
}

// A termination condition is judged on the values just computed, so val turns into curr of phase
// n. Explicit prev or curr accesses have no place there and are refused.
DExpr sigmaP(const std::string& prog, const std::string& n, const VertexTypes& types,
             const DTypeTerm& /*vt*/, const DTypeTerm& /*et*/, const DExpr& e) {
  return recToFieldAcc(
      [&](const DFieldAcc& acc) -> DExpr {
        const auto* val = acc.table.tryAs<DVal>();
        if (!val) throw InternalError("prev or curr access in a termination condition");
        auto [tableAnn, fields] = addField(n, acc.path, acc.ann, val->ann, types, prog);
        return DFieldAcc{DCurr{val->v, std::move(tableAnn)}, std::move(fields), acc.ann};
      },
      e);
}

// For z = zip(a, zip(b, c)), the path _snd stops at the inner zip and becomes a Pair of b's and
// c's values, while _snd._fst goes straight to b's. The check comes first, because downToGVar
// throws when the path runs out on a zip.
DExpr sigmaZ(const DGraphExpr& z, const std::string& prog, const std::string& n,
             const VertexTypes& types, const DTypeTerm& vt, const DTypeTerm& et, const DExpr& e) {
  return recToFieldAcc(
      [&](const DFieldAcc& acc) -> DExpr {
        const auto* val = acc.table.tryAs<DVal>();
        if (!val) return readOwnPhase(acc, prog, n, types, vt, et);
        if (const std::optional<DGraphExpr> part = isIncompleteAccess(acc.path, z))
          return buildPairExpression(val->v, *part, types, prog);
        return addFieldZ(z, acc.path, acc.ann, val->ann, types, prog, val->v);
      },
      e);
}

// The name and annotation stay; just the body is rewritten. Nested definitions are refused, as
// their accesses would otherwise be left untouched.
DSmplDef applySigmaD(const Rewrite& rewrite, const DSmplDef& def) {
  if (const auto* d = def.tryAs<DDefVar>()) {
    if (!d->defs.empty()) throw InternalError("applySigmaD on a definition with local definitions");
    return DDefVar{d->name, {}, rewrite(d->body), d->ann};
  }
  if (const auto* d = def.tryAs<DDefTuple>()) {
    if (!d->defs.empty()) throw InternalError("applySigmaD on a definition with local definitions");
    return DDefTuple{d->names, {}, rewrite(d->body), d->ann};
  }
  throw InternalError("applySigmaD on a function definition");
}

DExpr recToFieldAcc(const AccessRewrite& f, const DExpr& e) {
  // The recursion follows the depth of the expression, so the stack is checked on each call.
  checkStackDepth();
  const auto all = [&](const std::vector<DExpr>& es) {
    std::vector<DExpr> out;
    out.reserve(es.size());
    for (const DExpr& x : es) out.push_back(recToFieldAcc(f, x));
    return out;
  };
  if (const auto* x = e.tryAs<DIf>())
    return DIf{recToFieldAcc(f, *x->cond), recToFieldAcc(f, *x->thenE), recToFieldAcc(f, *x->elseE),
               x->ann};
  if (const auto* x = e.tryAs<DTuple>()) return DTuple{all(x->items), x->ann};
  if (const auto* x = e.tryAs<DFunAp>()) return DFunAp{x->fun, all(x->args), x->ann};
  if (const auto* x = e.tryAs<DConsAp>()) return DConsAp{x->cons, all(x->args), x->ann};
  if (const auto* x = e.tryAs<DAggr>())
    return DAggr{x->agg, recToFieldAcc(f, *x->body), x->gen, all(x->conds), x->ann};
  // The result of f is not visited again, so an access that has been lengthened cannot be
  // lengthened a second time.
  if (const auto* x = e.tryAs<DFieldAcc>()) return f(*x);
  if (e.is<DCheckTerm>()) throw InternalError("DCheckTerm in a graph access rewrite");
  return e;  // edge field accesses, variables and constants
}

std::pair<Ann, std::vector<DField>> addField(const std::string& x,
                                             const std::vector<DField>& fields,
                                             const Ann& accessAnn, const Ann& tableAnn,
                                             const VertexTypes& types, const std::string& prog) {
  const DTypeTerm& t = lookupType(x, types);
  const std::vector<std::string>& d = depsOf(accessAnn);
  // The old path is put behind the data field and _snd, which picks the value out of the pair. For
  // variable x the path _fst becomes x's data field, then _snd, then _fst. Both new fields take
  // over the dependencies of the access.
  std::vector<DField> out{DField{mkField(x), DASTData{typePair({typeDTBool(), t}), d}},
                          DField{"_snd", DASTData{t, d}}};
  out.insert(out.end(), fields.begin(), fields.end());
  return {DASTData{newDataType(prog), depsOf(tableAnn)}, std::move(out)};
}

DExpr addFieldZ(const DGraphExpr& z, const std::vector<DField>& fields, const Ann& accessAnn,
                const Ann& tableAnn, const VertexTypes& types, const std::string& prog,
                const DVar& vertex) {
  // The zip selectors at the head of the path are used up to find the variable; what is left
  // selects inside that variable's value.
  const auto [rest, x] = downToGVar(fields, z);
  auto [newTableAnn, newFields] = addField(x, rest, accessAnn, tableAnn, types, prog);
  return DFieldAcc{DPrev{vertex, std::move(newTableAnn)}, std::move(newFields), accessAnn};
}

std::pair<std::vector<DField>, std::string> downToGVar(const std::vector<DField>& fields,
                                                       const DGraphExpr& z) {
  // Reaching a variable ends the descent, even if the remaining path starts with _fst or _snd:
  // those then belong to the variable's own value.
  if (const auto* gv = z.tryAs<DGVar>()) return {fields, gv->var.name};
  const auto* zip = z.tryAs<DGZip>();
  if (!zip || fields.empty()) throw InternalError("downToGVar off a zip of graph variables");
  const std::vector<DField> rest(fields.begin() + 1, fields.end());
  if (fields.front().name == "_fst") return downToGVar(rest, *zip->first);
  if (fields.front().name == "_snd") return downToGVar(rest, *zip->second);
  throw InternalError("downToGVar through the field " + fields.front().name);
}

std::optional<DGraphExpr> isIncompleteAccess(const std::vector<DField>& fields,
                                             const DGraphExpr& z) {
  const auto* zip = z.tryAs<DGZip>();
  // Off a zip, the rest of the path can be read from a single variable, so the access is complete.
  // An empty path on a zip returns that zip as the part to rebuild.
  if (!zip) return std::nullopt;
  if (fields.empty()) return z;
  const DField& f = fields.front();
  const std::vector<DField> rest(fields.begin() + 1, fields.end());
  if (f.name == "_fst") return isIncompleteAccess(rest, *zip->first);
  if (f.name == "_snd") return isIncompleteAccess(rest, *zip->second);
  throw UserError("why " + show(z) + " to access " + show(f));
}

DExpr buildPairExpression(const DVar& vertex, const DGraphExpr& part, const VertexTypes& types,
                          const std::string& prog) {
  // Mirrors the shape of the zip: zip(b, zip(c, d)) gives Pair(b, Pair(c, d)). The constructor is
  // annotated with the function type from both components to the pair.
  if (const auto* zip = part.tryAs<DGZip>()) {
    const DTypeTerm vt1 = getVertexType(getType(*zip->first));
    const DTypeTerm vt2 = getVertexType(getType(*zip->second));
    const DTypeTerm pair = typePair({vt1, vt2});
    return expConstructorP("Pair",
                           {buildPairExpression(vertex, *zip->first, types, prog),
                            buildPairExpression(vertex, *zip->second, types, prog)},
                           DASTData{typeFunction({vt1, vt2, pair}), {}}, DASTData{pair, {}});
  }
  if (const auto* gv = part.tryAs<DGVar>()) {
    const DTypeTerm& t = lookupType(gv->var.name, types);
    // Builds the same path as addField, data field then _snd, but with empty dependencies, since
    // there is no single access to take them from.
    return DFieldAcc{DPrev{vertex, DASTData{newDataType(prog), {}}},
                     {DField{mkField(gv->var.name), DASTData{typePair({typeDTBool(), t}), {}}},
                      DField{"_snd", DASTData{t, {}}}},
                     DASTData{getVertexType(getType(gv->ann)), {}}};
  }
  throw InternalError("buildPairExpression on a graph expression that is no zip of variables");
}

std::pair<std::string, std::vector<std::string>> extractFields(const DRecordSpec& record) {
  std::vector<std::string> names;
  for (const auto& [field, type] : record.fieldTypes) names.push_back(field.name);
  return {record.name.name, std::move(names)};
}

DefIndices unions(const std::vector<DefIndices>& lists) {
  // The right fold keeps the first list whole, duplicates too, then adds the first occurrence
  // of every later index it lacks: what the distinct concatenation holds after the first
  // list's own distinct indices.
  if (lists.empty()) return {};
  const DefIndices all = normalizeDepsX(lists);
  DefIndices out = lists.front();
  // Skips as many entries as the first list has distinct indices. For the lists a, a, b and b, c
  // the distinct concatenation is a, b, c; two entries are skipped and the result is a, a, b, c.
  out.insert(out.end(), all.begin() + normalizeDeps(lists.front()).size(), all.end());
  return out;
}

FieldDeps flatDeps(const std::vector<FieldDeps>& groups) {
  std::vector<DefIndices> lists;
  for (const FieldDeps& group : groups)
    for (const auto& [path, indices] : group) lists.push_back(indices);
  // The individual paths are dropped: the single entry returned has an empty path, so the indices
  // stand for the value as a whole.
  return {{{}, unions(lists)}};
}

}  // namespace lumbra
