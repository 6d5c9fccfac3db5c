#pragma once
// The vertex record of the generated program: every field the vertex keeps, record-valued
// fields flattened into one member per simple field, two-copy fields as _prev and _curr
// members, and the target's own members (aggregator contributions, edge lists).
#include <vector>

#include "codegen/generator.h"

namespace lumbra {

// Each entry twice: n_prev with the entry's owner, n_curr with owner -1.
std::vector<IROwnedField> dupCurPrev(const std::vector<IROwnedField>& entries);
// The simple members a field stands for, depth first; with `prefix` each member's name is
// the field's name, "_" and the member's own name.
std::vector<IRTypedName> inlineStruct(bool prefix, const std::vector<IRTypeDecl>& decls,
                                      const IRTypedName& field);
// The data members of the vertex record with their owners: single fields, then two-copy ones.
std::vector<IROwnedField> genVertexUserDataFields(const PregelGenerator& gen,
                                                  const GenContext& ctx);
// All members of the vertex record, in declaration order.
std::vector<IRTypedName> vertexStructMembers(const PregelGenerator& gen, const GenContext& ctx);
CodeLines ggIRVertexStruct(const PregelGenerator& gen, int depth, const GenContext& ctx);

}  // namespace lumbra
