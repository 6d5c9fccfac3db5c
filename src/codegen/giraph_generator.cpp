// The Giraph answers of the generator interface, in the interface's order. The frame of the
// Java file (prologue, record methods, master methods, vertex class head, input and output
// formats) is built in a file of its own.
#include "codegen/giraph_generator.h"

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/types.h"
#include "codegen/unsupported.h"

namespace lumbra {

TargetSystem GiraphGenerator::targetSystem() const { return TargetSystem::Giraph; }
TargetLanguage GiraphGenerator::targetLanguage() const { return TargetLanguage::Java; }

// Changing the id type takes more than this name: sMsgSendIter, sSendMsg, sVertCompHead and
// sVertCompClassHeader spell IntWritable out themselves.
std::string GiraphGenerator::sVertexIDType() const { return "IntWritable"; }
std::string GiraphGenerator::sVertexGetId() const { return "vertex.getId()"; }
std::string GiraphGenerator::sVertexGetValue() const { return "vertex.getValue()"; }
// The surrounding Java text must have declared _v before this call.
std::string GiraphGenerator::sVertexSetValue() const { return "vertex.setValue(_v)"; }

// Giraph edges carry one Writable value, whatever field is asked for.
std::string GiraphGenerator::sEdgeMember(const std::string&,
                                         const std::vector<IRTypedName>&) const {
  // Both arguments can be ignored because edgeWritable in giraph_frame.cpp accepts only an edge
  // record with one simple field e.
  return "edge.getValue()";
}
std::string GiraphGenerator::sEdgeVertexId() const { return "edge.getTargetVertexId()"; }
// A reverse edge is stored with the negated id of its real target.
std::string GiraphGenerator::sIsForwardEdge() const {
  // The sign carries the direction: a reverse edge to vertex 5 is stored with id -5, so this test
  // fails and sIsReverseEdge's holds. Zero would pass neither, which is why the generated reader
  // refuses id 0 when reverse edges are used.
  return "(" + sMakePrimitive("edge.getTargetVertexId()") + " > 0)";
}
std::string GiraphGenerator::sIsReverseEdge() const {
  return "(" + sMakePrimitive("edge.getTargetVertexId()") + " < 0)";
}

std::string GiraphGenerator::sMsgRecvIter() const { return "for (MsgData msg : messages)"; }
std::string GiraphGenerator::sMsgRecvMsg() const { return "msg"; }
std::string GiraphGenerator::sMsgSendIter() const {
  return "for (Edge<IntWritable, IntWritable> edge : vertex.getEdges())";
}
// Negating undoes the stored form: target -5 becomes vertex 5, the real receiver. The reverse text
// suits only edges that pass sIsReverseEdge; on a forward edge it would address a negative id.
std::string GiraphGenerator::sSendMsg(bool forward) const {
  return forward ? "sendMessage(edge.getTargetVertexId(), msg)"
                 : "sendMessage(new IntWritable(-(edge.getTargetVertexId().get())), msg)";
}

// The variable name is the key under which ggMasterMethods registers the aggregator, so both must
// use it unchanged. An Int variable total gives aggregate("total", new IntWritable(total)).
std::string GiraphGenerator::sAggregate(const IRTypedName& var) const {
  return "aggregate(\"" + var.first + "\", " + sMakeWritable(var.first, var.second) + ")";
}
// The cast is to the Writable class, so the value still has to be unwrapped where a plain one is
// needed.
std::string GiraphGenerator::sAggValue(const IRTypedName& var) const {
  return "(" + sIRType(*this, TypeConv::WritableTypeConv, var.second) +
         ")(getAggregatedValue(\"" + var.first + "\"))";
}

std::string GiraphGenerator::sClassDecl(const std::string& modifier, const std::string& name,
                                        const std::string& base,
                                        const std::vector<std::string>& interfaces) const {
  std::string out = modifier + (modifier.empty() ? "class " : " class ") + name;
  if (!base.empty()) out += " extends " + base;
  if (!interfaces.empty()) out += " implements " + joinTexts(interfaces, ", ");
  return out;
}
// Java allows static only on nested classes, so records must be printed inside the outer class.
// Because this text promises Writable, fStructHasMethods must stay true: write and readFields come
// from ggStructMethods.
std::string GiraphGenerator::sStructDecl(const std::string& name) const {
  return "public static class " + name + " implements Writable";
}
bool GiraphGenerator::fStructHasMethods() const { return true; }

MasterClassDef GiraphGenerator::fMasterClass() const { return MasterClassDef::MCOuter; }
// The same name must stand in sMasterClassHeader; the program's name goes to the outer class
// instead.
std::string GiraphGenerator::sMasterClassName(const std::string&) const {
  return "MasterComputation";
}
std::string GiraphGenerator::sMasterClassHeader(const std::string&) const {
  return sClassDecl("public static", "MasterComputation", "DefaultMasterCompute", {});
}
std::string GiraphGenerator::sMasterCompHead() const { return "public void compute()"; }

std::string GiraphGenerator::sVertCompClassName(const std::string&) const {
  return "VertexComputation";
}
// Other fragments depend on these parameter names: sVertexGetId and sMsgSendIter use vertex, and
// sMsgRecvIter loops over messages.
std::string GiraphGenerator::sVertCompHead() const {
  return "public void compute(Vertex<IntWritable, VertData, IntWritable> vertex, "
         "Iterable<MsgData> messages)";
}

// Each plain type must pair with the Writable that sDType gives, as int with IntWritable. A tuple
// is an InternalError here but a UserError there.
std::string GiraphGenerator::sDTypeSimple(const DType& type) const {
  if (type.is<DTInt>()) return "int";
  if (type.is<DTBool>()) return "boolean";
  if (type.is<DTDouble>()) return "double";
  if (type.is<DTString>()) failStrings("a value of type String");
  throw InternalError("no Java name for a tuple or record written as a simple type");
}
// Hadoop's Text has no get() and no constructor from a plain value, so Strings are refused
// here as in sDTypeSimple.
std::string GiraphGenerator::sDType(const DType& type) const {
  if (type.is<DTInt>()) return "IntWritable";
  if (type.is<DTBool>()) return "BooleanWritable";
  if (type.is<DTDouble>()) return "DoubleWritable";
  if (type.is<DTString>()) failStrings("a value of type String");
  if (type.is<DTTuple>()) throw UserError("tuple is not supported yet");
  throw UserError("user record is not supported yet");
}
bool GiraphGenerator::fUseWritable() const { return true; }
// Only simple values have a Writable class that wraps a plain value.
std::string GiraphGenerator::sMakeWritable(const std::string& e, const IRType& type) const {
  // ggStructMethods passes an empty e to initialize a field, which gives new IntWritable() and
  // uses the no-argument constructor.
  if (const auto* s = type.tryAs<IRSimpleType>()) return "new " + sDType(s->type) + "(" + e + ")";
  throw UserError("Giraph cannot store the value " + e + " of type " +
                  sIRType(*this, TypeConv::NoTypeConv, type) +
                  ": only Int, Bool and Double values can be stored");
}
bool GiraphGenerator::fEmbedStruct() const { return true; }

// Giraph counts supersteps from 0, so the first computation gets 1.
std::string GiraphGenerator::sSSNumber() const { return "getSuperstep() + 1"; }
std::string GiraphGenerator::sVoteToHalt() const { return "vertex.voteToHalt()"; }
std::string GiraphGenerator::sFunName(const std::string& name) const {
  if (name == "max") return "Math.max";
  if (name == "min") return "Math.min";
  // The sOperator prefix sets mod apart, since Java writes % between its operands.
  if (name == "mod") return sOperator + "%";
  if (name == "neg") return "-";
  if (name == "not") return "!";
  return name;
}
std::string GiraphGenerator::sGenRand() const { return "Math.random()"; }

// Must agree with fGenerateEpilogue: the prologue leaves the outer class open and the epilogue
// prints its closing brace.
bool GiraphGenerator::fGeneratePrologue() const { return true; }
bool GiraphGenerator::fGenerateEpilogue() const { return true; }
// Closes the class that the prologue opens around the whole program.
CodeLines GiraphGenerator::ggGenerateEpilogue(const std::string&, const GenContext&,
                                              const std::string&, const std::string&,
                                              const Option&) const {
  return {putDepth(0, "}")};
}
bool GiraphGenerator::fGenerateIO() const { return true; }

}  // namespace lumbra
