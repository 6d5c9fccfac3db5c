#pragma once
// The one-line textual form of every value of the compiler's own types: constructor syntax,
// with a field that has fields of its own in parentheses. Written once, over the shapes of
// node.h; dumps and many messages embed it.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "ast/box.h"
#include "ast/list.h"
#include "ast/node.h"
#include "ast/show_text.h"

namespace lumbra {

// Precedence of a value that is a field of a variant.
inline constexpr int kFieldPrec = 11;

void showTo(std::string& out, int64_t v, int prec);
void showTo(std::string& out, int v, int prec);
void showTo(std::string& out, double v, int prec);
void showTo(std::string& out, bool v, int prec);
void showTo(std::string& out, const std::string& v, int prec);
template <class T>
void showTo(std::string& out, const std::vector<T>& v, int prec);
template <class A, class B>
void showTo(std::string& out, const std::pair<A, B>& v, int prec);
template <class... Ts>
void showTo(std::string& out, const std::tuple<Ts...>& v, int prec);
template <class T>
void showTo(std::string& out, const std::optional<T>& v, int prec);
template <class T>
void showTo(std::string& out, const Box<T>& v, int prec);
template <class T>
void showTo(std::string& out, const List<T>& v, int prec);
template <VariantStruct T>
void showTo(std::string& out, const T& v, int prec);
template <SumType T>
void showTo(std::string& out, const T& v, int prec);

template <class T>
std::string show(const T& value) {
  std::string out;
  showTo(out, value, 0);
  return out;
}

// The decimal form of a double without its sign: shortest round-trip digits, fixed notation
// from 0.1 up to 10^7, exponent notation outside.
std::string showDoubleMagnitude(double magnitude);

// ---- definitions ----

template <class T>
void showTo(std::string& out, const std::vector<T>& v, int) {
  out += '[';
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    showTo(out, v[i], 0);
  }
  out += ']';
}

template <class A, class B>
void showTo(std::string& out, const std::pair<A, B>& v, int) {
  out += '(';
  showTo(out, v.first, 0);
  out += ',';
  showTo(out, v.second, 0);
  out += ')';
}

template <class... Ts>
void showTo(std::string& out, const std::tuple<Ts...>& v, int) {
  out += '(';
  bool first = true;
  std::apply(
      [&](const auto&... xs) {
        ((out += (first ? "" : ","), first = false, showTo(out, xs, 0)), ...);
      },
      v);
  out += ')';
}

template <class T>
void showTo(std::string& out, const std::optional<T>& v, int prec) {
  if (!v) {
    out += "Nothing";
    return;
  }
  if (prec >= kFieldPrec) out += '(';
  out += "Just ";
  showTo(out, *v, kFieldPrec);
  if (prec >= kFieldPrec) out += ')';
}

template <class T>
void showTo(std::string& out, const Box<T>& v, int prec) {
  showTo(out, *v, prec);
}

template <class T>
void showTo(std::string& out, const List<T>& v, int prec) {
  showTo(out, v.vec(), prec);
}

template <class T>
concept NamedFieldRecord = requires { T::kFieldNames; };

template <VariantStruct T>
void showTo(std::string& out, const T& v, int prec) {
  const auto fields = v.fields();
  constexpr size_t n = std::tuple_size_v<decltype(fields)>;
  if constexpr (n == 0) {
    out += T::kName;
  } else {
    if (prec >= kFieldPrec) out += '(';
    out += T::kName;
    if constexpr (NamedFieldRecord<T>) {
      out += " {";
      size_t i = 0;
      std::apply(
          [&](const auto&... xs) {
            ((out += (i ? ", " : ""), out += T::kFieldNames[i++], out += " = ", showTo(out, xs, 0)),
             ...);
          },
          fields);
      out += '}';
    } else {
      std::apply([&](const auto&... xs) { ((out += ' ', showTo(out, xs, kFieldPrec)), ...); },
                 fields);
    }
    if (prec >= kFieldPrec) out += ')';
  }
}

template <SumType T>
void showTo(std::string& out, const T& v, int prec) {
  std::visit([&](const auto& alt) { showTo(out, alt, prec); }, v.v);
}

}  // namespace lumbra
