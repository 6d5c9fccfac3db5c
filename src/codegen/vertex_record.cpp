/*
 * Works out the members of the vertex record and prints its declaration. The program's fields are
 * flattened through inlineStruct if the target embeds records, and two-copy fields are then
 * doubled by dupCurPrev. vertexStructMembers puts the phase and subphase fields before them and
 * the aggregator and edge members after them. ggIRVertexStruct prints that list and drops the
 * owners, which only genVertexUserDataFields hands out.
 */
#include "codegen/vertex_record.h"

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/types.h"

namespace lumbra {

std::vector<IROwnedField> dupCurPrev(const std::vector<IROwnedField>& entries) {
  std::vector<IROwnedField> out;
  out.reserve(2 * entries.size());
  for (const auto& [var, owner] : entries) {
    out.emplace_back(IRTypedName{sPrevName(var.first), var.second}, owner);
    out.emplace_back(IRTypedName{sCurrName(var.first), var.second}, -1);
  }
  return out;
}

namespace {

// The fields of a record or pair type, before naming and flattening.
std::vector<IRTypedName> recordFields(const std::vector<IRTypeDecl>& decls, const IRType& type) {
  const auto* u = type.tryAs<IRUserType>();
  if (u == nullptr) throw InternalError("a generic or void type cannot be flattened");
  // Pair is built in: its members come from the type arguments, and decls is not searched for it.
  if (u->name == "Pair") {
    if (u->args.size() != 2) throw InternalError("a Pair type without exactly two arguments");
    return {{"_fst", u->args[0]}, {"_snd", u->args[1]}};
  }
  for (const IRTypeDecl& d : decls)
    if (d.name == u->name) return d.fieldList;
  throw InternalError("the record type " + u->name + " has no declaration");
}

void flatten(bool prefix, const std::vector<IRTypeDecl>& decls, const IRTypedName& field,
             std::vector<IRTypedName>& out) {
  if (field.second.is<IRSimpleType>()) {
    out.push_back(field);
    return;
  }
  // With prefix, a field p of type Pair<int, Pair<int, int>> becomes p__fst, p__snd__fst and
  // p__snd__snd: each level passes its joined name down.
  for (const IRTypedName& f : recordFields(decls, field.second))
    flatten(prefix, decls, prefix ? sConcatName(field.first, f) : f, out);
}

void flattenEntries(const PregelGenerator& gen, const GenContext& ctx,
                    const std::vector<IROwnedField>& entries, std::vector<IROwnedField>& out) {
  for (const auto& [var, owner] : entries) {
    if (!gen.fEmbedStruct()) {
      out.emplace_back(var, owner);
      continue;
    }
    // Each flattened member inherits the owner of the field it came from.
    for (IRTypedName& m : inlineStruct(true, ctx.typeDecls, var)) out.emplace_back(m, owner);
  }
}

}  // namespace

std::vector<IRTypedName> inlineStruct(bool prefix, const std::vector<IRTypeDecl>& decls,
                                      const IRTypedName& field) {
  std::vector<IRTypedName> out;
  flatten(prefix, decls, field, out);
  return out;
}

std::vector<IROwnedField> genVertexUserDataFields(const PregelGenerator& gen,
                                                  const GenContext& ctx) {
  std::vector<IROwnedField> out;
  flattenEntries(gen, ctx, ctx.vertexStruct.singleFields, out);
  // Flattening comes before doubling so that the suffix ends up last: for an embedding target, a
  // Pair p of ints gives p__fst_prev, p__fst_curr, p__snd_prev, p__snd_curr.
  std::vector<IROwnedField> doubled;
  flattenEntries(gen, ctx, ctx.vertexStruct.doubledFields, doubled);
  for (IROwnedField& e : dupCurPrev(doubled)) out.push_back(std::move(e));
  return out;
}

std::vector<IRTypedName> vertexStructMembers(const PregelGenerator& gen, const GenContext& ctx) {
  std::vector<IRTypedName> members{{ctx.vertexStruct.phaseField, irIntType()},
                                   {ctx.vertexStruct.subphaseField, irIntType()}};
  for (const auto& [var, owner] : genVertexUserDataFields(gen, ctx)) members.push_back(var);
  if (gen.fVertexHasAggr() && useAgg(ctx.aggStruct)) {
    members.emplace_back(sNeedAgg, irIntType());
    // An embedding target gets one member per aggregator field, its name prefixed by sAggInVertex;
    // other targets get a single member of the aggregator record type.
    if (gen.fEmbedStruct()) {
      for (const auto& [var, op] : ctx.aggStruct.fieldList)
        members.emplace_back(sAggInVertex + "_" + var.first, var.second);
    } else {
      members.emplace_back(sAggInVertex, simpleUserType(gen.sAggStructName()));
    }
  }
  if (gen.fVertexHasEdges()) {
    const IRType edges = IRGenericsType{"vector", {simpleUserType(gen.sEdgeStructName())}};
    members.emplace_back(sEdgesInVertex, edges);
    // The reverse list has the same type and is added only when the context asks for it.
    if (ctx.usesReverseEdges) members.emplace_back(sREdgesInVertex, edges);
  }
  return members;
}

CodeLines ggIRVertexStruct(const PregelGenerator& gen, int depth, const GenContext& ctx) {
  // Computed once, so that the declaration and the operators cover the same members in the same
  // order.
  const std::vector<IRTypedName> members = vertexStructMembers(gen, ctx);
  CodeLines out = ggStruct(gen, depth, gen.sVertStructName(), members);
  if (gen.fOperatorOverload())
    appendLines(out, gen.ggOperators(depth, {OOperator::LtLt, OOperator::GtGt},
                                     gen.sVertStructName(), members));
  return out;
}

}  // namespace lumbra
