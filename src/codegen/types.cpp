/*
 * Renders IR types, typed names and whole record declarations as text of the generated program.
 * sIRType is the base the name, parameter and method-head helpers build on, and ggStruct lays out
 * one record from them. The functions for user, aggregator, message and edge records each settle a
 * name, a field list and an operator set, then share structWithOperators. Differences between
 * targets are asked of the PregelGenerator.
 */
#include "codegen/types.h"

#include "codegen/lines.h"

namespace lumbra {

std::string sIRType(const PregelGenerator& gen, TypeConv conv, const IRType& type) {
  if (const auto* s = type.tryAs<IRSimpleType>())
    return conv == TypeConv::NoTypeConv ? gen.sDTypeSimple(s->type) : gen.sDType(s->type);
  // Arguments are printed by recursion with the same conversion and joined without spaces: a
  // vector of a user type E gives vector<E>.
  if (const auto* g = type.tryAs<IRGenericsType>()) {
    std::vector<std::string> args;
    for (const IRType& a : g->args) args.push_back(sIRType(gen, conv, a));
    return g->name + "<" + joinTexts(args, ",") + ">";
  }
  if (const auto* u = type.tryAs<IRUserType>()) return u->name;
  return "void";
}

std::string sIRNameAndType(const PregelGenerator& gen, const IRTypedName& var) {
  return sIRType(gen, TypeConv::NoTypeConv, var.second) + " " + var.first;
}

std::string sIRNameAndType2(const PregelGenerator& gen, const IRTypedName& var) {
  return sIRType(gen, TypeConv::WritableTypeConv, var.second) + " " + var.first;
}

std::string sFormals(const PregelGenerator& gen, const std::vector<IRTypedName>& params) {
  std::vector<std::string> texts;
  for (const IRTypedName& p : params) texts.push_back(sIRNameAndType(gen, p));
  return joinTexts(texts, ", ");
}

std::string sMethodDefHead(const PregelGenerator& gen, const IRType& result,
                           const std::string& name, const std::vector<IRTypedName>& params) {
  // The result and the parameters take the unconverted type names, while record members take the
  // Writable form through sIRNameAndType2.
  return sIRType(gen, TypeConv::NoTypeConv, result) + " " + name + "(" + sFormals(gen, params) +
         ")";
}

CodeLines ggStruct(const PregelGenerator& gen, int depth, const std::string& name,
                   const std::vector<IRTypedName>& fields) {
  CodeLines out{putDepth(depth, gen.sStructDecl(name)), putDepth(depth, "{")};
  for (const IRTypedName& f : fields) out.push_back(putDS(depth + 1, sIRNameAndType2(gen, f)));
  // Methods belong inside the braces, hence one level deeper and before the closing line.
  if (gen.fStructHasMethods()) appendLines(out, gen.ggStructMethods(depth + 1, name, fields));
  out.push_back(putDepth(depth, "};"));
  return out;
}

namespace {
// The record followed by the requested operators, where the target overloads them.
CodeLines structWithOperators(const PregelGenerator& gen, int depth, const std::string& name,
                              const std::vector<IRTypedName>& fields,
                              const std::vector<OOperator>& ops) {
  CodeLines out = ggStruct(gen, depth, name, fields);
  // Operators follow the closed record, so they use its own depth.
  if (gen.fOperatorOverload()) appendLines(out, gen.ggOperators(depth, ops, name, fields));
  return out;
}
}  // namespace

CodeLines ggIRTypeDecl(const PregelGenerator& gen, int depth, const IRTypeDecl& decl) {
  return structWithOperators(gen, depth, decl.name, decl.fieldList,
                             {OOperator::LtLt, OOperator::GtGt, OOperator::EqEq});
}

CodeLines ggIRAggStruct(const PregelGenerator& gen, int depth, const GenContext& ctx) {
  std::vector<IRTypedName> fields;
  for (const auto& [var, op] : ctx.aggStruct.fieldList) fields.push_back(var);
  return structWithOperators(gen, depth, gen.sAggStructName(), fields,
                             {OOperator::LtLt, OOperator::GtGt, OOperator::EqEq});
}

// sFromInMsg comes first, then sTagInMsg, then the program's fields. When neither extra is needed
// and the program has no fields, the list is empty.
std::vector<IRTypedName> msgStructFields(const PregelGenerator& gen, const GenContext& ctx) {
  std::vector<IRTypedName> fields;
  if (gen.fMsgNeedFrom()) fields.emplace_back(sFromInMsg, gen.tMsgFromType());
  // A single numbered tag in the context is enough to add the member, even for a target that does
  // not ask for it.
  if (gen.fMsgNeedTag() || !ctx.msgTagNumbers.empty())
    fields.emplace_back(sTagInMsg, gen.tMsgTagType());
  for (const IRTypedName& f : ctx.msgStruct.fieldList) fields.push_back(f);
  return fields;
}

CodeLines ggIRMsgStruct(const PregelGenerator& gen, int depth, const GenContext& ctx) {
  return structWithOperators(gen, depth, gen.sMsgStructName(), msgStructFields(gen, ctx),
                             {OOperator::LtLt, OOperator::GtGt});
}

CodeLines ggIREdgeStruct(const PregelGenerator& gen, int depth, const GenContext& ctx) {
  // The int member nb leads the record, so the list has an entry even when the program declares no
  // edge fields.
  std::vector<IRTypedName> fields{{"nb", irIntType()}};
  for (const IRTypedName& f : ctx.edgeStruct.fieldList) fields.push_back(f);
  return structWithOperators(gen, depth, gen.sEdgeStructName(), fields,
                             {OOperator::LtLt, OOperator::GtGt});
}

}  // namespace lumbra
