#pragma once
// The solve step that ends every definition: solve the pending equations, or end the run
// with a message that shows them, the definition and the bindings in scope.
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/printer.h"
#include "ast/show.h"
#include "check/type_state.h"
#include "check/unify.h"

namespace lumbra {

template <class Node>
struct Solved {
  std::vector<DTypeTerm> types;
  Node node;
  Subst subst;
};

[[noreturn]] void failTyping(const TypeState& st, const std::string& unifyMessage,
                             const std::string& termText, const std::string& termLine);
// The type checker's annotation (type, previous) with the substitution applied to the type.
Ann applyToTypedAnn(const Subst& s, const Ann& ann);
Ann applyToTypedAnn(const SubstApplier& s, const Ann& ann);
// The same, or nothing where the substitution leaves the type as it is.
std::optional<Ann> changedTypedAnn(const SubstApplier& s, const Ann& ann);

// ---- retyped: a checked tree with the substitution applied to every annotation ----
//
// Nothing comes back where no annotation changes, and a changed tree shares every child
// that did not change, so that applying a substitution to a tree it hardly touches (the
// definitions solved before, at every enclosing level) costs a walk, not a copy.

namespace solve_detail {

template <class T>
std::optional<Box<T>> retyped(const SubstApplier& s, const Box<T>& b);
template <class T>
std::optional<std::vector<T>> retyped(const SubstApplier& s, const std::vector<T>& v);
template <class T>
std::optional<List<T>> retyped(const SubstApplier& s, const List<T>& v);
template <class A, class B>
std::optional<std::pair<A, B>> retyped(const SubstApplier& s, const std::pair<A, B>& p);
template <class T, size_t... I>
std::optional<T> retypedFields(const SubstApplier& s, const T& node, std::index_sequence<I...>);

template <class X>
std::optional<X> retyped(const SubstApplier& s, const X& x) {
  if constexpr (std::is_same_v<X, Ann>) {
    return changedTypedAnn(s, x);
  } else if constexpr (std::is_same_v<X, DTypeTerm> || std::is_same_v<X, AlexPosn>) {
    return std::nullopt;
  } else if constexpr (SumType<X>) {
    if constexpr (std::is_same_v<X, DExpr>) requireNoCheckTerm(x);
    return std::visit(
        [&](const auto& alt) -> std::optional<X> {
          auto out = retyped(s, alt);
          if (!out) return std::nullopt;
          return X(std::move(*out));
        },
        x.v);
  } else if constexpr (VariantStruct<X>) {
    return retypedFields(s, x, std::make_index_sequence<std::tuple_size_v<decltype(x.fields())>>());
  } else {
    return std::nullopt;  // names and literals
  }
}

// Built from the changed fields and copies of the others.
template <class T, size_t... I>
std::optional<T> retypedFields(const SubstApplier& s, const T& node, std::index_sequence<I...>) {
  const auto fields = node.fields();
  auto changed = std::make_tuple(retyped(s, std::get<I>(fields))...);
  if (!(std::get<I>(changed).has_value() || ...)) return std::nullopt;
  return T{(std::get<I>(changed) ? std::move(*std::get<I>(changed)) : std::get<I>(fields))...};
}

template <class T>
std::optional<Box<T>> retyped(const SubstApplier& s, const Box<T>& b) {
  std::optional<T> out = retyped(s, *b);
  if (!out) return std::nullopt;
  return Box<T>(std::move(*out));
}

template <class T>
std::optional<std::vector<T>> retyped(const SubstApplier& s, const std::vector<T>& v) {
  return changedElements(v, [&](const T& x) { return retyped(s, x); });
}

template <class T>
std::optional<List<T>> retyped(const SubstApplier& s, const List<T>& v) {
  std::optional<std::vector<T>> out = retyped(s, v.vec());
  if (!out) return std::nullopt;
  return List<T>(std::move(*out));
}

template <class A, class B>
std::optional<std::pair<A, B>> retyped(const SubstApplier& s, const std::pair<A, B>& p) {
  std::optional<A> a = retyped(s, p.first);
  std::optional<B> b = retyped(s, p.second);
  if (!a && !b) return std::nullopt;
  return std::pair<A, B>(a ? std::move(*a) : p.first, b ? std::move(*b) : p.second);
}

}  // namespace solve_detail

// The node with the substitution applied to every annotation; each must be the checker's.
template <class T>
T applyToTyped(const SubstApplier& s, T node) {
  if (std::optional<T> out = solve_detail::retyped(s, node)) return std::move(*out);
  return node;
}

// term is the definition (or expression) as it was before checking; it names the failure.
template <class Node, class Term>
Solved<Node> doTypingP(TypeState& st, std::vector<DTypeTerm> types, Node node, const Term& term) {
  UnifyResult r = unifyPP(getConstraints(st));
  if (!r.ok()) failTyping(st, *r.failure, show(term), prettyShow(term));
  updateVarTypeBinds(st, r.subst);
  const SubstApplier applier(r.subst);
  for (DTypeTerm& t : types)
    if (std::optional<DTypeTerm> c = applier.changed(t)) t = std::move(*c);
  node = applyToTyped(applier, std::move(node));
  return Solved<Node>{std::move(types), std::move(node), std::move(r.subst)};
}

}  // namespace lumbra
