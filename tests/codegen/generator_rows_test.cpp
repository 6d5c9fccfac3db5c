// The generator operations that compute their answer from arguments or from other rows.
#include <gtest/gtest.h>

#include "ast/error.h"
#include "codegen/giraph_generator.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/types.h"
#include "codegen_test_util.h"
#include "user_error.h"

namespace lumbra {
namespace {

using testing::tn;
using testing::userErrorOf;

// Both generators are const objects at namespace scope, so the tests share them in any order and
// the lambdas in Refusals can name them without a capture.
const GiraphGenerator giraph;
const PregelPlusGenerator pregel;

TEST(GeneratorRows, Texts) {
  // A record type without arguments. Pregel+ hands its value text back unchanged, while Giraph
  // refuses the same type in Refusals below.
  const IRType rec = IRUserType{"R", {}};
  // The got texts are computed while the table is built, so an exception from one row ends the
  // test before the first comparison.
  const struct {
    std::string got, expected;
  } cases[] = {
      // sClassDecl: the class word after the modifier, then base and interfaces.
      {giraph.sClassDecl("public static", "MasterComputation", "DefaultMasterCompute", {}),
       "public static class MasterComputation extends DefaultMasterCompute"},
      {giraph.sClassDecl("", "A", "", {"I", "J"}), "class A implements I, J"},
      {giraph.sClassDecl("public", "A", "", {}), "public class A"},
      {pregel.sClassDecl("", "A", "B", {"I"}), "class A: public B"},
      {pregel.sClassDecl("", "A", "", {}), "class A: public "},
      {giraph.sMasterClassHeader("sssp"),
       "public static class MasterComputation extends DefaultMasterCompute"},
      {pregel.sMasterClassHeader("sssp"), "class MasterComputation_sssp"},
      {giraph.sVertCompClassName("sssp"), "VertexComputation"},
      {pregel.sVertCompClassName("sssp"), "VertexComputation_sssp"},
      {pregel.sVertCompClassHeader("sssp", testing::smallContext()),
       "class VertexComputation_sssp: public Vertex<VertexID,VertData,MsgData>"},
      {pregel.sMsgCombClassName("p"), "Combiner_p"},
      // Sends: Giraph negates the id of a reverse edge, Pregel+ has one call for both.
      {giraph.sSendMsg(true), "sendMessage(edge.getTargetVertexId(), msg)"},
      {giraph.sSendMsg(false), "sendMessage(new IntWritable(-(edge.getTargetVertexId().get())), msg)"},
      {pregel.sSendMsg(true), pregel.sSendMsg(false)},
      {giraph.sIsForwardEdge(), "((edge.getTargetVertexId()).get() > 0)"},
      {giraph.sIsReverseEdge(), "((edge.getTargetVertexId()).get() < 0)"},
      {pregel.sIsForwardEdge(), "0"},
      {pregel.sMsgSendVardecl("redges"), "vector<EdgeData>& nbs = _v.redges;"},
      {giraph.sMsgSendVardecl("edges"), ""},
      {giraph.sEdgeMember("e", {tn("a")}), "edge.getValue()"},
      {pregel.sEdgeMember("e", {tn("a")}), "nbs[i].e"},
      // Aggregation snippets.
      {giraph.sAggregate(tn("n")), "aggregate(\"n\", new IntWritable(n))"},
      {giraph.sAggregate(tn("s", irDoubleType())), "aggregate(\"s\", new DoubleWritable(s))"},
      {giraph.sAggValue(tn("n")), "(IntWritable)(getAggregatedValue(\"n\"))"},
      {pregel.sAggregate(tn("x")), "_v.aggv_x = x"},
      {pregel.sAggValue(tn("agg_X42c")), "(*(AggData *)(getAgg())).agg_X42c"},
      // Wrapping and unwrapping.
      {giraph.sMakeWritable("(x + 1)", irIntType()), "new IntWritable((x + 1))"},
      {giraph.sMakeWritable("b", irBoolType()), "new BooleanWritable(b)"},
      {pregel.sMakeWritable("x", rec), "x"},
      {giraph.sMakePrimitive("x"), "(x).get()"},
      {giraph.sMakePrimitive("(x)"), "((x)).get()"},
      {pregel.sMakePrimitive("x"), "(x).get()"},
      {sMayMakePrimitive(giraph, "x"), "(x).get()"},
      {sMayMakePrimitive(pregel, "x"), "x"},
      {sStateToCaseval(giraph, "_v.phase_p", "_v.subphase_p"),
       "((_v.phase_p).get()) * 10 + ((_v.subphase_p).get())"},
      {sStateToCaseval(pregel, "_v.phase_p", "_v.subphase_p"),
       "(_v.phase_p) * 10 + (_v.subphase_p)"},
      {giraph.sDType(DTInt{}), "IntWritable"},
      {giraph.sDType(DTBool{}), "BooleanWritable"},
      {giraph.sDType(DTDouble{}), "DoubleWritable"},
      {pregel.sDType(DTBool{}), "bool"},
      {giraph.sDTypeSimple(DTBool{}), "boolean"},
  };
  // Comparison is by exact text, so blanks and doubled parentheses count: wrapping "(x)" must give
  // "((x)).get()".
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// "not" may stay a word for Pregel+ because C++ has it as an alternative token for "!", which Java
// does not.
TEST(GeneratorRows, FunctionNames) {
  // In the loop c.giraph and c.pregel are expected texts, whereas plain giraph and pregel are
  // still the generators: the members of a row do not hide them there.
  const struct {
    std::string name, giraph, pregel;
  } cases[] = {
      {"max", "Math.max", "max"}, {"min", "Math.min", "min"},
      {"mod", "operator%", "operator%"},
      // Pregel+ has no function neg: it prints unary minus like Giraph.
      {"neg", "-", "-"},          {"not", "!", "not"},
      {"abs", "abs", "abs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(giraph.sFunName(c.name), c.giraph) << c.name;
    EXPECT_EQ(pregel.sFunName(c.name), c.pregel) << c.name;
  }
}

// Where a target has nothing to print, the operations checked here answer with empty text or an
// empty list instead of throwing.
TEST(GeneratorRows, Defaults) {
  EXPECT_EQ(giraph.sVertStructName(), "VertData");
  EXPECT_EQ(pregel.sVertexSetValue(), "");
  EXPECT_EQ(giraph.sInitRand(), "");
  EXPECT_EQ(giraph.fMasterClass(), MasterClassDef::MCOuter);
  EXPECT_EQ(pregel.fMasterClass(), MasterClassDef::MCNone);
  EXPECT_EQ(pregel.tMsgTagType(), irIntType());
  // Giraph writes its result lines through the writer class from ggGenerateIO, so it has no line
  // method on the vertex.
  EXPECT_TRUE(giraph.ggToLine(1, testing::smallContext()).empty());
  EXPECT_TRUE(pregel.ggMasterMethods(1, testing::smallContext()).empty());
  EXPECT_EQ(pregel.sMasterCompHead(), "");
  EXPECT_FALSE(giraph.fStatementMsgDecl(IRAggMin{}));
  EXPECT_FALSE(pregel.fStatementMsgLoop(IRAggChoice{IRCInt{0}}));
  // The default receive pieces are the standard ones.
  const IRVar x = IRVarLocal{tn("x")};
  // The first argument is the depth, which dump prints before the text. The piece starts x at the
  // unit of the sum, 0, so folding the first message leaves exactly that message's value.
  EXPECT_EQ(testing::dump(pregel.ggStatementMsgDecl(2, x, IRAggSum{})), "2 x = 0 /* UNIT_SUM */;\n");
  // The loop piece folds into the same x: with x = 5 and messages[i].x = 3 the line stores 3.
  // Variable and message field share a name and are told apart by the messages[i] prefix.
  EXPECT_EQ(testing::dump(pregel.ggStatementMsgLoop(3, testing::smallContext(), x, IRAggMin{},
                                                    testing::mval("x"))),
            "3 x = min(x, messages[i].x);\n");
}

TEST(GeneratorRows, PregelPlusPrologue) {
  // stateToCaseval turns phase and step into one case label: p = 2 and s = 3 give 23. Labels stay
  // distinct for s from 0 to 9.
  const CodeLines lines =
      pregel.ggGeneratePrologue("p", testing::smallContext(), "V", "", defaultOpt());
  EXPECT_EQ(testing::dump(lines),
            "0 #include \"basic/pregel-dev.h\"\n"
            "0 using namespace std;\n"
            "0 inline int stateToCaseval(int p, int s) {\n"
            "1 return p * 10 + s;\n"
            "0 }\n");
  // Giraph's epilogue is the single brace that closes the class opened at the end of its prologue,
  // so the two have to be printed as a pair.
  EXPECT_EQ(testing::dump(giraph.ggGenerateEpilogue("p", testing::smallContext(), "V", "",
                                                    defaultOpt())),
            "0 }\n");
}

TEST(GeneratorRows, Refusals) {
  // userErrorOf returns the message of the refusal, or "no error" if the call succeeds. Both
  // targets must word this one alike.
  const std::string strings = "strings are not supported in generated code (a value of type String)";
  EXPECT_EQ(userErrorOf([] { giraph.sDType(DTString{}); }), strings);
  EXPECT_EQ(userErrorOf([] { giraph.sDTypeSimple(DTString{}); }), strings);
  EXPECT_EQ(userErrorOf([] { pregel.sDTypeSimple(DTString{}); }), strings);
  EXPECT_EQ(userErrorOf([] { giraph.sDType(DTTuple{}); }), "tuple is not supported yet");
  EXPECT_EQ(userErrorOf([] { giraph.sDType(DTRecord{}); }), "user record is not supported yet");
  // A record has no Writable wrapper: a clear error instead of a placeholder text.
  EXPECT_EQ(userErrorOf([] { giraph.sMakeWritable("x", IRUserType{"R", {}}); }),
            "Giraph cannot store the value x of type R: only Int, Bool and Double values can "
            "be stored");
  // The wording is left open for these two types; the test just requires that the call is refused.
  EXPECT_NE(userErrorOf([] { giraph.sMakeWritable("x", IRGenericsType{"G", {}}); }), "no error");
  EXPECT_NE(userErrorOf([] { giraph.sMakeWritable("x", IRVoidType{}); }), "no error");
}

}  // namespace
}  // namespace lumbra
