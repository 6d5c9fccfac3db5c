/*
 * Brings the body of a vertex computation or initialisation into the form of a constructor applied
 * to variables and constants. A body that is already a constructor application goes straight to
 * splitToDefs. Another body is first taken apart field by field, using the record declaration that
 * its type names, and rebuilt as such an application. The fresh-name counter runs through the
 * definitions in program order, so each one continues where the last stopped.
 */
#include "passes/record_output.h"

#include <string>

#include "ast/access.h"
#include "ast/error.h"
#include "passes/checker_services.h"

namespace lumbra {

namespace {
template <class VertexDef>
std::pair<VertexDef, int64_t> normVCOutputP(const std::vector<DRecordSpec>& lookup,
                                            const VertexDef& def, int64_t counter);
std::vector<DRecordSpec> lookupList(const std::vector<DRecordSpec>& records);
}  // namespace

std::pair<DProgramSpec, int64_t> normalizeVertCompRecordOutputExp(const DProgramSpec& program,
                                                                  int64_t counter) {
  const std::vector<DRecordSpec> lookup = lookupList(program.records);
  DProgramSpec out = program;
  std::vector<DGroundDef> defs;
  for (const DGroundDef& g : program.prog.defs) {
    if (const auto* vc = g.tryAs<DGDefVC>()) {
      auto [def, next] = normVCOutputP(lookup, vc->def, counter);
      counter = next;
      defs.push_back(DGDefVC{std::move(def), vc->ann});
    } else if (const auto* vi = g.tryAs<DGDefVI>()) {
      auto [def, next] = normVCOutputP(lookup, vi->def, counter);
      counter = next;
      defs.push_back(DGDefVI{std::move(def), vi->ann});
    } else {
      defs.push_back(g);
    }
  }
  out.prog.defs = std::move(defs);
  return {std::move(out), counter};
}

std::pair<DDefVertComp, int64_t> normalizeVertCompRecordOutputExpP(
    const std::vector<DRecordSpec>& records, const DDefVertComp& vc, int64_t counter) {
  return normVCOutputP(lookupList(records), vc, counter);
}

namespace {

std::vector<DRecordSpec> lookupList(const std::vector<DRecordSpec>& records) {
  std::vector<DRecordSpec> out = records;
  // The record of "Null" goes last, so findRecord, which takes the first match, prefers a declared
  // record of the same name.
  out.push_back(nullRecordSpec());
  return out;
}

std::string getNewName(int64_t& counter, const std::string& base) {
  auto [name, next] = genNewName(counter, base);
  counter = next;
  return name;
}

struct Split {
  std::vector<DSmplDef> defs;
  DExpr body;
};

// Moves every argument that is neither a variable nor a constant into a new definition.
Split splitToDefs(int64_t& counter, const DExpr& e) {
  const auto* ap = e.tryAs<DConsAp>();
  if (!ap) throw InternalError("record output: splitting something other than a constructor application");
  std::vector<DSmplDef> defs;
  std::vector<DExpr> args;
  for (const DExpr& arg : ap->args) {
    // For C(v, a + b, 1) the arguments v and 1 stay, while a + b becomes the body of a new
    // definition whose variable takes its place. Argument order is kept.
    if (arg.is<DVExp>() || arg.is<DCExp>()) {
      args.push_back(arg);
      continue;
    }
    const Ann ann = getData(arg);
    const DVar var{getNewName(counter, "var"), ann};
    defs.push_back(DDefVar{var, {}, arg, ann});
    args.push_back(DVExp{var, ann});
  }
  return {std::move(defs), DConsAp{ap->cons, std::move(args), ap->ann}};
}

// The expression for field `index` of the record value e.
DExpr extractFieldExp(const DExpr& e, const std::pair<DField, DType>& field, size_t index) {
  // The field is taken from both branches and the condition is repeated for each field: if c then
  // P(a, b) else P(x, y) gives if c then a else x for field 0 and if c then b else y for field 1.
  if (const auto* x = e.tryAs<DIf>()) {
    DExpr t = extractFieldExp(*x->thenE, field, index);
    DExpr f = extractFieldExp(*x->elseE, field, index);
    // The old annotation carries the record's type, so the type is replaced by that of the
    // extracted field.
    const Ann ann = withType(getType(t), x->ann);
    return DIf{*x->cond, std::move(t), std::move(f), ann};
  }
  if (const auto* x = e.tryAs<DConsAp>()) {
    if (index >= x->args.size()) throw InternalError("record output: too few constructor arguments");
    return x->args[index];
  }
  const DTypeTerm fieldType = typingTypeExpression(field.second);
  // An access that yields a record is lengthened by one step: path [r] with field f becomes [r,
  // f], typed as f.
  if (const auto* x = e.tryAs<DFieldAcc>()) {
    std::vector<DField> path = x->path;
    path.push_back(setType(fieldType, field.first));
    return DFieldAcc{x->table, std::move(path), withType(fieldType, x->ann)};
  }
  if (const auto* x = e.tryAs<DFieldAccE>()) {
    std::vector<DField> path = x->path;
    path.push_back(setType(fieldType, field.first));
    return DFieldAccE{x->edge, std::move(path), withType(fieldType, x->ann)};
  }
  if (e.is<DVExp>()) throw UserError("not supported yet");
  if (e.is<DCheckTerm>()) throw InternalError("DCheckTerm is never made from source");
  throw UserError("something wrong!");
}

std::vector<DExpr> splitByFields(const DRecordSpec& record, const DExpr& e) {
  std::vector<DExpr> out;
  // Constructor arguments are matched to fields by position, so this must follow declaration
  // order.
  for (size_t i = 0; i < record.fieldTypes.size(); ++i)
    out.push_back(extractFieldExp(e, record.fieldTypes[i], i));
  return out;
}

const DRecordSpec& findRecord(const std::vector<DRecordSpec>& lookup, const DExpr& body) {
  const DTypeTerm& type = getType(body);
  // A body of an undetermined type (such as bot applied to arguments) builds no record either.
  if (!type.is<DTypeCon>()) throw UserError("unknown record type: " + prettyShow(type));
  const std::string& name = getTypeName(type);
  for (const DRecordSpec& r : lookup)
    if (getName(r) == name) return r;
  throw UserError("unknown record type: " + name);
}

Split normVCOutputExp(int64_t& counter, const std::vector<DRecordSpec>& lookup, const DExpr& body) {
  // No record is looked up on this path, so the constructor's name is not checked against the
  // declarations.
  if (body.is<DConsAp>()) return splitToDefs(counter, body);
  const DRecordSpec& record = findRecord(lookup, body);
  return splitToDefs(counter, DConsAp{record.name, splitByFields(record, body), getData(body)});
}

template <class VertexDef>
std::pair<VertexDef, int64_t> normVCOutputP(const std::vector<DRecordSpec>& lookup,
                                            const VertexDef& def, int64_t counter) {
  Split split = normVCOutputExp(counter, lookup, def.body);
  VertexDef out = def;
  // The new definitions follow the existing ones because their bodies were cut from the vertex
  // body and may refer to those locals.
  out.defs.insert(out.defs.end(), split.defs.begin(), split.defs.end());
  out.body = std::move(split.body);
  return {std::move(out), counter};
}

}  // namespace

}  // namespace lumbra
