/*
 * Lists and replaces the names a tree node binds, and reads or sets the type kept in an
 * annotation. For a given node, setNames takes from the front of the supply as many names as
 * getNames returns, in the same order, and hands back a copy of the node with the names left over.
 * Several nodes are renamed by passing the remainder of one call to the next. Nodes that wrap a
 * definition leave the work to the overload for the part they hold.
 */
#include "ast/access.h"

namespace lumbra {

namespace {

using Names = std::vector<std::string>;

std::string take(NameSupply& supply) {
  if (supply.empty()) throw InternalError("setNames with too short a name supply");
  // The string is moved out before pop_front destroys its slot. The supply shrinks in place, so
  // successive calls give successive names.
  std::string name = std::move(supply.front());
  supply.pop_front();
  return name;
}

// Renames a definition whose only bound name is its DFun.
template <class Def>
std::pair<Def, NameSupply> renameFunDef(const Def& def, NameSupply supply) {
  Def out = def;
  auto [fun, rest] = setNames(def.name, std::move(supply));
  out.name = std::move(fun);
  return {std::move(out), std::move(rest)};
}

}  // namespace

std::vector<std::string> namesOf(const std::vector<DVar>& vars) {
  std::vector<std::string> out;
  for (const DVar& v : vars) out.push_back(v.name);
  return out;
}

// The generic helpers in the header call this before they visit a DExpr, and mapData does so again
// at each DExpr it descends into.
void requireNoCheckTerm(const DExpr& e) {
  if (e.is<DCheckTerm>()) throw InternalError("DCheckTerm is never made from source");
}

// These names are fixed text, not read from the node.
Names getNames(const DGen& n) {
  if (n.is<DGenI>() || n.is<DGenO>()) return {"e", "u"};
  return {"u"};
}
Names getNames(const DConstructor& n) { return {n.name}; }
Names getNames(const DVar& n) { return {n.name}; }
Names getNames(const DField& n) { return {n.name}; }
// An operator counts as a name too, so a DBinOp gives its operator text.
Names getNames(const DFun& n) {
  if (const auto* f = n.tryAs<DFunName>()) return {f->name};
  return {n.as<DBinOp>().op};
}
// The record's own name comes first, then its fields. A record P with fields x and y gives P, x,
// y.
Names getNames(const DRecordSpec& n) {
  Names out{n.name.name};
  for (const auto& [field, type] : n.fieldTypes) out.push_back(field.name);
  return out;
}
// A function's parameters and local definitions are not listed, only its own name.
Names getNames(const DSmplDef& n) {
  if (const auto* f = n.tryAs<DDefFun>()) return getNames(f->name);
  if (const auto* v = n.tryAs<DDefVar>()) return {v->name.name};
  return namesOf(n.as<DDefTuple>().names);
}
Names getNames(const DDefGraphVar& n) { return {n.name.name}; }
Names getNames(const DDefGraphFun& n) { return getNames(n.name); }
Names getNames(const DDefVertInit& n) { return getNames(n.name); }
Names getNames(const DDefVertComp& n) { return getNames(n.name); }
Names getNames(const DGroundDef& n) {
  return std::visit([](const auto& g) { return getNames(g.def); }, n.v);
}
Names getNames(const DProg& n) { return getNames(n.name); }
Names getNames(const DProgramSpec& n) { return getNames(n.prog); }

// The node comes back unchanged, but its names are still used up, two for DGenI and DGenO and one
// otherwise, so that the names after them reach the right nodes.
std::pair<DGen, NameSupply> setNames(const DGen& n, NameSupply supply) {
  for (size_t i = getNames(n).size(); i > 0; --i) take(supply);
  return {n, std::move(supply)};
}
std::pair<DConstructor, NameSupply> setNames(const DConstructor& n, NameSupply supply) {
  DConstructor out = n;
  out.name = take(supply);
  return {std::move(out), std::move(supply)};
}
std::pair<DVar, NameSupply> setNames(const DVar& n, NameSupply supply) {
  DVar out = n;
  out.name = take(supply);
  return {std::move(out), std::move(supply)};
}
std::pair<DField, NameSupply> setNames(const DField& n, NameSupply supply) {
  DField out = n;
  out.name = take(supply);
  return {std::move(out), std::move(supply)};
}
std::pair<DFun, NameSupply> setNames(const DFun& n, NameSupply supply) {
  // Braces evaluate left to right, so take has removed the first name before the supply moves into
  // the result.
  if (const auto* f = n.tryAs<DFunName>()) return {DFunName{take(supply), f->ann}, std::move(supply)};
  return {DBinOp{take(supply), n.as<DBinOp>().ann}, std::move(supply)};
}
std::pair<DRecordSpec, NameSupply> setNames(const DRecordSpec& n, NameSupply supply) {
  DRecordSpec out = n;
  out.name.name = take(supply);
  for (auto& [field, type] : out.fieldTypes) field.name = take(supply);
  return {std::move(out), std::move(supply)};
}
std::pair<DSmplDef, NameSupply> setNames(const DSmplDef& n, NameSupply supply) {
  if (const auto* f = n.tryAs<DDefFun>()) return renameFunDef(*f, std::move(supply));
  if (const auto* v = n.tryAs<DDefVar>()) {
    DDefVar out = *v;
    out.name.name = take(supply);
    return {std::move(out), std::move(supply)};
  }
  DDefTuple out = n.as<DDefTuple>();
  // With names a, b and the supply x, y, z, the tuple becomes x, y and z is handed back.
  for (DVar& var : out.names) var.name = take(supply);
  return {std::move(out), std::move(supply)};
}
std::pair<DDefGraphVar, NameSupply> setNames(const DDefGraphVar& n, NameSupply supply) {
  DDefGraphVar out = n;
  out.name.name = take(supply);
  return {std::move(out), std::move(supply)};
}
std::pair<DDefGraphFun, NameSupply> setNames(const DDefGraphFun& n, NameSupply supply) {
  return renameFunDef(n, std::move(supply));
}
std::pair<DDefVertInit, NameSupply> setNames(const DDefVertInit& n, NameSupply supply) {
  return renameFunDef(n, std::move(supply));
}
std::pair<DDefVertComp, NameSupply> setNames(const DDefVertComp& n, NameSupply supply) {
  return renameFunDef(n, std::move(supply));
}
std::pair<DGroundDef, NameSupply> setNames(const DGroundDef& n, NameSupply supply) {
  return std::visit(
      [&](const auto& g) -> std::pair<DGroundDef, NameSupply> {
        auto out = g;
        // The visitor runs once, for the alternative held, so the captured supply is moved from
        // only once.
        auto [def, rest] = setNames(g.def, std::move(supply));
        out.def = std::move(def);
        return {std::move(out), std::move(rest)};
      },
      n.v);
}
std::pair<DProg, NameSupply> setNames(const DProg& n, NameSupply supply) {
  return renameFunDef(n, std::move(supply));
}
std::pair<DProgramSpec, NameSupply> setNames(const DProgramSpec& n, NameSupply supply) {
  DProgramSpec out = n;
  auto [prog, rest] = setNames(n.prog, std::move(supply));
  out.prog = std::move(prog);
  return {std::move(out), std::move(rest)};
}

// In a pair only the first half is looked at, and it must be a type term itself. The result refers
// into the annotation, which must outlive its use.
const DTypeTerm& getType(const Ann& ann) {
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return d->typeOf;
  if (const auto* p = std::get_if<AnnPair>(&ann.v))
    if (const auto* t = std::get_if<DTypeTerm>(&p->first->v)) return *t;
  throw InternalError("getType of a node without a type annotation");
}

// The dependencies survive only if the old annotation is DASTData. A text, position or pair is
// dropped and the new list is empty.
Ann withType(const DTypeTerm& type, const Ann& ann) {
  const auto* d = std::get_if<DASTData>(&ann.v);
  return DASTData{type, d ? d->depOf : List<std::string>{}};
}

}  // namespace lumbra
