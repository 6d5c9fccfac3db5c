#pragma once
// Types, literals and aggregation operators of the typed syntax tree in their IR forms, and
// the records the IR program declares: user records, the message and aggregator records and
// the vertex record with its doubled and single fields.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "ast/types.h"
#include "ir/ir.h"
#include "ir/phases.h"

namespace lumbra {

IRType convType2(const DTypeTerm& t);
// The IR type of a node's typed annotation.
IRType convType(const Ann& ann);
IRTypedName convVar(const DVar& v);
IRTypedName convField(const DField& f);
// The declaration of the built-in record "Pair" at the given type "Pair" a b.
IRTypeDecl convPairTypeDecl(const DTypeTerm& pairType);
IRTypeDecl convTypeDecl(const DRecordSpec& record);
// "MsgData" with one field per definition combined from received messages.
IRMsgStruct convMsgStruct(const std::vector<DSmplDef>& messageDefs);
// "AggData" with one slot per definition aggregated over all vertices, with its operator.
IRAggStruct convAggStruct(const std::vector<DSmplDef>& aggDefs);
// The merged vertex record sorted into doubled and single fields; the extras follow the
// single fields with owner -1.
IRVertexStruct convVertexStruct(const std::string& progName, const std::vector<NDPhase>& phases,
                                const std::pair<DRecordSpec, std::vector<int64_t>>& record,
                                const std::vector<IRTypedName>& extras);
IRConst convConst(const DConst& c);
IRAggOp convAggOp(const DAgg& a);

}  // namespace lumbra
