#pragma once
// Type names, declarations, and the record declarations of the generated program: the user
// records, the aggregator, message and edge records.
#include <string>
#include <vector>

#include "codegen/generator.h"

namespace lumbra {

std::string sIRType(const PregelGenerator& gen, TypeConv conv, const IRType& type);
std::string sIRNameAndType(const PregelGenerator& gen, const IRTypedName& var);
// With the stored (Writable) form of simple types.
std::string sIRNameAndType2(const PregelGenerator& gen, const IRTypedName& var);
std::string sFormals(const PregelGenerator& gen, const std::vector<IRTypedName>& params);
std::string sMethodDefHead(const PregelGenerator& gen, const IRType& result,
                           const std::string& name, const std::vector<IRTypedName>& params);

// One record declaration: head, braces, one member per field, the target's methods.
CodeLines ggStruct(const PregelGenerator& gen, int depth, const std::string& name,
                   const std::vector<IRTypedName>& fields);
CodeLines ggIRTypeDecl(const PregelGenerator& gen, int depth, const IRTypeDecl& decl);
CodeLines ggIRAggStruct(const PregelGenerator& gen, int depth, const GenContext& ctx);
CodeLines ggIRMsgStruct(const PregelGenerator& gen, int depth, const GenContext& ctx);
CodeLines ggIREdgeStruct(const PregelGenerator& gen, int depth, const GenContext& ctx);

// The message record's members: the tag first when the program numbers its sends.
std::vector<IRTypedName> msgStructFields(const PregelGenerator& gen, const GenContext& ctx);

}  // namespace lumbra
