// The Giraph target's frame: prologue, master registration, record methods, vertex class
// head, and the JSON reader and line writer.
#include <gtest/gtest.h>

#include <string>

#include "ast/error.h"
#include "codegen/checks.h"
#include "codegen/giraph_checks.h"
#include "codegen/giraph_generator.h"
#include "codegen/codegen_test_util.h"
#include "user_error.h"

namespace lumbra::testing {
namespace {

const GiraphGenerator giraph;

// Wraps the declarations of a context into a whole program, so that the checks, which take an
// IRProg, see the same structs the generator gets. The initializer is positional and must follow
// the field order of IRProg. The name "prog" comes back in the error texts below.
IRProg progOf(const GenContext& ctx) {
  return IRProg{"prog", ctx.typeDecls, ctx.vertexStruct, ctx.edgeStruct, ctx.msgStruct,
                ctx.aggStruct, ctx.usesReverseEdges, {}, {false, false, false}, {},
                IRPhaseCompute{{}}, {0, 0}, {}};
}

// Replaces the single fields of the small context by val alone, with the type under test. The
// owner -1 marks a field that no phase owns, which is why the writer leaves val out.
GenContext withVal(IRType val) {
  GenContext ctx = smallContext();
  ctx.vertexStruct.singleFields = {{tn("val", std::move(val)), -1}};
  return ctx;
}

// The prologue is 24 import lines, at indexes 0 to 23, and then the opening of the program class
// at index 24, which the epilogue closes.
TEST(GiraphFrame, PrologueImportsAndOpensTheProgramClass) {
  const CodeLines lines = giraph.ggGeneratePrologue("sssp", smallContext(), "", "", Option{});
  // ASSERT rather than EXPECT, because the fixed indexes below would run past the end of a shorter
  // list.
  ASSERT_EQ(lines.size(), 25u);
  for (const CodeLine& l : lines) EXPECT_EQ(l.depth, 0) << l.text;
  EXPECT_EQ(lines[0].text, "import com.google.common.collect.Lists;");
  EXPECT_EQ(lines[10].text, "import org.apache.giraph.io.formats.*;");
  EXPECT_EQ(lines[23].text, "import org.json.JSONException;");
  EXPECT_EQ(lines[24].text, "class Sssp {");
  // The first letter of the program name is raised for the class, sssp to Sssp. A name that
  // already starts with a capital stays as it is, underscore included.
  EXPECT_EQ(giraph.ggGeneratePrologue("Big_x", smallContext(), "", "", Option{})[24].text,
            "class Big_x {");
}

TEST(GiraphFrame, MasterRegistersOneAggregatorPerEntry) {
  GenContext ctx = smallContext();
  // Without aggregations the method is still printed, with an empty body.
  EXPECT_EQ(dump(giraph.ggMasterMethods(2, ctx)),
            "2 public void initialize() throws InstantiationException, IllegalAccessException\n"
            "2 {\n"
            "2 }\n");
  // Together the entries use six operators and three value types. The class name is put together
  // from both: a Double with a sum gives DoubleSumAggregator, a Bool with "and" gives
  // BooleanAndAggregator. A tn without a type is an Int.
  ctx.aggStruct.fieldList = {{tn("m"), IRAggMin{}},
                             {tn("s", irDoubleType()), IRAggSum{}},
                             {tn("p"), IRAggProd{}},
                             {tn("x", irDoubleType()), IRAggMax{}},
                             {tn("a", irBoolType()), IRAggAnd{}},
                             {tn("o", irBoolType()), IRAggOr{}}};
  // Registrations follow the order of the field list, one depth level below the method.
  EXPECT_EQ(dump(giraph.ggMasterMethods(1, ctx)),
            "1 public void initialize() throws InstantiationException, IllegalAccessException\n"
            "1 {\n"
            "2 registerAggregator(\"m\", IntMinAggregator.class);\n"
            "2 registerAggregator(\"s\", DoubleSumAggregator.class);\n"
            "2 registerAggregator(\"p\", IntProductAggregator.class);\n"
            "2 registerAggregator(\"x\", DoubleMaxAggregator.class);\n"
            "2 registerAggregator(\"a\", BooleanAndAggregator.class);\n"
            "2 registerAggregator(\"o\", BooleanOrAggregator.class);\n"
            "1 }\n");
}

// Giraph has no class for these; the program is refused before any text, naming the
// aggregation, instead of printing a class name that does not exist.
TEST(GiraphFrame, AggregationsWithoutAggregatorClassAreUserErrors) {
  // The refusal depends on type and operator together: a minimum or a product of Int has a class
  // in the test above, but of Bool it has none.
  const struct {
    IRTypedName var;
    IRAggOp op;
    std::string inMessage;
  } cases[] = {
      {tn("b", irBoolType()), IRAggMin{}, "a minimum over all vertices (aggregation b)"},
      {tn("c", irBoolType()), IRAggProd{}, "a product over all vertices (aggregation c)"},
      {tn("r"), IRAggChoice{IRCInt{0}}, "a random choice over all vertices (aggregation r)"},
  };
  for (const auto& c : cases) {
    // The value is an Int, which the JSON reader supports, so the aggregation is what the check
    // has to object to.
    GenContext ctx = withVal(irIntType());
    ctx.aggStruct.fieldList = {{c.var, c.op}};
    const std::string message = userErrorOf([&] { checkGenerable(giraph, progOf(ctx)); });
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    // The generator itself, called without the check, raises an internal error. It relies on
    // checkGenerable having run first and does not word a message for the user.
    EXPECT_THROW(giraph.ggMasterMethods(1, ctx), InternalError);
  }
}

TEST(GiraphFrame, RecordMethodsConstructWriteAndReadEveryField) {
  // The constructor has to create each member, because readFields calls into the member objects
  // and would meet null otherwise. write and readFields go through the members in the same order,
  // since the stream carries no names. A record member uses its own class, here Pair, in the same
  // three places.
  EXPECT_EQ(dump(giraph.ggStructMethods(1, "R", {tn("x"), tn("p", IRUserType{"Pair", {}})})),
            "1 public R()\n"
            "1 {\n"
            "2 this.x = new IntWritable();\n"
            "2 this.p = new Pair();\n"
            "1 }\n"
            "1 public void write(DataOutput out) throws IOException\n"
            "1 {\n"
            "2 x.write(out);\n"
            "2 p.write(out);\n"
            "1 }\n"
            "1 public void readFields(DataInput in) throws IOException\n"
            "1 {\n"
            "2 x.readFields(in);\n"
            "2 p.readFields(in);\n"
            "1 }\n");
  // A record without members keeps all three methods, because Hadoop creates Writable objects
  // through the constructor without arguments and calls the other two.
  EXPECT_EQ(dump(giraph.ggStructMethods(0, "MsgData", {})),
            "0 public MsgData()\n0 {\n0 }\n"
            "0 public void write(DataOutput out) throws IOException\n0 {\n0 }\n"
            "0 public void readFields(DataInput in) throws IOException\n0 {\n0 }\n");
  EXPECT_THROW(giraph.ggStructMethods(0, "R", {tn("g", IRGenericsType{"vector", {}})}),
               InternalError);
}

TEST(GiraphFrame, VertexClassHead) {
  // The type arguments are vertex id, vertex value, edge value and message, in the order
  // BasicComputation expects. The edge value is a bare IntWritable, taken from the one field of
  // the edge struct, and not a record.
  EXPECT_EQ(giraph.sVertCompClassHeader("prog", smallContext()),
            "public static class VertexComputation extends "
            "BasicComputation<IntWritable,VertData,IntWritable,MsgData>");
  // With two edge fields there is no single Writable to name as the edge value, so the header is
  // refused. sEdgeMember depends on this too: it prints edge.getValue() without a member name.
  GenContext twoFields = smallContext();
  twoFields.edgeStruct.fieldList = {tn("e"), tn("f")};
  EXPECT_THROW(giraph.sVertCompClassHeader("prog", twoFields), InternalError);
}

// The expected text up to the opening of getId, as dump prints it, with the depth before each
// line. It stops inside the method because the body differs for programs with reverse sends; a
// test appends the body and the closing "3 }".
const std::string kReaderHead =
    "1 public static class InputFormat extends TextVertexInputFormat<IntWritable, VertData, "
    "IntWritable> {\n"
    "2 @Override public TextVertexReader createVertexReader(InputSplit split, "
    "TaskAttemptContext context) {\n"
    "3 return new VertexReader();\n"
    "2 }\n"
    "2 class VertexReader extends TextVertexReaderFromEachLineProcessedHandlingExceptions"
    "<JSONArray, JSONException> {\n"
    "3 @Override protected JSONArray preprocessLine(Text line) throws JSONException {\n"
    "4 return new JSONArray(line.toString());\n"
    "3 }\n"
    "3 @Override protected IntWritable getId(JSONArray jsonVertex) throws JSONException, "
    "IOException {\n";

// The rest of the reader. valueLine comes without depth and line break, while edgeCheck is either
// empty or a complete line with both. The input line is an array of id, value and edge list:
// [1,0,[[2,5]]] is vertex 1 with value 0 and one edge to 2 with value 5.
std::string readerTail(const std::string& valueLine, const std::string& edgeCheck) {
  return "3 @Override protected VertData getValue(JSONArray jsonVertex) throws JSONException, "
         "IOException {\n"
         "4 VertData ret = new VertData();\n"
         "4 " + valueLine + "\n\n"
         "4 return ret;\n"
         "3 }\n"
         "3 @Override protected Iterable<Edge<IntWritable, IntWritable>> getEdges(JSONArray "
         "jsonVertex) throws JSONException, IOException {\n"
         "4 JSONArray jsonEdgeArray = jsonVertex.getJSONArray(2);\n"
         "4 List<Edge<IntWritable, IntWritable>> edges = "
         "Lists.newArrayListWithCapacity(jsonEdgeArray.length());\n"
         "4 for (int i = 0; i < jsonEdgeArray.length(); ++i) {\n"
         "5 JSONArray jsonEdge = jsonEdgeArray.getJSONArray(i);\n" +
         edgeCheck +
         "5 edges.add(EdgeFactory.create(new IntWritable (jsonEdge.getInt(0)), new "
         "IntWritable(jsonEdge.getInt(1))));\n"
         "4 }\n"
         "4 return edges;\n"
         "3 }\n"
         "3 @Override protected Vertex<IntWritable, VertData, IntWritable>handleException(Text "
         "line, JSONArray jsonVertex, JSONException e) {\n"
         "4 throw new IllegalArgumentException(\"Couldn't get vertex from line \" + line, e);\n"
         "3 }\n"
         "2 }\n"
         "1 }\n";
}

// The writer builds one string expression that stays open after the id; each field line adds " +
// ..." at depth 5 before the closing parenthesis. With no field lines the leading "" still makes
// the id a String, which Text needs.
std::string writer(const std::string& fieldLines) {
  return "1 public static class OutputFormat extends TextVertexOutputFormat<IntWritable, "
         "VertData, IntWritable> {\n"
         "2 @Override public TextVertexWriter createVertexWriter(TaskAttemptContext context) {\n"
         "3 return new VertexWriter();\n"
         "2 }\n"
         "2 private class VertexWriter extends TextVertexWriterToEachLine {\n"
         "3 @Override public Text convertVertexToLine(Vertex<IntWritable, VertData, "
         "IntWritable> vertex) throws IOException {\n"
         "4 return new Text(\"\" + vertex.getId().get()\n" +
         fieldLines +
         "5 );\n"
         "3 }\n"
         "2 }\n"
         "1 }\n";
}

TEST(GiraphFrame, ReaderAndWriterOfTheVertexFields) {
  // The writer shows what phases own: a map's single field and the previous copy of a
  // step's field, not the value "val", the current copy or an unowned field.
  GenContext ctx = withVal(irIntType());
  // The second number is the owner. data_m belongs to phase 1 and is printed; val and tmp have -1
  // and are not.
  ctx.vertexStruct.singleFields = {{tn("val"), -1}, {tn("data_m", irDoubleType()), 1},
                                   {tn("tmp"), -1}};
  // Owner 0 counts as a phase, so data_p is printed and an owner test has to be "not negative"
  // rather than "positive". It is read as data_p_prev, and the unowned step_x is left out.
  ctx.vertexStruct.doubledFields = {{tn("data_p"), 0}, {tn("step_x"), -1}};
  EXPECT_EQ(dump(giraph.ggGenerateIO("prog", ctx, {0, 0})),
            kReaderHead + "4 return new IntWritable(jsonVertex.getInt(0));\n" + "3 }\n" +
                readerTail("ret.val = new IntWritable(jsonVertex.getInt(1));", "") +
                writer("5 + \" \" + vertex.getValue().data_m.get()\n"
                       "5 + \" \" + vertex.getValue().data_p_prev.get()\n"));
}

TEST(GiraphFrame, ReaderOfEachValueType) {
  const struct {
    IRType val;
    std::string line;
  } cases[] = {
      {irDoubleType(), "4 ret.val = new DoubleWritable(jsonVertex.getDouble(1));\n"},
      {irBoolType(), "4 ret.val = new BooleanWritable(jsonVertex.getBoolean(1));\n"},
  };
  // Getter and wrapper must change together with the type; the Int pair is covered by the full
  // text above.
  for (const auto& c : cases) {
    const std::string text = dump(giraph.ggGenerateIO("prog", withVal(c.val), {0, 0}));
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
  const GenContext record = withVal(IRUserType{"R", {}});
  // The generator refuses the record without naming the program; the check below reports the same
  // reason with "program prog: " in front, before anything is generated.
  EXPECT_EQ(userErrorOf([&] { giraph.ggGenerateIO("prog", record, {0, 0}); }),
            "the type R is not supported yet in reading json");
  EXPECT_EQ(userErrorOf([&] { checkGiraphProg(progOf(record)); }),
            "program prog: the type R is not supported yet in reading json");
  // The same path with an Int value passes, so the record type alone caused the refusal above.
  EXPECT_EQ(userErrorOf([&] { checkGiraphProg(progOf(withVal(irIntType()))); }), "no error");
}

// A reverse edge is stored as the negated id of its target, so with reverse sends an id 0
// would be used in neither direction: the reader refuses it, naming the line (the handler
// wraps the JSONException with the line).
TEST(GiraphFrame, ReverseSendsRefuseIdsBelowOne) {
  GenContext ctx = withVal(irIntType());
  ctx.usesReverseEdges = true;
  const std::string rule = "a program that sends along reverse edges needs vertex ids of at least 1";
  // Two places of the reader change. A vertex id must be at least 1, but an edge target is
  // compared with 0 alone: a target of -5 passes, being the stored form of a reverse edge to 5.
  // The writer gets no field lines because val is unowned.
  EXPECT_EQ(dump(giraph.ggGenerateIO("prog", ctx, {0, 0})),
            kReaderHead + "4 int id = jsonVertex.getInt(0);\n" +
                "4 if (id < 1) throw new JSONException(\"vertex id \" + id + \" is not allowed: " +
                rule + "\");\n" + "4 return new IntWritable(id);\n" + "3 }\n" +
                readerTail("ret.val = new IntWritable(jsonVertex.getInt(1));",
                           "5 if (jsonEdge.getInt(0) == 0) throw new JSONException(\"edge "
                           "target 0 is not allowed: " + rule + "\");\n") +
                writer(""));
}

}  // namespace
}  // namespace lumbra::testing
