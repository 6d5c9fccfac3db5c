/*
 * Describes Pregel+ to the shared printers as a set of const answers. The bool methods state what
 * the target can do, the string methods give a piece of text, and the CodeLines methods build
 * whole lines. A printer holds only a PregelGenerator reference and often asks a bool first, then
 * prints the text that goes with it, so a bool and its companion text have to be changed together.
 */
#pragma once
// The Pregel+ target: a C++ source file for the engine's basic/pregel-dev.h. Only the
// operations in which Pregel+ differs from the interface's defaults are overridden here.
#include "codegen/generator.h"

namespace lumbra {

// The class adds no fields of its own. What varies between programs arrives through the arguments,
// chiefly GenContext.
class PregelPlusGenerator : public PregelGenerator {
 public:
  TargetSystem targetSystem() const override;
  TargetLanguage targetLanguage() const override;

  std::string sVertexIDType() const override;
  std::string sVertexGetId() const override;
  std::string sVertexGetValue() const override;
  bool fVertexTypeRef() const override;
  // True means addSend prints no edge direction test, because the list it names already holds one
  // direction only.
  bool fVertexHasEdges() const override;
  // True makes addAggr also set the aggregate's bit in the vertex's flag member, next to storing
  // the value.
  bool fVertexHasAggr() const override;

  bool fEdgeClass() const override;
  std::string sEdgeMember(const std::string& field,
                          const std::vector<IRTypedName>& path) const override;
  std::string sEdgeVertexId() const override;

  std::string sMsgRecvIter() const override;
  std::string sMsgRecvMsg() const override;
  std::string sMsgSendIter() const override;
  std::string sMsgSendVardecl(const std::string& edgeList) const override;
  std::string sSendMsg(bool forward) const override;
  bool fMsgCombiner() const override;
  CodeLines ggMsgCombiner(int depth, const std::string& progName, const IRMsgStruct& msgStruct,
                          const IRPhaseCompute& compute) const override;

  bool fAggClass() const override;
  CodeLines ggAggClass(int depth, const std::string& aggClassName,
                       const std::string& vertClassName, const GenContext& ctx) const override;
  std::string sAggregate(const IRTypedName& var) const override;
  std::string sAggValue(const IRTypedName& var) const override;

  std::string sClassDecl(const std::string& modifier, const std::string& name,
                         const std::string& base,
                         const std::vector<std::string>& interfaces) const override;
  std::string sStructDecl(const std::string& name) const override;

  std::string sVertCompClassHeader(const std::string& progName,
                                   const GenContext& ctx) const override;
  std::string sVertCompHead() const override;
  bool fToLine() const override;
  // Reads the type declarations and the vertex struct from ctx, so both must be filled in before
  // the call.
  CodeLines ggToLine(int depth, const GenContext& ctx) const override;
  bool fOperatorOverload() const override;
  CodeLines ggOperators(int depth, const std::vector<OOperator>& ops, const std::string& name,
                        const std::vector<IRTypedName>& fields) const override;

  std::string sDTypeSimple(const DType& type) const override;
  // True makes addIRStatementLocal copy a record held in a vertex field leaf by leaf instead of
  // with one assignment.
  bool fEmbedStruct() const override;

  std::string sSSNumber() const override;
  std::string sVoteToHalt() const override;
  std::string sFunName(const std::string& name) const override;
  std::string sInitRand() const override;
  std::string sGenRand() const override;

  bool fGeneratePrologue() const override;
  CodeLines ggGeneratePrologue(const std::string& progName, const GenContext& ctx,
                               const std::string& vertClassName, const std::string& aggClassName,
                               const Option& options) const override;
  bool fGenerateEpilogue() const override;
  CodeLines ggGenerateEpilogue(const std::string& progName, const GenContext& ctx,
                               const std::string& vertClassName, const std::string& aggClassName,
                               const Option& options) const override;
};

}  // namespace lumbra
