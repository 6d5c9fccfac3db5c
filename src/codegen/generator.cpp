// The defaults of the generator interface, in the interface's order.
#include "codegen/generator.h"

#include "codegen/receive.h"

namespace lumbra {

std::string PregelGenerator::sVertStructName() const { return "VertData"; }
std::string PregelGenerator::sVertexSetValue() const { return ""; }
// Flags default to false and most of their partner blocks to empty. A target that turns on such a
// flag has to override the partner as well, or the block it announces has no lines.
bool PregelGenerator::fVertexTypeRef() const { return false; }
bool PregelGenerator::fVertexHasEdges() const { return false; }
bool PregelGenerator::fVertexHasAggr() const { return false; }

bool PregelGenerator::fEdgeClass() const { return false; }
std::string PregelGenerator::sEdgeStructName() const { return "EdgeData"; }
// In C++ the text 0 works as a false condition. Java has no conversion from int to boolean, so a
// Java target that uses these texts as conditions needs its own.
std::string PregelGenerator::sIsForwardEdge() const { return "0"; }
std::string PregelGenerator::sIsReverseEdge() const { return "0"; }

std::string PregelGenerator::sMsgStructName() const { return "MsgData"; }
bool PregelGenerator::fMsgNeedFrom() const { return false; }
IRType PregelGenerator::tMsgFromType() const { return irIntType(); }
bool PregelGenerator::fMsgNeedTag() const { return false; }
IRType PregelGenerator::tMsgTagType() const { return irIntType(); }
std::string PregelGenerator::sMsgSendVardecl(const std::string&) const { return ""; }
bool PregelGenerator::fMsgCombiner() const { return false; }
// The class names differ only by prefix, so one program's classes stay distinct. The name is
// inserted unchanged; genCode has already refused one with an apostrophe.
std::string PregelGenerator::sMsgCombClassName(const std::string& progName) const {
  return "Combiner_" + progName;
}
CodeLines PregelGenerator::ggMsgCombiner(int, const std::string&, const IRMsgStruct&,
                                         const IRPhaseCompute&) const {
  return {};
}

bool PregelGenerator::fAggClass() const { return false; }
CodeLines PregelGenerator::ggAggClass(int, const std::string&, const std::string&,
                                      const GenContext&) const {
  return {};
}
std::string PregelGenerator::sAggStructName() const { return "AggData"; }

bool PregelGenerator::fStatementMsgDecl(const IRAggOp&) const { return false; }
// Unlike the empty defaults, this one prints the standard form although its flag is false, so a
// target may turn on the flag alone. Passing *this lets the standard printer reach the target's
// own overrides.
CodeLines PregelGenerator::ggStatementMsgDecl(int depth, const IRVar& var,
                                              const IRAggOp& op) const {
  return ggStatementMsgStandardDecl(*this, depth, var, op);
}
bool PregelGenerator::fStatementMsgLoop(const IRAggOp&) const { return false; }
CodeLines PregelGenerator::ggStatementMsgLoop(int depth, const GenContext& ctx, const IRVar& var,
                                              const IRAggOp& op, const IRExpr& e) const {
  return ggStatementMsgStandardLoop(*this, depth, ctx, var, op, e);
}

bool PregelGenerator::fStructHasMethods() const { return false; }
CodeLines PregelGenerator::ggStructMethods(int, const std::string&,
                                           const std::vector<IRTypedName>&) const {
  return {};
}

MasterClassDef PregelGenerator::fMasterClass() const { return MasterClassDef::MCNone; }
std::string PregelGenerator::sMasterClassName(const std::string& progName) const {
  return "MasterComputation_" + progName;
}
// Calls the virtual name function, so a target that overrides only the name gets a matching
// header.
std::string PregelGenerator::sMasterClassHeader(const std::string& progName) const {
  return "class " + sMasterClassName(progName);
}
std::string PregelGenerator::sMasterCompHead() const { return ""; }
CodeLines PregelGenerator::ggMasterMethods(int, const GenContext&) const { return {}; }

std::string PregelGenerator::sVertCompClassName(const std::string& progName) const {
  return "VertexComputation_" + progName;
}
bool PregelGenerator::fToLine() const { return false; }
CodeLines PregelGenerator::ggToLine(int, const GenContext&) const { return {}; }
bool PregelGenerator::fOperatorOverload() const { return false; }
CodeLines PregelGenerator::ggOperators(int, const std::vector<OOperator>&, const std::string&,
                                       const std::vector<IRTypedName>&) const {
  return {};
}

// By default the stored and the plain form of a type are the same, which agrees with fUseWritable
// being false and sMakeWritable returning its argument. A target with wrapped values has to change
// these together.
std::string PregelGenerator::sDType(const DType& type) const { return sDTypeSimple(type); }
bool PregelGenerator::fUseWritable() const { return false; }
std::string PregelGenerator::sMakeWritable(const std::string& e, const IRType&) const {
  return e;
}
// The parentheses make .get() apply to the whole expression and not just its last operand.
// sMayMakePrimitive uses this only where fUseWritable is true.
std::string PregelGenerator::sMakePrimitive(const std::string& e) const {
  return "(" + e + ").get()";
}

std::string PregelGenerator::sInitRand() const { return ""; }

bool PregelGenerator::fGenerateIO() const { return false; }
CodeLines PregelGenerator::ggGenerateIO(const std::string&, const GenContext&,
                                        const IRState&) const {
  return {};
}

// Expects a stored value: text that is already unwrapped would get a second .get() on a wrapping
// target, which is why sIRVarRight keeps locals away from it.
std::string sMayMakePrimitive(const PregelGenerator& gen, const std::string& e) {
  return gen.fUseWritable() ? gen.sMakePrimitive(e) : e;
}

// Phase 3 with subphase 2 gives 3 * 10 + 2 = 32. Numbers are unique only while subphases stay
// within 0 to 9: phase 1 with subphase 12 would give 22, the same as phase 2 with subphase 2. The
// sum has no outer parentheses, so a caller that builds it into a larger expression must add them.
std::string sStateToCaseval(const PregelGenerator& gen, const std::string& phaseMember,
                            const std::string& subphaseMember) {
  return "(" + sMayMakePrimitive(gen, phaseMember) + ") * 10 + (" +
         sMayMakePrimitive(gen, subphaseMember) + ")";
}

}  // namespace lumbra
