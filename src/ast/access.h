#pragma once
// Uniform access to annotations and to the names a node binds.
#include <deque>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ast/error.h"
#include "ast/tree.h"

namespace lumbra {

using AnnMap = std::function<Ann(const Ann&)>;

// ---- getData / setData: the node's own annotation, its last field ----

template <VariantStruct T>
const Ann& getData(const T& node) {
  const auto fields = node.fields();
  return std::get<std::tuple_size_v<decltype(fields)> - 1>(fields);
}

namespace access_detail {
// The node built from its own fields but the last, and the given annotation: the old
// annotation is never copied only to be replaced.
template <class T, size_t... I>
T withAnn(const T& node, Ann&& ann, std::index_sequence<I...>) {
  [[maybe_unused]] const auto fields = node.fields();
  return T{std::get<I>(fields)..., std::move(ann)};
}
}  // namespace access_detail

template <VariantStruct T>
T setData(Ann&& ann, const T& node) {
  constexpr size_t n = std::tuple_size_v<decltype(node.fields())>;
  return access_detail::withAnn(node, std::move(ann), std::make_index_sequence<n - 1>{});
}
template <VariantStruct T>
T setData(const Ann& ann, const T& node) {
  return setData(Ann(ann), node);
}

void requireNoCheckTerm(const DExpr& e);

// The node's own annotation, to be changed in place.
template <VariantStruct T>
Ann& dataRef(T& node) {
  auto fields = node.fields();
  return std::get<std::tuple_size_v<decltype(fields)> - 1>(fields);
}
template <SumType T>
Ann& dataRef(T& node) {
  if constexpr (std::is_same_v<T, DExpr>) requireNoCheckTerm(node);
  return std::visit([](auto& alt) -> Ann& { return dataRef(alt); }, node.v);
}

template <SumType T>
const Ann& getData(const T& node) {
  if constexpr (std::is_same_v<T, DExpr>) requireNoCheckTerm(node);
  return std::visit([](const auto& alt) -> const Ann& { return getData(alt); }, node.v);
}

template <SumType T>
T setData(Ann&& ann, const T& node) {
  if constexpr (std::is_same_v<T, DExpr>) requireNoCheckTerm(node);
  return std::visit([&](const auto& alt) -> T { return setData(std::move(ann), alt); }, node.v);
}
template <SumType T>
T setData(const Ann& ann, const T& node) {
  return setData(Ann(ann), node);
}

// ---- mapData: the whole subtree rebuilt with every annotation mapped ----
// The mapping is any callable from const Ann& to Ann (an AnnMap or a lambda); taken as its
// own type, a lambda is called directly at every annotation.

template <class F, class T>
T mapData(const F& f, const T& node);

namespace access_detail {

// Each field of a node, rebuilt with its annotations mapped.
template <class F, class T>
Box<T> mapped(const F& f, const Box<T>& b);
template <class F, class T>
std::vector<T> mapped(const F& f, const std::vector<T>& v);
template <class F, class T>
List<T> mapped(const F& f, const List<T>& v);
template <class F, class A, class B>
std::pair<A, B> mapped(const F& f, const std::pair<A, B>& p);

template <class F, class X>
X mapped(const F& f, const X& x) {
  if constexpr (std::is_same_v<X, Ann>)
    return f(x);
  else if constexpr ((VariantStruct<X> || SumType<X>) && !std::is_same_v<X, AlexPosn>)
    return mapData(f, x);
  else
    return x;  // names, literals and positions stay as they are
}
template <class F, class T>
Box<T> mapped(const F& f, const Box<T>& b) {
  return Box<T>(mapData(f, *b));
}
template <class F, class T>
std::vector<T> mapped(const F& f, const std::vector<T>& v) {
  std::vector<T> out;
  out.reserve(v.size());
  for (const T& x : v) out.push_back(mapped(f, x));
  return out;
}
template <class F, class T>
List<T> mapped(const F& f, const List<T>& v) {
  return mapped(f, v.vec());
}
template <class F, class A, class B>
std::pair<A, B> mapped(const F& f, const std::pair<A, B>& p) {
  return {mapped(f, p.first), mapped(f, p.second)};
}

}  // namespace access_detail

template <class F, class T>
T mapData(const F& f, const T& node) {
  if constexpr (SumType<T>) {
    if constexpr (std::is_same_v<T, DExpr>) requireNoCheckTerm(node);
    return std::visit([&](const auto& alt) -> T { return mapData(f, alt); }, node.v);
  } else {
    // Built from the mapped fields, so no child is copied only to be replaced.
    return std::apply([&](const auto&... fs) { return T{access_detail::mapped(f, fs)...}; },
                      node.fields());
  }
}

template <class F, class T>
std::vector<T> mmapData(const F& f, const std::vector<T>& nodes) {
  std::vector<T> out;
  out.reserve(nodes.size());
  for (const T& n : nodes) out.push_back(mapData(f, n));
  return out;
}

// ---- Names a node binds ----

using NameSupply = std::deque<std::string>;  // taken from the front

// The names of the variables, in order.
std::vector<std::string> namesOf(const std::vector<DVar>& vars);

std::vector<std::string> getNames(const DGen& n);
std::vector<std::string> getNames(const DConstructor& n);
std::vector<std::string> getNames(const DVar& n);
std::vector<std::string> getNames(const DField& n);
std::vector<std::string> getNames(const DFun& n);
std::vector<std::string> getNames(const DRecordSpec& n);
std::vector<std::string> getNames(const DSmplDef& n);
std::vector<std::string> getNames(const DDefGraphVar& n);
std::vector<std::string> getNames(const DDefGraphFun& n);
std::vector<std::string> getNames(const DDefVertInit& n);
std::vector<std::string> getNames(const DDefVertComp& n);
std::vector<std::string> getNames(const DGroundDef& n);
std::vector<std::string> getNames(const DProg& n);
std::vector<std::string> getNames(const DProgramSpec& n);

// Each returns the node with its names replaced from the front of the supply, and the rest.
std::pair<DGen, NameSupply> setNames(const DGen& n, NameSupply supply);
std::pair<DConstructor, NameSupply> setNames(const DConstructor& n, NameSupply supply);
std::pair<DVar, NameSupply> setNames(const DVar& n, NameSupply supply);
std::pair<DField, NameSupply> setNames(const DField& n, NameSupply supply);
std::pair<DFun, NameSupply> setNames(const DFun& n, NameSupply supply);
std::pair<DRecordSpec, NameSupply> setNames(const DRecordSpec& n, NameSupply supply);
std::pair<DSmplDef, NameSupply> setNames(const DSmplDef& n, NameSupply supply);
std::pair<DDefGraphVar, NameSupply> setNames(const DDefGraphVar& n, NameSupply supply);
std::pair<DDefGraphFun, NameSupply> setNames(const DDefGraphFun& n, NameSupply supply);
std::pair<DDefVertInit, NameSupply> setNames(const DDefVertInit& n, NameSupply supply);
std::pair<DDefVertComp, NameSupply> setNames(const DDefVertComp& n, NameSupply supply);
std::pair<DGroundDef, NameSupply> setNames(const DGroundDef& n, NameSupply supply);
std::pair<DProg, NameSupply> setNames(const DProg& n, NameSupply supply);
std::pair<DProgramSpec, NameSupply> setNames(const DProgramSpec& n, NameSupply supply);

template <class T>
std::string getName(const T& node) {
  const std::vector<std::string> names = getNames(node);
  if (names.empty()) throw InternalError("getName of a node that binds no name");
  return names.front();
}

// The type and the replaced type of a node annotated with DASTData.
const DTypeTerm& getType(const Ann& ann);
template <class T>
const DTypeTerm& getType(const T& node) {
  return getType(getData(node));
}
Ann withType(const DTypeTerm& type, const Ann& ann);
template <class T>
T setType(const DTypeTerm& type, const T& node) {
  return setData(withType(type, getData(node)), node);
}

// Walks that share what they leave unchanged return nothing for such a node. These put
// such results together: the elements of a sequence, with every element `f` leaves
// unchanged kept as it is, or nothing when it leaves them all (the elements before the
// first changed one are copied only once one changes); and a child, rebuilt or kept.
template <class Seq, class F>
auto changedElements(const Seq& v, F&& f)
    -> std::optional<std::vector<typename decltype(f(v[0]))::value_type>> {
  using T = typename decltype(f(v[0]))::value_type;
  std::optional<std::vector<T>> out;
  for (size_t i = 0; i < v.size(); ++i) {
    std::optional<T> x = f(v[i]);
    if (x && !out) {
      out.emplace();
      out->reserve(v.size());
      out->insert(out->end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (out) out->push_back(x ? std::move(*x) : v[i]);
  }
  return out;
}

template <class T>
Box<T> changedOr(const Box<T>& old, std::optional<T> changed) {
  return changed ? Box<T>(std::move(*changed)) : old;
}

}  // namespace lumbra
