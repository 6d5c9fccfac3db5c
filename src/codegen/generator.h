#pragma once
// The generator interface: everything in which the Giraph (Java) and Pregel+ (C++) programs
// differ. The shared printers ask it for every target-specific name, snippet, flag, type and
// block and never test the target themselves. One virtual function per operation, in the
// interface's order; the base class holds the defaults that a target inherits.
//
// Implementations hold no state: every operation is a pure function of its arguments.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ast/options.h"
#include "ast/tree.h"
#include "codegen/code_lines.h"
#include "ir/ir.h"

namespace lumbra {

// The language of the generated file.
enum class TargetLanguage { Java, CPlusPlus };
// How the type printer prints a simple type: plain (sDTypeSimple) or stored form (sDType).
enum class TypeConv { NoTypeConv, WritableTypeConv };
// Whether the file gets a master-compute class.
enum class MasterClassDef { MCOuter, MCNone };
// The operator functions a record may get: stream out, stream in, equality.
enum class OOperator { LtLt, GtGt, EqEq };

// What the printers need of one program, gathered once by ggIRProg.
struct GenContext {
  std::vector<IRTypeDecl> typeDecls;
  IRVertexStruct vertexStruct;
  IREdgeStruct edgeStruct;
  IRMsgStruct msgStruct;
  IRAggStruct aggStruct;
  bool usesReverseEdges = false;  // some transition sends along reverse edges
  // The sends that share a transition block, each with its message tag: 101, 102, ...
  std::vector<std::pair<std::string, int64_t>> msgTagNumbers;
};

// The context of a program: its declarations, the multi-send names numbered from 101.
GenContext makeGenContext(const IRProg& prog);

// ---- Names that several printers share ----

inline const std::string sVertex = "_v";             // the compute method's local vertex value
inline const std::string sMsg = "msg";               // the message a send fills
inline const std::string sTagInMsg = "tag";          // the message field of a send's tag
inline const std::string sFromInMsg = "from";        // the message field of the sender
inline const std::string sEdgesInVertex = "edges";   // the vertex record's out-edge list
inline const std::string sREdgesInVertex = "redges"; // the vertex record's reverse-edge list
inline const std::string sNeedAgg = "needAgg";       // bit set of the vertex's contributions
inline const std::string sAggInVertex = "aggv";      // prefix of the vertex's contributions
inline const std::string sAgg = "aggvar";            // the aggregator class's aggregated record
inline const std::string sOperator = "operator";     // marks a function name as infix operator
inline const std::string sDoAgain = "doagain";       // re-run the state machine this superstep

class PregelGenerator {
 public:
  virtual ~PregelGenerator() = default;

  // 1-2: the target and its language.
  virtual TargetSystem targetSystem() const = 0;
  virtual TargetLanguage targetLanguage() const = 0;

  // 3-10: the vertex and its value record.
  virtual std::string sVertStructName() const;
  virtual std::string sVertexIDType() const = 0;
  virtual std::string sVertexGetId() const = 0;
  virtual std::string sVertexGetValue() const = 0;
  virtual std::string sVertexSetValue() const;
  virtual bool fVertexTypeRef() const;
  virtual bool fVertexHasEdges() const;
  virtual bool fVertexHasAggr() const;

  // 11-16: edges.
  virtual bool fEdgeClass() const;
  virtual std::string sEdgeStructName() const;
  virtual std::string sEdgeMember(const std::string& field,
                                  const std::vector<IRTypedName>& path) const = 0;
  virtual std::string sEdgeVertexId() const = 0;
  virtual std::string sIsForwardEdge() const;
  virtual std::string sIsReverseEdge() const;

  // 17-29: messages.
  virtual std::string sMsgStructName() const;
  virtual bool fMsgNeedFrom() const;
  virtual IRType tMsgFromType() const;
  virtual bool fMsgNeedTag() const;
  virtual IRType tMsgTagType() const;
  virtual std::string sMsgRecvIter() const = 0;
  virtual std::string sMsgRecvMsg() const = 0;
  virtual std::string sMsgSendIter() const = 0;
  virtual std::string sMsgSendVardecl(const std::string& edgeList) const;
  virtual std::string sSendMsg(bool forward) const = 0;
  virtual bool fMsgCombiner() const;
  virtual std::string sMsgCombClassName(const std::string& progName) const;
  virtual CodeLines ggMsgCombiner(int depth, const std::string& progName,
                                  const IRMsgStruct& msgStruct,
                                  const IRPhaseCompute& compute) const;

  // 30-34: global aggregation.
  virtual bool fAggClass() const;
  virtual CodeLines ggAggClass(int depth, const std::string& aggClassName,
                               const std::string& vertClassName, const GenContext& ctx) const;
  virtual std::string sAggStructName() const;
  virtual std::string sAggregate(const IRTypedName& var) const = 0;
  virtual std::string sAggValue(const IRTypedName& var) const = 0;

  // 35-38: receive statements.
  virtual bool fStatementMsgDecl(const IRAggOp& op) const;
  virtual CodeLines ggStatementMsgDecl(int depth, const IRVar& var, const IRAggOp& op) const;
  virtual bool fStatementMsgLoop(const IRAggOp& op) const;
  virtual CodeLines ggStatementMsgLoop(int depth, const GenContext& ctx, const IRVar& var,
                                       const IRAggOp& op, const IRExpr& e) const;

  // 39-42: class and record declarations.
  virtual std::string sClassDecl(const std::string& modifier, const std::string& name,
                                 const std::string& base,
                                 const std::vector<std::string>& interfaces) const = 0;
  virtual std::string sStructDecl(const std::string& name) const = 0;
  virtual bool fStructHasMethods() const;
  virtual CodeLines ggStructMethods(int depth, const std::string& name,
                                    const std::vector<IRTypedName>& fields) const;

  // 43-47: the master class.
  virtual MasterClassDef fMasterClass() const;
  virtual std::string sMasterClassName(const std::string& progName) const;
  virtual std::string sMasterClassHeader(const std::string& progName) const;
  virtual std::string sMasterCompHead() const;
  virtual CodeLines ggMasterMethods(int depth, const GenContext& ctx) const;

  // 48-54: the vertex class.
  virtual std::string sVertCompClassName(const std::string& progName) const;
  virtual std::string sVertCompClassHeader(const std::string& progName,
                                           const GenContext& ctx) const = 0;
  virtual std::string sVertCompHead() const = 0;
  virtual bool fToLine() const;
  virtual CodeLines ggToLine(int depth, const GenContext& ctx) const;
  virtual bool fOperatorOverload() const;
  virtual CodeLines ggOperators(int depth, const std::vector<OOperator>& ops,
                                const std::string& name,
                                const std::vector<IRTypedName>& fields) const;

  // 55-60: types and stored values.
  virtual std::string sDTypeSimple(const DType& type) const = 0;
  virtual std::string sDType(const DType& type) const;
  virtual bool fUseWritable() const;
  virtual std::string sMakeWritable(const std::string& e, const IRType& type) const;
  virtual std::string sMakePrimitive(const std::string& e) const;
  virtual bool fEmbedStruct() const = 0;

  // 61-65: the running superstep, halting, functions, randomness.
  virtual std::string sSSNumber() const = 0;
  virtual std::string sVoteToHalt() const = 0;
  virtual std::string sFunName(const std::string& name) const = 0;
  virtual std::string sInitRand() const;
  virtual std::string sGenRand() const = 0;

  // 66-71: the frame of the file.
  virtual bool fGeneratePrologue() const = 0;
  virtual CodeLines ggGeneratePrologue(const std::string& progName, const GenContext& ctx,
                                       const std::string& vertClassName,
                                       const std::string& aggClassName,
                                       const Option& options) const = 0;
  virtual bool fGenerateEpilogue() const = 0;
  virtual CodeLines ggGenerateEpilogue(const std::string& progName, const GenContext& ctx,
                                       const std::string& vertClassName,
                                       const std::string& aggClassName,
                                       const Option& options) const = 0;
  virtual bool fGenerateIO() const;
  virtual CodeLines ggGenerateIO(const std::string& progName, const GenContext& ctx,
                                 const IRState& start) const;
};

// ---- Operations built on the interface ----

// The unwrapped value of a stored expression where the target wraps stored values.
std::string sMayMakePrimitive(const PregelGenerator& gen, const std::string& e);
// The state's case number computed from the phase and subphase member texts.
std::string sStateToCaseval(const PregelGenerator& gen, const std::string& phaseMember,
                            const std::string& subphaseMember);

}  // namespace lumbra
