/*
 * Gives the passes a type-substituting annotation mapping, a search for free references and a
 * check on aggregation defaults. The search is one recursive walk that stops at its first hit. It
 * shares a stack of bound names, which grows on entering an aggregation and is cut back on leaving
 * it, so siblings see only the bindings around them.
 */
#include "passes/pass_util.h"

#include <algorithm>
#include <memory>

#include "ast/error.h"

namespace lumbra {

AnnMap applyToTypes(const Subst& s) {
  // The applier refers to its substitution, so both live as long as the returned function.
  const auto held = std::make_shared<const Subst>(s);
  const auto applier = std::make_shared<const SubstApplier>(*held);
  return [held, applier](const Ann& ann) -> Ann {
    const auto* data = std::get_if<DASTData>(&ann.v);
    if (!data) return ann;
    return DASTData{(*applier)(data->typeOf), data->depOf};
  };
}

bool containsName(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {

// `bound` holds the names bound by the aggregations entered so far.
std::optional<std::string> mention(const DExpr& e, const std::vector<std::string>& names,
                                   std::vector<std::string>& bound) {
  const auto hit = [&](const std::string& n) -> std::optional<std::string> {
    if (containsName(names, n) && !containsName(bound, n)) return n;
    return std::nullopt;
  };
  const auto inList = [&](const std::vector<DExpr>& es) -> std::optional<std::string> {
    // The result is the first hit in walk order, not the earliest entry of names.
    for (const DExpr& x : es)
      if (auto m = mention(x, names, bound)) return m;
    return std::nullopt;
  };
  if (const auto* x = e.tryAs<DIf>()) {
    return inList({*x->cond, *x->thenE, *x->elseE});
  }
  if (const auto* x = e.tryAs<DTuple>()) return inList(x->items);
  if (const auto* x = e.tryAs<DFunAp>()) {
    // Only a function called by name is tested; for any other callee the arguments alone are
    // searched.
    if (const auto* f = x->fun.tryAs<DFunName>())
      if (auto m = hit(f->name)) return m;
    return inList(x->args);
  }
  if (const auto* x = e.tryAs<DConsAp>()) return inList(x->args);
  if (const auto* x = e.tryAs<DFieldAcc>()) {
    return std::visit([&](const auto& t) { return hit(t.v.name); }, x->table.v);
  }
  if (e.is<DFieldAccE>()) return hit("e");
  if (const auto* x = e.tryAs<DAggr>()) {
    // The generator's names are pushed before the body and conditions are searched, as both see
    // them. Cutting back to the mark, not erasing by name, keeps an equal name bound further out.
    const size_t mark = bound.size();
    for (const std::string& n : getNames(x->gen)) bound.push_back(n);
    std::vector<DExpr> parts{*x->body};
    parts.insert(parts.end(), x->conds.begin(), x->conds.end());
    auto m = inList(parts);
    bound.resize(mark);
    return m;
  }
  if (const auto* x = e.tryAs<DVExp>()) return hit(x->var.name);
  if (e.is<DCExp>()) return std::nullopt;
  throw InternalError("DCheckTerm is never made from source");
}

}  // namespace

std::optional<std::string> firstFreeMention(const DExpr& e, const std::vector<std::string>& names) {
  std::vector<std::string> bound;
  return mention(e, names, bound);
}

void requireConstantDefault(const DAgg& agg) {
  if (const auto* c = agg.tryAs<DAggChoice>(); c && !c->defaultValue->is<DCExp>())
    throw InternalError("the default of a random aggregation is not a constant");
}

}  // namespace lumbra
