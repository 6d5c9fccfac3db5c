// The larger pieces of the Giraph target: the prologue of the Java file, the master class's
// aggregator registration, the methods of the Writable records, the head of the vertex
// class, and the JSON input and text output formats; and the checks that run before any
// of it is printed.
#include <cctype>

#include "ast/error.h"
#include "codegen/exprs.h"
#include "codegen/giraph_checks.h"
#include "codegen/giraph_generator.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/types.h"
#include "codegen/vertex_record.h"

namespace lumbra {

namespace {

bool isSimple(const IRType& t, bool (*test)(const DType&)) {
  const auto* s = t.tryAs<IRSimpleType>();
  return s != nullptr && test(s->type);
}
bool isInt(const DType& t) { return t.is<DTInt>(); }
bool isDouble(const DType& t) { return t.is<DTDouble>(); }

// The type as the source language writes it, for messages.
std::string sourceTypeName(const IRType& t) {
  if (const auto* s = t.tryAs<IRSimpleType>()) {
    if (s->type.is<DTInt>()) return "Int";
    if (s->type.is<DTBool>()) return "Bool";
    if (s->type.is<DTString>()) return "String";
    if (s->type.is<DTDouble>()) return "Double";
    return "tuple";
  }
  if (const auto* u = t.tryAs<IRUserType>()) return u->name == "Tuple" ? "tuple" : u->name;
  if (const auto* g = t.tryAs<IRGenericsType>()) return g->name;
  return "void";
}

// The Writable class of a simple type, and the JSON getter that reads it.
std::string jsonGetter(const std::string& writable) {
  if (writable == "BooleanWritable") return "getBoolean";
  if (writable == "DoubleWritable") return "getDouble";
  if (writable == "IntWritable") return "getInt";
  if (writable == "LongWritable") return "getLong";
  if (writable == "Text") return "get";
  throw UserError("the type " + writable + " is not supported yet in reading json");
}

// The Writable class of the edge value: the edge record holds one simple field "e".
std::string edgeWritable(const PregelGenerator& gen, const GenContext& ctx) {
  const auto& fields = ctx.edgeStruct.fieldList;
  if (fields.size() != 1 || fields[0].first != "e" || !fields[0].second.is<IRSimpleType>())
    throw InternalError("the edge record must hold exactly one simple field e");
  return gen.sDType(fields[0].second.as<IRSimpleType>().type);
}

// The engine's aggregator class for a global aggregation. Giraph has them for the minimum,
// maximum, sum and product of Int and Double values and for and/or; checkGenerable refuses
// every other aggregation before any text is built.
std::string aggregatorClass(const IRTypedName& var, const IRAggOp& op) {
  if (op.is<IRAggAnd>()) return "BooleanAndAggregator.class";
  if (op.is<IRAggOr>()) return "BooleanOrAggregator.class";
  const std::string prefix = isSimple(var.second, isInt)      ? "Int"
                             : isSimple(var.second, isDouble) ? "Double"
                                                              : "";
  const std::string fold = op.is<IRAggMin>()    ? "Min"
                           : op.is<IRAggMax>()  ? "Max"
                           : op.is<IRAggSum>()  ? "Sum"
                           : op.is<IRAggProd>() ? "Product"
                                                : "";
  if (prefix.empty() || fold.empty())
    throw InternalError("Giraph has no aggregator for the aggregation " + var.first);
  return prefix + fold + "Aggregator.class";
}

// With reverse sends a reverse edge is stored as the negated id of its target, so an id 0
// would be taken for neither direction and a negative vertex id for the wrong one.
constexpr const char* kReverseIdRule =
    "a program that sends along reverse edges needs vertex ids of at least 1";

}  // namespace

void checkGiraphProg(const IRProg& prog) {
  const GenContext ctx = makeGenContext(prog);
  const IRType val = getValType(ctx);
  if (!val.is<IRSimpleType>()) {
    throw UserError("program " + prog.name + ": the type " + sourceTypeName(val) +
                    " is not supported yet in reading json");
  }
}

// ---- The operations of GiraphGenerator ----

// Every Writable record gets a no-argument constructor, which the engine calls by
// reflection, and write/readFields over all fields in one order.
CodeLines GiraphGenerator::ggStructMethods(int depth, const std::string& name,
                                           const std::vector<IRTypedName>& fields) const {
  const auto initVal = [this](const IRType& t) -> std::string {
    if (t.is<IRSimpleType>()) return sMakeWritable("", t);
    if (const auto* u = t.tryAs<IRUserType>()) return "new " + u->name + "()";
    throw InternalError("error in initVal");
  };
  CodeLines out;
  const auto method = [&](const std::string& head, auto statement) {
    out.push_back(putDepth(depth, head));
    out.push_back(putDepth(depth, "{"));
    for (const IRTypedName& f : fields) out.push_back(putDS(depth + 1, statement(f)));
    out.push_back(putDepth(depth, "}"));
  };
  method("public " + name + "()",
         [&](const IRTypedName& f) { return "this." + f.first + " = " + initVal(f.second); });
  method("public void write(DataOutput out) throws IOException",
         [](const IRTypedName& f) { return f.first + ".write(out)"; });
  method("public void readFields(DataInput in) throws IOException",
         [](const IRTypedName& f) { return f.first + ".readFields(in)"; });
  return out;
}

CodeLines GiraphGenerator::ggMasterMethods(int depth, const GenContext& ctx) const {
  CodeLines registrations;
  for (const auto& [var, op] : ctx.aggStruct.fieldList) {
    registrations.push_back(putDS(depth + 1, "registerAggregator(\"" + var.first + "\", " +
                                                 aggregatorClass(var, op) + ")"));
  }
  CodeLines out{
      putDepth(depth, "public void initialize() throws InstantiationException, "
                      "IllegalAccessException")};
  appendLines(out, ggPutCBracket(depth, registrations));
  return out;
}

std::string GiraphGenerator::sVertCompClassHeader(const std::string&,
                                                  const GenContext& ctx) const {
  const IRType base = IRGenericsType{
      "BasicComputation",
      {simpleUserType("IntWritable"), simpleUserType("VertData"),
       simpleUserType(edgeWritable(*this, ctx)), simpleUserType("MsgData")}};
  return sClassDecl("public static", "VertexComputation",
                    sIRType(*this, TypeConv::NoTypeConv, base), {});
}

CodeLines GiraphGenerator::ggGeneratePrologue(const std::string& progName, const GenContext&,
                                              const std::string&, const std::string&,
                                              const Option&) const {
  static const char* const imports[] = {
      "com.google.common.collect.Lists",
      "java.io.DataInput",
      "java.io.DataOutput",
      "java.io.IOException",
      "java.util.List",
      "org.apache.giraph.aggregators.*",
      "org.apache.giraph.edge.Edge",
      "org.apache.giraph.edge.EdgeFactory",
      "org.apache.giraph.graph.BasicComputation",
      "org.apache.giraph.graph.Vertex",
      "org.apache.giraph.io.formats.*",
      "org.apache.giraph.master.DefaultMasterCompute",
      "org.apache.hadoop.io.BooleanWritable",
      "org.apache.hadoop.io.DoubleWritable",
      "org.apache.hadoop.io.FloatWritable",
      "org.apache.hadoop.io.IntWritable",
      "org.apache.hadoop.io.LongWritable",
      "org.apache.hadoop.io.NullWritable",
      "org.apache.hadoop.io.Text",
      "org.apache.hadoop.io.Writable",
      "org.apache.hadoop.mapreduce.InputSplit",
      "org.apache.hadoop.mapreduce.TaskAttemptContext",
      "org.json.JSONArray",
      "org.json.JSONException",
  };
  if (progName.empty()) throw InternalError("a program without a name");
  CodeLines out;
  for (const char* i : imports) out.push_back(putDS(0, std::string("import ") + i));
  std::string className = progName;
  className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  out.push_back(putDepth(0, "class " + className + " {"));
  return out;
}

// The reader takes one vertex per line, [id, value, [[target, edge value], ...]], and sets
// only the field "val"; the writer prints the id and the fields that phases own.
CodeLines GiraphGenerator::ggGenerateIO(const std::string&, const GenContext& ctx,
                                        const IRState&) const {
  const std::string i = sVertexIDType();
  const std::string e = edgeWritable(*this, ctx);
  const std::string v = sIRType(*this, TypeConv::WritableTypeConv, getValType(ctx));
  const std::string vertexTypes = i + ", VertData, " + e;
  const std::string edgeType = "Edge<" + i + ", " + e + ">";
  const bool reverse = ctx.usesReverseEdges;
  CodeLines out;
  const auto line = [&out](int depth, std::string text) {
    out.push_back(putDepth(depth, std::move(text)));
  };

  line(1, "public static class InputFormat extends TextVertexInputFormat<" + vertexTypes + "> {");
  line(2, "@Override public TextVertexReader createVertexReader(InputSplit split, "
          "TaskAttemptContext context) {");
  line(3, "return new VertexReader();");
  line(2, "}");
  line(2, "class VertexReader extends TextVertexReaderFromEachLineProcessedHandlingExceptions"
          "<JSONArray, JSONException> {");
  line(3, "@Override protected JSONArray preprocessLine(Text line) throws JSONException {");
  line(4, "return new JSONArray(line.toString());");
  line(3, "}");
  line(3, "@Override protected " + i +
              " getId(JSONArray jsonVertex) throws JSONException, IOException {");
  if (reverse) {
    // Thrown as JSONException, so that the handler below names the line.
    line(4, "int id = jsonVertex." + jsonGetter(i) + "(0);");
    line(4, "if (id < 1) throw new JSONException(\"vertex id \" + id + \" is not allowed: " +
                std::string(kReverseIdRule) + "\");");
    line(4, "return new " + i + "(id);");
  } else {
    line(4, "return new " + i + "(jsonVertex." + jsonGetter(i) + "(0));");
  }
  line(3, "}");
  line(3, "@Override protected VertData getValue(JSONArray jsonVertex) throws JSONException, "
          "IOException {");
  line(4, "VertData ret = new VertData();");
  line(4, "ret.val = new " + v + "(jsonVertex." + jsonGetter(v) + "(1));\n");
  line(4, "return ret;");
  line(3, "}");
  line(3, "@Override protected Iterable<" + edgeType +
              "> getEdges(JSONArray jsonVertex) throws JSONException, IOException {");
  line(4, "JSONArray jsonEdgeArray = jsonVertex.getJSONArray(2);");
  line(4, "List<" + edgeType +
              "> edges = Lists.newArrayListWithCapacity(jsonEdgeArray.length());");
  line(4, "for (int i = 0; i < jsonEdgeArray.length(); ++i) {");
  line(5, "JSONArray jsonEdge = jsonEdgeArray.getJSONArray(i);");
  if (reverse) {
    line(5, "if (jsonEdge." + jsonGetter(i) +
                "(0) == 0) throw new JSONException(\"edge target 0 is not allowed: " +
                std::string(kReverseIdRule) + "\");");
  }
  line(5, "edges.add(EdgeFactory.create(new " + i + " (jsonEdge." + jsonGetter(i) +
              "(0)), new " + e + "(jsonEdge." + jsonGetter(e) + "(1))));");
  line(4, "}");
  line(4, "return edges;");
  line(3, "}");
  line(3, "@Override protected Vertex<" + vertexTypes +
              ">handleException(Text line, JSONArray jsonVertex, JSONException e) {");
  line(4, "throw new IllegalArgumentException(\"Couldn't get vertex from line \" + line, e);");
  line(3, "}");
  line(2, "}");
  line(1, "}");

  line(1, "public static class OutputFormat extends TextVertexOutputFormat<" + vertexTypes +
              "> {");
  line(2, "@Override public TextVertexWriter createVertexWriter(TaskAttemptContext context) {");
  line(3, "return new VertexWriter();");
  line(2, "}");
  line(2, "private class VertexWriter extends TextVertexWriterToEachLine {");
  line(3, "@Override public Text convertVertexToLine(Vertex<" + vertexTypes +
              "> vertex) throws IOException {");
  line(4, "return new Text(\"\" + vertex.getId().get()");
  for (const auto& [field, owner] : genVertexUserDataFields(*this, ctx)) {
    if (owner >= 0) line(5, "+ \" \" + vertex.getValue()." + field.first + ".get()");
  }
  line(5, ");");
  line(3, "}");
  line(2, "}");
  line(1, "}");
  return out;
}

}  // namespace lumbra
