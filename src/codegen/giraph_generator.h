/*
 * Supplies the Java text from which a Giraph program is put together: an outer class around the
 * records, the master class, the vertex class and the input and output formats. The methods are
 * const and the class adds no fields, so they share state only through the text they emit. That
 * text must agree on Java names such as vertex, edge, msg and messages, and on aggregator keys.
 * The prologue has to come first and the epilogue last, because one opens the outer class and the
 * other closes it.
 */
#pragma once
// The Giraph target: a Java source file for the Giraph 1.1 API. Only the operations in which
// Giraph differs from the interface's defaults are overridden here.
#include "codegen/generator.h"

namespace lumbra {

// Methods starting with s return one piece of text, those with gg return whole lines, and those
// with f return a fixed choice that steers the generator.
class GiraphGenerator : public PregelGenerator {
 public:
  TargetSystem targetSystem() const override;
  TargetLanguage targetLanguage() const override;

  std::string sVertexIDType() const override;
  std::string sVertexGetId() const override;
  std::string sVertexGetValue() const override;
  std::string sVertexSetValue() const override;

  std::string sEdgeMember(const std::string& field,
                          const std::vector<IRTypedName>& path) const override;
  std::string sEdgeVertexId() const override;
  std::string sIsForwardEdge() const override;
  std::string sIsReverseEdge() const override;

  std::string sMsgRecvIter() const override;
  std::string sMsgRecvMsg() const override;
  std::string sMsgSendIter() const override;
  std::string sSendMsg(bool forward) const override;

  std::string sAggregate(const IRTypedName& var) const override;
  std::string sAggValue(const IRTypedName& var) const override;

  std::string sClassDecl(const std::string& modifier, const std::string& name,
                         const std::string& base,
                         const std::vector<std::string>& interfaces) const override;
  std::string sStructDecl(const std::string& name) const override;
  bool fStructHasMethods() const override;
  // The name becomes the constructor's name, so it must be the one given to sStructDecl.
  CodeLines ggStructMethods(int depth, const std::string& name,
                            const std::vector<IRTypedName>& fields) const override;

  MasterClassDef fMasterClass() const override;
  std::string sMasterClassName(const std::string& progName) const override;
  std::string sMasterClassHeader(const std::string& progName) const override;
  std::string sMasterCompHead() const override;
  CodeLines ggMasterMethods(int depth, const GenContext& ctx) const override;

  std::string sVertCompClassName(const std::string& progName) const override;
  // Takes the edge type from the edge record in ctx, and throws InternalError unless that record
  // is one simple field e.
  std::string sVertCompClassHeader(const std::string& progName,
                                   const GenContext& ctx) const override;
  std::string sVertCompHead() const override;

  std::string sDTypeSimple(const DType& type) const override;
  std::string sDType(const DType& type) const override;
  bool fUseWritable() const override;
  std::string sMakeWritable(const std::string& e, const IRType& type) const override;
  bool fEmbedStruct() const override;

  std::string sSSNumber() const override;
  std::string sVoteToHalt() const override;
  std::string sFunName(const std::string& name) const override;
  std::string sGenRand() const override;

  bool fGeneratePrologue() const override;
  // Raises the first letter of progName for the outer class, so sssp gives class Sssp; an empty
  // name throws InternalError.
  CodeLines ggGeneratePrologue(const std::string& progName, const GenContext& ctx,
                               const std::string& vertClassName, const std::string& aggClassName,
                               const Option& options) const override;
  bool fGenerateEpilogue() const override;
  CodeLines ggGenerateEpilogue(const std::string& progName, const GenContext& ctx,
                               const std::string& vertClassName, const std::string& aggClassName,
                               const Option& options) const override;
  bool fGenerateIO() const override;
  CodeLines ggGenerateIO(const std::string& progName, const GenContext& ctx,
                         const IRState& start) const override;
};

}  // namespace lumbra
