#pragma once
// The two shapes every value of the compiler's own types takes, so that the textual form,
// equality and annotation mapping are written once for all of them:
//  - a variant struct names its constructor (kName) and lists its fields in order (fields());
//  - a sum type is a struct holding a std::variant of its variant structs (member v).
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

// Inside a variant struct: its printed constructor name and its fields, in declaration order.
#define LUMBRA_NODE(Type, ...)                                   \
  static constexpr std::string_view kName = #Type;               \
  auto fields() const { return std::tie(__VA_ARGS__); }          \
  auto fields() { return std::tie(__VA_ARGS__); }                \
  bool operator==(const Type&) const = default;

// The same where the C++ struct name differs from the printed constructor name.
#define LUMBRA_NODE_NAMED(Type, Printed, ...)                    \
  static constexpr std::string_view kName = Printed;             \
  auto fields() const { return std::tie(__VA_ARGS__); }          \
  auto fields() { return std::tie(__VA_ARGS__); }                \
  bool operator==(const Type&) const = default;

// A variant struct without any field.
#define LUMBRA_NODE0(Type)                                       \
  static constexpr std::string_view kName = #Type;               \
  auto fields() const { return std::tuple<>(); }                 \
  auto fields() { return std::tuple<>(); }                       \
  bool operator==(const Type&) const = default;

namespace lumbra {

// Whether T is exactly one of the variant's alternatives. The conversion into a sum type
// asks only this, never whether the variant could be built from T: that question would
// make the compiler look at the sum type's own constructors while it is still incomplete,
// which clang rejects as a self-referential constraint.
template <class T, class Variant>
inline constexpr bool isAlternativeOf = false;
template <class T, class... Alts>
inline constexpr bool isAlternativeOf<T, std::variant<Alts...>> = (std::is_same_v<T, Alts> || ...);

}  // namespace lumbra

// Inside a sum type: the variant of its alternatives and an implicit conversion from each.
#define LUMBRA_SUM(Type, ...)                                                        \
  using V = std::variant<__VA_ARGS__>;                                               \
  V v;                                                                               \
  template <class T>                                                                 \
    requires(::lumbra::isAlternativeOf<std::remove_cvref_t<T>, V>)                   \
  Type(T&& x) : v(std::forward<T>(x)) {}                                             \
  template <class T>                                                                 \
  bool is() const { return std::holds_alternative<T>(v); }                           \
  template <class T>                                                                 \
  const T& as() const { return std::get<T>(v); }                                     \
  template <class T>                                                                 \
  const T* tryAs() const { return std::get_if<T>(&v); }                              \
  bool operator==(const Type&) const = default;

namespace lumbra {

template <class T>
concept VariantStruct = requires(const T& t) {
  T::kName;
  t.fields();
};

template <class T>
concept SumType = requires(const T& t) {
  typename T::V;
  t.v;
};

}  // namespace lumbra
