/*
 * Builds the simple IR types and prints them with unit annotations. Printing writes "()" wherever
 * a written type has an annotation, without reading the stored one, while the builders fill in
 * default annotations so that structural equality compares only the types themselves. Tuples and
 * records are handled recursively in both.
 */
#include "ir/ir.h"

#include "ast/show_text.h"

namespace lumbra {

namespace {

// Parentheses are needed only when the text is an argument of an enclosing constructor; closeField
// must get the same prec to stay balanced.
void openField(std::string& out, int prec) {
  if (prec >= kFieldPrec) out += '(';
}
void closeField(std::string& out, int prec) {
  if (prec >= kFieldPrec) out += ')';
}

void showUnitTypes(std::string& out, const List<DType>& types);

// A written type whose annotations all stand for the unit value "()".
void showUnitType(std::string& out, const DType& type, int prec) {
  std::visit(
      [&](const auto& alt) {
        using T = std::decay_t<decltype(alt)>;
        openField(out, prec);
        out += T::kName;
        if constexpr (std::is_same_v<T, DTTuple>) {
          out += ' ';
          showUnitTypes(out, alt.items);
        } else if constexpr (std::is_same_v<T, DTRecord>) {
          // The record's name is itself a constructor node with an annotation, hence the inner
          // parentheses and their own "()".
          out += " (";
          out += DConstructor::kName;
          out += ' ';
          out += showText(alt.name.name);
          out += " ()) ";
          showUnitTypes(out, alt.params);
        }
        out += " ()";
        closeField(out, prec);
      },
      type.v);
}

void showUnitTypes(std::string& out, const List<DType>& types) {
  out += '[';
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) out += ',';
    // Brackets and commas already delimit list items, so they are shown at precedence 0.
    showUnitType(out, types[i], 0);
  }
  out += ']';
}

// Rebuilds the type from the leaves up, since nodes are immutable; types other than tuples and
// records consist of their annotation alone.
DType withUnitAnn(const DType& type) {
  return std::visit(
      [](const auto& alt) -> DType {
        using T = std::decay_t<decltype(alt)>;
        if constexpr (std::is_same_v<T, DTTuple>) {
          std::vector<DType> items;
          for (const DType& t : alt.items) items.push_back(withUnitAnn(t));
          return DTTuple{List<DType>(std::move(items)), Ann()};
        } else if constexpr (std::is_same_v<T, DTRecord>) {
          std::vector<DType> params;
          for (const DType& t : alt.params) params.push_back(withUnitAnn(t));
          return DTRecord{DConstructor{alt.name.name, Ann()}, List<DType>(std::move(params)), Ann()};
        } else {
          return T{Ann()};
        }
      },
      type.v);
}

}  // namespace

void showTo(std::string& out, const IRSimpleType& t, int prec) {
  openField(out, prec);
  out += IRSimpleType::kName;
  out += ' ';
  // The nested type is always an argument here, so DTInt comes out as "(DTInt ())" whatever prec
  // is.
  showUnitType(out, t.type, kFieldPrec);
  closeField(out, prec);
}

IRType irIntType() { return IRSimpleType{DTInt{Ann()}}; }
IRType irBoolType() { return IRSimpleType{DTBool{Ann()}}; }
IRType irDoubleType() { return IRSimpleType{DTDouble{Ann()}}; }
IRType irStringType() { return IRSimpleType{DTString{Ann()}}; }
IRType irSimpleType(const DType& type) { return IRSimpleType{withUnitAnn(type)}; }

}  // namespace lumbra
