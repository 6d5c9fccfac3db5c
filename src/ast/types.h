#pragma once
// Type terms, the typed annotation, the built-in names and the fresh-name helpers.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/counted.h"
#include "ast/list.h"
#include "ast/node.h"

namespace lumbra {

struct DTypeTerm;

struct DTypeVar {
  std::string name;
  LUMBRA_NODE(DTypeVar, name)
};

// The type constructor applied to its parameters; printed as "DTypeTerm".
struct DTypeCon {
  std::string name;
  List<DTypeTerm> params;  // shared: copying a type copies no parameters
  LUMBRA_NODE_NAMED(DTypeCon, "DTypeTerm", name, params)
};

// A type term is immutable and shared: type checking copies types all the time, and a copy
// is the copy of one pointer. It reads like a sum type (is, as, tryAs, alternatives).
struct DTypeTerm {
  using V = std::variant<DTypeVar, DTypeCon>;
  template <class T>
    requires(isAlternativeOf<std::remove_cvref_t<T>, V>)
  DTypeTerm(T&& x) : p_(Counted<const V>::make(std::forward<T>(x))) {}  // NOLINT: implicit by design
  template <class T>
  bool is() const { return std::holds_alternative<T>(*p_); }
  template <class T>
  const T& as() const { return std::get<T>(*p_); }
  template <class T>
  const T* tryAs() const { return std::get_if<T>(&*p_); }
  const V& alternatives() const { return *p_; }
  bool operator==(const DTypeTerm& o) const { return p_ == o.p_ || *p_ == *o.p_; }

 private:
  Counted<const V> p_;
};

void showTo(std::string& out, const DTypeTerm& t, int prec);

// The annotation of every node from normalization on: its type and the names it depends on.
struct DASTData {
  DTypeTerm typeOf;
  List<std::string> depOf;  // shared between the nodes a pass leaves with the same names
  static constexpr std::string_view kName = "DASTData";
  static constexpr const char* kFieldNames[] = {"typeOf", "depOf"};
  auto fields() const { return std::tie(typeOf, depOf); }
  auto fields() { return std::tie(typeOf, depOf); }
  bool operator==(const DASTData&) const = default;
};

const DTypeTerm& typeDTInt();
const DTypeTerm& typeDTBool();
const DTypeTerm& typeDTString();
const DTypeTerm& typeDTDouble();
const DTypeTerm& typeNull();
inline constexpr const char* resultTypeVarName = "@@ResultingType@@";

DTypeTerm typeVar(std::string name);
DTypeTerm typeSolid(std::string name);
DTypeTerm typeRecord(std::string name, std::vector<DTypeTerm> params);
DTypeTerm typeTuple(std::vector<DTypeTerm> components);
DTypeTerm typeFunction(const std::vector<DTypeTerm>& types);
DTypeTerm typeVertex(std::vector<DTypeTerm> params);
DTypeTerm typeGraph(std::vector<DTypeTerm> params);
DTypeTerm typePair(std::vector<DTypeTerm> params);

const std::vector<DTypeTerm>& getTupleTypes(const DTypeTerm& t);
const std::string& getTypeName(const DTypeTerm& t);
const DTypeTerm& getInputType(const DTypeTerm& t);
const DTypeTerm& getVertexType(const DTypeTerm& t);
const DTypeTerm& getEdgeType(const DTypeTerm& t);
bool isPrimitive(const std::string& name);

inline const DTypeTerm& typeOf(const DASTData& d) { return d.typeOf; }
inline const std::vector<std::string>& depOf(const DASTData& d) { return d.depOf; }

// One-line text of a type term, as messages and the typed printer show it.
std::string prettyShow(const DTypeTerm& t);
// One line "name::type" per binding, each ending with a newline.
std::string prettyShow(const std::vector<std::pair<std::string, DTypeTerm>>& bindings);

using TypeScheme = DTypeTerm;  // a term over the scheme variables "a" and "b"
// The 25 built-in names with their type schemes, in their fixed order.
const std::vector<std::pair<std::string, TypeScheme>>& initEnv();

// base + "_X" + counter in lower-case hexadecimal; returns the name and counter + 1.
std::pair<std::string, int64_t> genNewName(int64_t counter, const std::string& base);
// Appends the counter of a fresh name in lower-case hexadecimal.
void appendHex(std::string& out, int64_t counter);
inline const std::string& getBaseName(const std::string& name) { return name; }

template <class T, class Proj, class Key>
std::optional<T> lookupBy(Proj proj, const Key& key, const std::vector<T>& list) {
  for (const T& x : list)
    if (proj(x) == key) return x;
  return std::nullopt;
}

}  // namespace lumbra
