// The Pregel+ answers of the generator interface, in the interface's order. The record
// operators, the message combiner, the aggregator class, the output line and the epilogue
// are built in files of their own.
#include "codegen/pregelplus_generator.h"

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/types.h"
#include "codegen/unsupported.h"

namespace lumbra {

// Supplies the Pregel+ wording that the printers paste into a generated C++ program. The fragments
// lean on names that other fragments introduce: sMsgSendVardecl declares nbs, the loop headers
// declare i, and the edge and send texts then index nbs[i]. A printer therefore has to emit the
// declaration, the loop header and the body in that order. The methods are const and hand back
// text, so nothing is remembered between calls.
TargetSystem PregelPlusGenerator::targetSystem() const { return TargetSystem::PregelPlus; }
TargetLanguage PregelPlusGenerator::targetLanguage() const { return TargetLanguage::CPlusPlus; }

std::string PregelPlusGenerator::sVertexIDType() const { return "VertexID"; }
std::string PregelPlusGenerator::sVertexGetId() const { return "id"; }
std::string PregelPlusGenerator::sVertexGetValue() const { return "value()"; }
bool PregelPlusGenerator::fVertexTypeRef() const { return true; }
bool PregelPlusGenerator::fVertexHasEdges() const { return true; }
bool PregelPlusGenerator::fVertexHasAggr() const { return true; }

bool PregelPlusGenerator::fEdgeClass() const { return true; }
// Valid only where nbs and i are in scope. The path is ignored and the field name is appended as
// given, so "len" gives nbs[i].len.
std::string PregelPlusGenerator::sEdgeMember(const std::string& field,
                                             const std::vector<IRTypedName>&) const {
  return "nbs[i]." + field;
}
std::string PregelPlusGenerator::sEdgeVertexId() const { return "nbs[i].nb"; }

// The name messages is the parameter that sVertCompHead prints, so the two texts must change
// together.
std::string PregelPlusGenerator::sMsgRecvIter() const {
  return "for (int i = 0; i < messages.size(); i++)";
}
std::string PregelPlusGenerator::sMsgRecvMsg() const { return "messages[i]"; }
std::string PregelPlusGenerator::sMsgSendIter() const {
  return "for (int i = 0; i < nbs.size(); i++)";
}
// Binding the chosen list to the fixed name nbs lets the loop and send texts stay the same for
// either direction, without copying the list. The text carries its own semicolon because addSend
// prints it with putDepth; sSendMsg goes through putDS and has none.
std::string PregelPlusGenerator::sMsgSendVardecl(const std::string& edgeList) const {
  return "vector<EdgeData>& nbs = _v." + edgeList + ";";
}
// The two directions live in separate edge lists, so one call serves both.
std::string PregelPlusGenerator::sSendMsg(bool) const { return "send_message(nbs[i].nb, msg)"; }
bool PregelPlusGenerator::fMsgCombiner() const { return true; }

bool PregelPlusGenerator::fAggClass() const { return true; }
// The right-hand side is a local of the generated code, which addAggr declares and assigns first.
// For a variable named s the text is _v.aggv_s = s.
std::string PregelPlusGenerator::sAggregate(const IRTypedName& var) const {
  return "_v.aggv_" + var.first + " = " + var.first;
}
// The printed cast is unchecked, so the pointer from getAgg() must really refer to an AggData.
std::string PregelPlusGenerator::sAggValue(const IRTypedName& var) const {
  return "(*(AggData *)(getAgg()))." + var.first;
}

std::string PregelPlusGenerator::sClassDecl(const std::string& modifier, const std::string& name,
                                            const std::string& base,
                                            const std::vector<std::string>&) const {
  // The blank before "class" is printed only after a modifier, so an empty modifier gives "class
  // A: public B" with no leading blank. The interface list is not used.
  return modifier + (modifier.empty() ? "class " : " class ") + name + ": public " + base;
}
std::string PregelPlusGenerator::sStructDecl(const std::string& name) const {
  return "struct " + name;
}

std::string PregelPlusGenerator::sVertCompClassHeader(const std::string& progName,
                                                      const GenContext&) const {
  // The three argument names are literals, so the records have to be printed under exactly these
  // names.
  const IRType vertex = IRGenericsType{
      "Vertex", {simpleUserType("VertexID"), simpleUserType("VertData"), simpleUserType("MsgData")}};
  return "class VertexComputation_" + progName + ": public " +
         sIRType(*this, TypeConv::NoTypeConv, vertex);
}
std::string PregelPlusGenerator::sVertCompHead() const {
  return "public: virtual void compute(MessageContainer& messages)";
}
bool PregelPlusGenerator::fToLine() const { return true; }
bool PregelPlusGenerator::fOperatorOverload() const { return true; }

// Int, bool and double are the simple types with a C++ name here. A string is handed to
// failStrings, and a tuple or record raises InternalError rather than yielding a wrong name.
std::string PregelPlusGenerator::sDTypeSimple(const DType& type) const {
  if (type.is<DTInt>()) return "int";
  if (type.is<DTBool>()) return "bool";
  if (type.is<DTDouble>()) return "double";
  if (type.is<DTString>()) failStrings("a value of type String");
  throw InternalError("no C++ name for a tuple or record written as a simple type");
}
bool PregelPlusGenerator::fEmbedStruct() const { return true; }

std::string PregelPlusGenerator::sSSNumber() const { return "step_num()"; }
std::string PregelPlusGenerator::sVoteToHalt() const { return "vote_to_halt()"; }
// "neg" becomes unary minus as on Giraph: no C++ function of that name exists.
std::string PregelPlusGenerator::sFunName(const std::string& name) const {
  if (name == "mod") return sOperator + "%";
  if (name == "neg") return "-";
  // Other names pass through unchanged, so the generated program must have a function of the same
  // name.
  return name;
}
std::string PregelPlusGenerator::sInitRand() const { return "srand((unsigned)time(NULL));"; }
// The cast comes before the division, since rand() / RAND_MAX in integers would be 0 for nearly
// every draw. The result lies between 0 and 1 inclusive, so the random choice's first test, value
// <= 1.0 / 1, always holds and the first message replaces the default.
std::string PregelPlusGenerator::sGenRand() const { return "((double)rand() / RAND_MAX)"; }

bool PregelPlusGenerator::fGeneratePrologue() const { return true; }
CodeLines PregelPlusGenerator::ggGeneratePrologue(const std::string&, const GenContext&,
                                                  const std::string&, const std::string&,
                                                  const Option&) const {
  // The text is the same for every program. stateToCaseval folds a pair into one case label: p =
  // 2, s = 3 gives 23. Labels stay distinct only while s is 0 to 9, because (1, 10) and (2, 0)
  // would both give 20.
  return {putDepth(0, "#include \"basic/pregel-dev.h\""), putDepth(0, "using namespace std;"),
          putDepth(0, "inline int stateToCaseval(int p, int s) {"),
          putDepth(1, "return p * 10 + s;"), putDepth(0, "}")};
}
bool PregelPlusGenerator::fGenerateEpilogue() const { return true; }

}  // namespace lumbra
