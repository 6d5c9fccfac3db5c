/*
 * Builds, takes apart and prints type terms, and supplies the built-in environment and fresh
 * names. Every compound type is a DTypeCon told apart by its name: "->" for functions, "(,)" for
 * tuples, and "Vertex", "Graph" or "Pair" with two parameters. The accessors check that name and
 * throw InternalError on another shape, so a wrong type stops at the accessor. Shared terms and
 * the environment are function-local statics, built on first use.
 */
#include "ast/types.h"

#include <charconv>

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

namespace {

// The reference points into t, so t must outlive it. The caller's name goes into the message, as
// in "getTypeName of the type variable a".
const DTypeCon& asCon(const DTypeTerm& t, const char* what) {
  const auto* c = t.tryAs<DTypeCon>();
  if (!c) throw InternalError(std::string(what) + " of the type variable " + prettyShow(t));
  return *c;
}

// The one place where the parameter count of Vertex, Graph and Pair is checked when they are
// built.
DTypeTerm typeWithTwo(const char* name, std::vector<DTypeTerm> params) {
  if (params.size() != 2)
    throw InternalError(std::string("the type ") + name + " takes exactly two parameters");
  return typeRecord(name, std::move(params));
}

std::string join(const std::vector<DTypeTerm>& ts, const char* sep) {
  std::string out;
  for (size_t i = 0; i < ts.size(); ++i) {
    if (i) out += sep;
    out += prettyShow(ts[i]);
  }
  return out;
}

}  // namespace

// Returns a reference to a single term per type, so repeated uses share it and equality can
// succeed on the pointer alone.
#define LUMBRA_SOLID(fn, nm)                   \
  const DTypeTerm& fn() {                      \
    static const DTypeTerm t = typeSolid(nm);  \
    return t;                                  \
  }
LUMBRA_SOLID(typeDTInt, "Int")
LUMBRA_SOLID(typeDTBool, "Bool")
LUMBRA_SOLID(typeDTString, "String")
LUMBRA_SOLID(typeDTDouble, "Double")
LUMBRA_SOLID(typeNull, "Null")
#undef LUMBRA_SOLID

DTypeTerm typeVar(std::string name) { return DTypeVar{std::move(name)}; }
DTypeTerm typeSolid(std::string name) { return DTypeCon{std::move(name), {}}; }
DTypeTerm typeRecord(std::string name, std::vector<DTypeTerm> params) {
  return DTypeCon{std::move(name), std::move(params)};
}
// The name "(,)" is the same for any number of components; the arity is the length of params.
DTypeTerm typeTuple(std::vector<DTypeTerm> components) {
  return typeRecord("(,)", std::move(components));
}

// Curries to the right: {a, b, c} becomes a -> (b -> c). A single type is returned as it is, which
// gives a function of no arguments the type of its result.
DTypeTerm typeFunction(const std::vector<DTypeTerm>& types) {
  if (types.empty()) throw InternalError("typeFunction of no types");
  DTypeTerm result = types.back();
  // The decrement sits in the condition because i is unsigned. With three types the body runs for
  // i = 1 and then 0; with one type it does not run.
  for (size_t i = types.size() - 1; i-- > 0;) result = typeRecord("->", {types[i], result});
  return result;
}

DTypeTerm typeVertex(std::vector<DTypeTerm> params) { return typeWithTwo("Vertex", std::move(params)); }
DTypeTerm typeGraph(std::vector<DTypeTerm> params) { return typeWithTwo("Graph", std::move(params)); }
DTypeTerm typePair(std::vector<DTypeTerm> params) { return typeWithTwo("Pair", std::move(params)); }

const std::vector<DTypeTerm>& getTupleTypes(const DTypeTerm& t) {
  const DTypeCon& c = asCon(t, "getTupleTypes");
  if (c.name != "(,)") throw InternalError("getTupleTypes of " + prettyShow(t));
  return c.params;
}

const std::string& getTypeName(const DTypeTerm& t) { return asCon(t, "getTypeName").name; }

// Gives the first argument only: for a -> (b -> c) the result is a.
const DTypeTerm& getInputType(const DTypeTerm& t) {
  const DTypeCon& c = asCon(t, "getInputType");
  if (c.name != "->" || c.params.empty()) throw InternalError("getInputType of " + prettyShow(t));
  return c.params[0];
}

const DTypeTerm& getVertexType(const DTypeTerm& t) {
  const DTypeCon& c = asCon(t, "getVertexType");
  if (c.name != "Graph" || c.params.size() != 2)
    throw InternalError("getVertexType of " + prettyShow(t));
  return c.params[0];
}

const DTypeTerm& getEdgeType(const DTypeTerm& t) {
  const DTypeCon& c = asCon(t, "getEdgeType");
  if (c.name != "Graph" || c.params.size() != 2)
    throw InternalError("getEdgeType of " + prettyShow(t));
  return c.params[1];
}

bool isPrimitive(const std::string& name) {
  return name == "Int" || name == "Bool" || name == "String" || name == "Double";
}

std::string prettyShow(const DTypeTerm& t) {
  if (const auto* v = t.tryAs<DTypeVar>()) return v->name;
  const DTypeCon& c = t.as<DTypeCon>();
  // Must come before the test for empty params, so that an empty tuple prints as "()" and not as
  // its name.
  if (c.name == "(,)") return "(" + join(c.params, ", ") + ")";
  if (c.name == "->" && c.params.size() == 2)
    return "(" + prettyShow(c.params[0]) + " -> " + prettyShow(c.params[1]) + ")";
  if (c.params.empty()) return c.name;
  // Compound parameters bring their own parentheses, so nesting stays unambiguous, as in "(Graph
  // (Pair a b) Int)".
  return "(" + c.name + " " + join(c.params, " ") + ")";
}

std::string prettyShow(const std::vector<std::pair<std::string, DTypeTerm>>& bindings) {
  std::string out;
  for (const auto& [name, type] : bindings) out += name + "::" + prettyShow(type) + "\n";
  return out;
}

const std::vector<std::pair<std::string, TypeScheme>>& initEnv() {
  static const std::vector<std::pair<std::string, TypeScheme>> env = [] {
    // All entries reuse these two variables. They are placeholders within one entry and link
    // nothing between entries.
    const DTypeTerm a = typeVar("a"), b = typeVar("b");
    const DTypeTerm& boolT = typeDTBool();
    const DTypeTerm binary = typeFunction({a, a, a});
    const DTypeTerm compare = typeFunction({a, a, boolT});
    const DTypeTerm logic = typeFunction({boolT, boolT, boolT});
    const DTypeTerm pairAB = typePair({a, b});
    const DTypeTerm vertexAB = typeVertex({a, b});
    return std::vector<std::pair<std::string, TypeScheme>>{
        {"fst", typeFunction({typeTuple({a, b}), a})},
        {"snd", typeFunction({typeTuple({a, b}), b})},
        {"Pair", typeFunction({a, b, pairAB})},
        {"_fst", typeFunction({pairAB, a})},
        {"_snd", typeFunction({pairAB, b})},
        {"+", binary},
        {"/", binary},
        {"*", binary},
        {"-", binary},
        {"neg", typeFunction({a, a})},
        {"!=", compare},
        {"==", compare},
        {">=", compare},
        {"<=", compare},
        {"<", compare},
        {">", compare},
        {"||", logic},
        {"&&", logic},
        {"not", typeFunction({boolT, boolT})},
        {"min", binary},
        {"max", binary},
        {"mod", binary},
        {"val", typeFunction({vertexAB, a})},
        {"vid", typeFunction({vertexAB, typeDTInt()})},
        {"bot", a},
    };
  }();
  return env;
}

void appendHex(std::string& out, int64_t counter) {
  char hex[32];
  // The result of to_chars needs no error check: an int64_t takes at most 17 characters in base
  // 16, sign included.
  out.append(hex, std::to_chars(hex, hex + sizeof hex, counter, 16).ptr);
}

// Counter 1050 with base "x" gives "x_X41a" and 1051. The caller must carry the returned counter
// on, or the next name repeats.
std::pair<std::string, int64_t> genNewName(int64_t counter, const std::string& base) {
  std::string name = base;
  name += "_X";
  appendHex(name, counter);
  return {std::move(name), counter + 1};
}

// Prints the alternative directly, with the same precedence, so the wrapper adds nothing to the
// text.
void showTo(std::string& out, const DTypeTerm& t, int prec) {
  std::visit([&](const auto& alt) { showTo(out, alt, prec); }, t.alternatives());
}

}  // namespace lumbra
