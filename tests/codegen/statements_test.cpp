// Statements, the compute body and the whole-file assembly on small hand-built IR.
#include <gtest/gtest.h>

#include "codegen/assembly.h"
#include "codegen/compute.h"
#include "codegen/statements.h"
#include "codegen_test_util.h"
#include "user_error.h"

namespace lumbra {
namespace {

using testing::boolC;
using testing::dump;
using testing::intC;
using testing::local;
using testing::mval;
using testing::tn;
using testing::userErrorOf;

// These tests build small IR programs and compare the generated statements, compute bodies and
// whole programs with expected text for both targets. They go from the inside out: receives, sends
// and assignments first, then the state switch that holds them, then the assembly of records,
// constants and classes around that switch. A two-state process list feeds the compute and
// assembly tests alike, so changing it changes the expected text of both. The last test checks
// which programs are refused, and on which target.
const testing::MarkedGiraph giraph;
const testing::MarkedPregel pregel;

TEST(Statements, ReceiveWithTag) {
  GenContext ctx = testing::smallContext();
  // All message kinds travel in one record type, so the receive loop tests the tag before it
  // folds. Without that test a minimum would also take in messages sent for another aggregate.
  ctx.msgTagNumbers = {{"agg_X41b", 101}};
  const IRVar v = IRVarLocal{tn("agg_X41b")};
  // The start value is set before the loop and inside the outer braces, so it is set once per
  // receive. The tag test encloses only the fold line.
  EXPECT_EQ(dump(ggIRStatementMsg(pregel, 3, ctx, v, IRAggMin{}, mval("agg_X41b"))),
            "3 {\n4 agg_X41b = 99999999 /* UNIT_MIN */;\n"
            "4 for (int i = 0; i < messages.size(); i++)\n4 {\n"
            "5 if ((messages[i].tag == 101))\n5 {\n"
            "6 agg_X41b = min(agg_X41b, messages[i].agg_X41b);\n5 }\n4 }\n3 }\n");
  EXPECT_EQ(dump(ggIRStatementMsg(giraph, 0, ctx, v, IRAggMin{}, mval("agg_X41b"))),
            "0 {\n1 agg_X41b = 99999999 /* UNIT_MIN */;\n1 for (MsgData msg : messages)\n1 {\n"
            "2 if (((msg.tag).get() == 101))\n2 {\n"
            "3 agg_X41b = Math.min(agg_X41b, (msg.agg_X41b).get());\n2 }\n1 }\n0 }\n");
  // Without a tag number, or folding something that is no received value: no tag test.
  EXPECT_EQ(dump(ggIRStatementMsg(pregel, 0, ctx, IRVarLocal{tn("y")}, IRAggSum{}, mval("y"))),
            "0 {\n1 y = 0 /* UNIT_SUM */;\n1 for (int i = 0; i < messages.size(); i++)\n1 {\n"
            "2 y = (y + messages[i].y);\n1 }\n0 }\n");
  EXPECT_EQ(dump(ggIRStatementMsg(pregel, 0, ctx, v, IRAggSum{}, intC(1))),
            "0 {\n1 agg_X41b = 0 /* UNIT_SUM */;\n1 for (int i = 0; i < messages.size(); i++)\n"
            "1 {\n2 agg_X41b = (agg_X41b + 1);\n1 }\n0 }\n");
}

TEST(Statements, Sends) {
  GenContext ctx = testing::smallContext();
  ctx.msgTagNumbers = {{"agg_X41b", 101}};
  // The true selects the outgoing edges. The guard c turns into an if inside the loop, so it is
  // evaluated per neighbour, and the tag is set because this aggregate has number 101.
  EXPECT_EQ(dump(ggIRStatementSend(pregel, 3, ctx, true, tn("agg_X41b"), local("x"),
                                   {local("c", irBoolType())})),
            "3 {\n4 vector<EdgeData>& nbs = _v.edges;\n4 for (int i = 0; i < nbs.size(); i++)\n"
            "5 if (c)\n5 {\n6 MsgData msg;\n6 msg.tag = 101;\n6 msg.agg_X41b = x;\n"
            "6 send_message(nbs[i].nb, msg);\n5 }\n3 }\n");
  // Giraph keeps both directions in one edge list and marks a reverse edge by a negative target
  // id. A reverse send therefore picks ids below 0 and negates them for the address: an edge to -7
  // sends to vertex 7. A new message object is made per edge, and agg_X43d has no tag number, so
  // no tag is set. The blank line stands where Pregel+ names its edge list.
  ctx.usesReverseEdges = true;
  EXPECT_EQ(dump(ggIRStatementSend(giraph, 3, ctx, false, tn("agg_X43d"), local("x"), {})),
            "3 {\n4 \n4 for (Edge<IntWritable, IntWritable> edge : vertex.getEdges())\n"
            "5 if (((edge.getTargetVertexId()).get() < 0))\n6 {\n7 MsgData msg;\n"
            "7 msg = new MsgData();\n7 msg.agg_X43d = new IntWritable(x);\n"
            "7 sendMessage(new IntWritable(-(edge.getTargetVertexId().get())), msg);\n6 }\n3 }\n");
  // Pregel+ keeps the reverse edges in their own list and needs no direction test.
  EXPECT_EQ(dump(ggIRStatementSend(pregel, 0, ctx, false, tn("m"), local("x"), {boolC(true), local("c")})),
            "0 {\n1 vector<EdgeData>& nbs = _v.redges;\n1 for (int i = 0; i < nbs.size(); i++)\n"
            "2 if (true)\n2 if (c)\n2 {\n3 MsgData msg;\n3 msg.m = x;\n"
            "3 send_message(nbs[i].nb, msg);\n2 }\n0 }\n");
}

TEST(Statements, AggregateContributions) {
  GenContext ctx = testing::smallContext();
  // The position in this list decides the bit. The aggregate agg_X42c is third, at index 2, so its
  // contribution sets bit 2 to the power 2, which is 4.
  ctx.aggStruct.fieldList = {
      {tn("a"), IRAggMin{}}, {tn("b"), IRAggMin{}}, {tn("agg_X42c"), IRAggSum{}}};
  // The local is declared before the braces so that later statements can still read it. Pregel+
  // stores the value in the vertex and marks it in needAgg, while Giraph hands it to aggregate()
  // under its name.
  EXPECT_EQ(dump(ggIRStatementAggr(pregel, 3, ctx, tn("agg_X42c"), local("x"), {})),
            "3 int agg_X42c;\n3 {\n4 _v.needAgg |= 4;\n4 agg_X42c = x;\n"
            "4 _v.aggv_agg_X42c = agg_X42c;\n3 }\n");
  // The guard covers the assignment and the aggregate() call together, so a vertex for which g is
  // false contributes nothing.
  EXPECT_EQ(dump(ggIRStatementAggr(giraph, 1, ctx, tn("a"), local("x"), {local("g")})),
            "1 int a;\n1 if (g)\n1 {\n2 a = x;\n2 aggregate(\"a\", new IntWritable(a));\n1 }\n");
  EXPECT_EQ(pow2(0), 1);
  // A negative exponent gives 1 instead of failing. The largest case here, 30, is the bit of the
  // 31st aggregation, the last one the generator accepts.
  EXPECT_EQ(pow2(-3), 1);
  EXPECT_EQ(pow2(30), 1073741824);
}

TEST(Statements, Assignments) {
  GenContext ctx = testing::smallContext();
  const IRType r = IRUserType{"R", {}};
  // The member list of R drives the copy: each member gives one assignment, in declared order.
  ctx.typeDecls = {IRTypeDecl{"R", {tn("a"), tn("b", irBoolType())}}};
  const IRVar d = IRVarVertex{tn("data_p", r), IRCurr{}, {}};
  const IRExpr src = IRVExp{IRVarVertex{tn("data_p", r), IRPrev{}, {}}};
  // A record field is copied member by member, each member wrapped on Giraph.
  EXPECT_EQ(dump(ggIRStatementLocal(giraph, 2, ctx, d, src)),
            "2 _v.data_p_a_curr = new IntWritable((_v.data_p_a_prev).get());\n"
            "2 _v.data_p_b_curr = new BooleanWritable((_v.data_p_b_prev).get());\n");
  EXPECT_EQ(dump(ggIRStatementLocal(pregel, 2, ctx, d, src)),
            "2 _v.data_p_a_curr = _v.data_p_a_prev;\n2 _v.data_p_b_curr = _v.data_p_b_prev;\n");
  // One member through a path; a local is never wrapped.
  const IRVar member = IRVarVertex{tn("data_p", r), IRCurr{}, {tn("a")}};
  EXPECT_EQ(dump(ggIRStatementLocal(giraph, 0, ctx, member, local("x"))),
            "0 _v.data_p_a_curr = new IntWritable(x);\n");
  EXPECT_EQ(dump(ggIRStatementLocal(giraph, 0, ctx, IRVarLocal{tn("x")}, intC(3))), "0 x = 3;\n");
  // An empty then-block still prints its braces, so the if does not swallow whatever statement
  // follows it.
  EXPECT_EQ(dump(ggStatement(pregel, 1, ctx, IRStatementIfThen{local("c"), IRBlock{{}, {}}})),
            "1 if (c)\n1 {\n1 }\n");
  // Halting is two lines: the vote, then a break that leaves the enclosing switch, so nothing
  // after it in the same case runs.
  EXPECT_EQ(dump(ggStatement(pregel, 1, ctx, IRStatementVTH{})), "1 vote_to_halt();\n1 break;\n");
  // The locals of a block are declared ahead of its statements, one level in.
  EXPECT_EQ(dump(ggIRBlock(giraph, 1, ctx, IRBlock{{tn("y")}, {IRStatementReturn{intC(0)}}})),
            "1 {\n2 int y;\n2 return 0;\n1 }\n");
}

// The two states of the worked example: (0,0) moves to (0,1), which halts.
std::vector<IRPhaseComputeProcess> twoStates(bool voteToHalt) {
  const IRExpr t = boolC(true);
  // The target (-1, 0) is the halting one: that transition prints a vote to halt where the first
  // prints the new phase and subphase. Both conditions are the constant true.
  return {IRPhaseComputeProcess{{0, 0}, voteToHalt, {}, IRBlock{}, {IRTransition{t, {0, 1}, IRBlock{}}}},
          IRPhaseComputeProcess{{0, 1}, voteToHalt, {}, IRBlock{}, {IRTransition{t, {-1, 0}, IRBlock{}}}}};
}

// Several checks share this text. Case labels are the state numbers, 0 * 10 + 0 = 0 and 0 * 10 + 1
// = 1. Each case holds the empty body first, then its transition: the new state is stored, the
// transition's own block follows, and a break leaves the switch. The next state therefore runs
// only when the switch is entered again.
const char* const kPregelBody =
    "1 {\n2 VertData& _v = value();\n2 if (step_num() == 1)\n2 {\n3 _v.phase_prog = 0;\n"
    "3 _v.subphase_prog = 0;\n2 }\n2 switch ((_v.phase_prog) * 10 + (_v.subphase_prog))\n2 {\n"
    "2 case 0:\n3 {\n4 {\n4 }\n4 if (true)\n4 {\n5 _v.phase_prog = 0;\n5 _v.subphase_prog = 1;\n"
    "5 {\n5 }\n5 break;\n4 }\n3 }\n3 break;\n"
    "2 case 1:\n3 {\n4 {\n4 }\n4 if (true)\n4 {\n5 vote_to_halt();\n5 {\n5 }\n5 break;\n4 }\n"
    "3 }\n3 break;\n2 }\n1 }\n";

TEST(Compute, WorkedExample) {
  const GenContext ctx = testing::smallContext();
  EXPECT_EQ(dump(ggVertCompBody(pregel, 1, ctx, false, twoStates(false), {0, 0})), kPregelBody);
  // Giraph counts supersteps from 0 and Pregel+ from 1, hence the added 1 in the first-superstep
  // test. Pregel+ works on a reference to the vertex value, while the Giraph body writes the value
  // back with setValue. That call stands after the switch, where the break of each case leads.
  EXPECT_EQ(dump(ggVertCompBody(giraph, 1, ctx, false, twoStates(false), {0, 0})),
            "1 {\n2 VertData _v = vertex.getValue();\n2 if (getSuperstep() + 1 == 1)\n2 {\n"
            "3 _v.phase_prog = new IntWritable(0);\n3 _v.subphase_prog = new IntWritable(0);\n2 }\n"
            "2 switch (((_v.phase_prog).get()) * 10 + ((_v.subphase_prog).get()))\n2 {\n"
            "2 case 0:\n3 {\n4 {\n4 }\n4 if (true)\n4 {\n5 _v.phase_prog = new IntWritable(0);\n"
            "5 _v.subphase_prog = new IntWritable(1);\n5 {\n5 }\n5 break;\n4 }\n3 }\n3 break;\n"
            "2 case 1:\n3 {\n4 {\n4 }\n4 if (true)\n4 {\n5 vertex.voteToHalt();\n5 {\n5 }\n"
            "5 break;\n4 }\n3 }\n3 break;\n2 }\n2 vertex.setValue(_v);\n1 }\n");
}

TEST(Compute, RerunLoopNeedsBothFlags) {
  const GenContext ctx = testing::smallContext();
  // The rerun flag and the states' own halting flag are tried one at a time. Either one alone must
  // give exactly the text without a loop.
  EXPECT_EQ(dump(ggVertCompBody(pregel, 1, ctx, true, twoStates(false), {0, 0})), kPregelBody);
  EXPECT_EQ(dump(ggVertCompBody(pregel, 1, ctx, false, twoStates(true), {0, 0})), kPregelBody);
  const std::string rerun = dump(ggVertCompBody(pregel, 0, ctx, true, twoStates(true), {0, 0}));
  // The flag is declared outside the loop because the closing while condition reads it, and C++
  // does not let that condition see names declared inside the loop body.
  EXPECT_NE(rerun.find("1 bool doagain = false;\n"), std::string::npos);
  // The loop starts after the first-superstep block, so the initial state is not set again on a
  // rerun. The flag is cleared at the top of each pass; otherwise one request to rerun would
  // repeat the loop for ever.
  EXPECT_NE(rerun.find("1 }\n1 do {\n2 doagain = false;\n2 switch ((_v.phase_prog) * 10 + "
                       "(_v.subphase_prog))\n2 {\n2 case 0:\n3 {\n"),
            std::string::npos);
  EXPECT_NE(rerun.find("3 break;\n2 }\n1 } while (doagain);\n0 }\n"), std::string::npos);
}

TEST(Compute, FirstSuperstep) {
  GenContext ctx = testing::smallContext();
  ctx.aggStruct.fieldList = {{tn("a"), IRAggMin{}}};
  // The two lines after the state depend on different inputs: needAgg is reset because the context
  // has an aggregation, and the seed is printed because the bool argument is true.
  EXPECT_EQ(dump(ggVertCompSS1(pregel, 2, ctx, "phase_prog", "subphase_prog", true, {0, 0})),
            "2 if (step_num() == 1)\n2 {\n3 _v.phase_prog = 0;\n3 _v.subphase_prog = 0;\n"
            "3 _v.needAgg = 0;\n3 srand((unsigned)time(NULL));\n2 }\n");
  // Giraph has no aggregation bits and no seed.
  EXPECT_EQ(dump(ggVertCompSS1(giraph, 0, ctx, "p", "s", true, {3, 1})),
            "0 if (getSuperstep() + 1 == 1)\n0 {\n1 _v.p = new IntWritable(3);\n"
            "1 _v.s = new IntWritable(1);\n0 }\n");
  // The bits are cleared at the top of the body as well.
  const std::string body = dump(ggVertCompBody(pregel, 0, ctx, false, {}, {0, 0}));
  // The clearing at the top runs in each superstep, so a bit set in the last one does not announce
  // its contribution again. With no states the switch is still printed, only empty, and the false
  // argument leaves out the seed.
  EXPECT_EQ(body,
            "0 {\n1 VertData& _v = value();\n1 _v.needAgg = 0;\n1 if (step_num() == 1)\n1 {\n"
            "2 _v.phase_prog = 0;\n2 _v.subphase_prog = 0;\n2 _v.needAgg = 0;\n1 }\n"
            "1 switch ((_v.phase_prog) * 10 + (_v.subphase_prog))\n1 {\n1 }\n0 }\n");
}

TEST(Compute, StateWithLocalsAndNoTransitions) {
  const GenContext ctx = testing::smallContext();
  // State (2, 1) becomes case 21. Its locals are declared in the outer braces, outside the body's
  // block, so transitions printed after the body could use them. With no transitions nothing
  // follows the body except the closing brace and the break.
  const IRPhaseComputeProcess p{{2, 1}, false, {tn("x"), tn("b", irBoolType())}, IRBlock{}, {}};
  EXPECT_EQ(dump(ggVertCompProc(giraph, 2, "p", "s", ctx, p)),
            "2 case 21:\n3 {\n4 int x;\n4 boolean b;\n4 {\n4 }\n3 }\n3 break;\n");
}

// A program with one state, a constant and optionally a global aggregation and a send.
IRProg smallProg(bool withAgg) {
  // The members are set by position, so their order must match the declaration of IRProg. In the
  // vertex record the empty list holds the doubled fields and the next one the single fields,
  // which is why val prints without a suffix. The names NData_prog and EdgeData_prog do not reach
  // the output, which uses VertData and EdgeData.
  IRProg prog{"prog",
              {},
              IRVertexStruct{"NData_prog", "phase_prog", "subphase_prog", {}, {{tn("val"), -1}}},
              IREdgeStruct{"EdgeData_prog", {tn("e")}},
              IRMsgStruct{"MsgData", {}},
              IRAggStruct{"AggData", {}},
              false,
              {},
              {false, false, false},
              {IRConstant{tn("k"), intC(5)}},
              IRPhaseCompute{twoStates(false)},
              {0, 0},
              {}};
  if (withAgg) prog.aggStruct.fieldList = {{tn("a"), IRAggMin{}}};
  return prog;
}

TEST(Assembly, GiraphSections) {
  // On Giraph the prologue gets an empty aggregator name even though there is an aggregation; the
  // master class takes that part. There is also no edge record.
  const std::string text = dump(ggIRProg(giraph, 0, defaultOpt(), smallProg(true)));
  // The prologue opens a brace that the last line closes, so records, constant and both classes
  // are nested in one outer class although their depth is 0. The compute body comes from its own
  // printer with a context made from the same program, so this test covers the assembly around it
  // and leaves the body's wording to the compute tests.
  const std::string expected =
      std::string("0 <prologue prog agg=> {\n"
                  "0 public static class AggData implements Writable\n0 {\n1 IntWritable a;\n"
                  "1 <methods AggData>\n0 };\n"
                  "0 public static class MsgData implements Writable\n0 {\n1 <methods MsgData>\n0 };\n"
                  "0 public static class VertData implements Writable\n0 {\n"
                  "1 IntWritable phase_prog;\n1 IntWritable subphase_prog;\n1 IntWritable val;\n"
                  "1 <methods VertData>\n0 };\n"
                  "0 static int k = 5;\n"
                  "0 public static class MasterComputation extends DefaultMasterCompute\n0 {\n"
                  "1 <master methods>\n1 public void compute()\n1 {\n1 }\n0 };\n"
                  "0 <vertex class>\n0 {\n"
                  "1 public void compute(Vertex<IntWritable, VertData, IntWritable> vertex, "
                  "Iterable<MsgData> messages)\n") +
      dump(ggVertCompBody(giraph, 1, makeGenContext(smallProg(true)), false, twoStates(false),
                          {0, 0})) +
      "0 };\n1 <io 0,0>\n0 }\n";
  EXPECT_EQ(text, expected);
}

TEST(Assembly, PregelPlusSections) {
  Option omc = defaultOpt();
  // Without this option the combiner section is missing, as the plain program further down shows.
  omc.useMsgCombOpt = true;
  const std::string text = dump(ggIRProg(pregel, 0, omc, smallProg(true)));
  // The prologue is Pregel+'s own; check the order of the other sections.
  const char* const order[] = {"0 #include \"basic/pregel-dev.h\"\n",
                               "0 struct EdgeData\n",
                               "0 <2 operators EdgeData>\n",
                               "0 struct AggData\n",
                               "0 <3 operators AggData>\n",
                               "0 struct MsgData\n",
                               "0 struct VertData\n",
                               "1 int needAgg;\n1 int aggv_a;\n1 vector<EdgeData> edges;\n0 };\n",
                               "0 <2 operators VertData>\n0 int k = 5;\n"
                               "0 class VertexComputation_prog: public "
                               "Vertex<VertexID,VertData,MsgData>\n0 {\n"
                               "1 public: virtual void compute(MessageContainer& messages)\n1 {\n",
                               "1 }\n1 <toline>\n0 };\n"
                               "0 <aggregator class Aggr_prog VertexComputation_prog>\n"
                               "0 <combiner prog>\n0 <epilogue prog agg=Aggr_prog>\n"};
  // Each search starts where the last piece was found, so the pieces must occur in this order. The
  // position is not moved past the match, which allows neighbouring pieces to overlap.
  size_t at = 0;
  for (const char* piece : order) {
    const size_t found = text.find(piece, at);
    // The check has to stop the test at once: a failed search gives npos, and using that as the
    // next start would make the later pieces fail too.
    ASSERT_NE(found, std::string::npos) << piece << "\nin\n" << text;
    at = found;
  }
  EXPECT_EQ(text.find("MasterComputation"), std::string::npos);
  // Without aggregations: no aggregator record or class, an empty class name; no -omc: no
  // combiner.
  const std::string plain = dump(ggIRProg(pregel, 0, defaultOpt(), smallProg(false)));
  EXPECT_EQ(plain.find("AggData"), std::string::npos);
  EXPECT_EQ(plain.find("<combiner"), std::string::npos);
  EXPECT_NE(plain.find("<epilogue prog agg=>"), std::string::npos);
  // -omc on Giraph prints nothing more.
  EXPECT_EQ(dump(ggIRProg(giraph, 0, omc, smallProg(false))),
            dump(ggIRProg(giraph, 0, defaultOpt(), smallProg(false))));
}

TEST(Assembly, Refusals) {
  // Each case changes a fresh small program and names the expected message. A case marked
  // giraphOnly must be accepted by Pregel+, so the same program is also checked there for "no
  // error".
  struct Case {
    std::function<void(IRProg&)> change;
    bool giraphOnly;
    std::string message;
  };
  const IRStatement sendRecord =
      IRStatementSendN{tn("m", IRUserType{"R", {}}), local("r", IRUserType{"R", {}}), {}};
  const Case cases[] = {
      {[](IRProg& p) { p.aggStruct.fieldList = {{tn("agg_c"), IRAggChoice{IRCInt{0}}}}; }, false,
       "a random choice over all vertices (aggregation agg_c) is not supported in generated code"},
      {[](IRProg& p) { p.aggStruct.fieldList = {{tn("agg_b", irBoolType()), IRAggMin{}}}; }, true,
       "a minimum over all vertices (aggregation agg_b) of a value that is not Int or Double "
       "is not supported on Giraph"},
      {[](IRProg& p) { p.aggStruct.fieldList = {{tn("agg_r", IRUserType{"R", {}}), IRAggSum{}}}; },
       true,
       "a sum over all vertices (aggregation agg_r) of a value that is not Int or Double is "
       "not supported on Giraph"},
      {[](IRProg& p) {
         p.constants = {IRConstant{tn("big"), intC(3000000000LL)}};
       },
       false, "the Int literal 3000000000 does not fit the 32-bit int of the generated code"},
      {[](IRProg& p) {
         p.constants = {IRConstant{tn("s", irStringType()), IRCExp{irStringType(), IRCString{"\"a\""}}}};
       },
       false, "strings are not supported in generated code (the constant s has type String)"},
      {[](IRProg& p) {
         // Here the string sits inside a statement of the first state and not in a declared
         // constant, so the refusal has to come from looking through the compute part. Its message
         // differs because there is no constant name to give.
         p.compute.processes[0].body = IRBlock{{}, {IRStatementLocal{IRVarLocal{tn("x")},
                                                                     IRCExp{irStringType(), IRCString{"\"a\""}}}}};
       },
       false, "strings are not supported in generated code (a constant has type String)"},
      {[&](IRProg& p) {
         p.msgStruct.fieldList = {tn("m", IRUserType{"R", {}})};
         // Element 2 of a transition is its block, so the send is hidden there and not in the
         // state's body. The check must look into transitions as well to find it.
         std::get<2>(p.compute.processes[0].transitions[0]) = IRBlock{{}, {sendRecord}};
       },
       true,
       "the neighbour aggregation m has a record value, which Giraph cannot send: only Int, "
       "Bool and Double values can be sent"},
      {[](IRProg& p) {
         p.typeDecls = {IRTypeDecl{"R", {tn("a")}}};
         // The record comes from a local and not from another copy of the field, so it cannot be
         // split into member assignments as the field-to-field copies are.
         p.compute.processes[0].body = IRBlock{
             {}, {IRStatementLocal{IRVarVertex{tn("val", IRUserType{"R", {}}), IRNone{}, {}},
                                   local("r", IRUserType{"R", {}})}}};
       },
       true,
       "the field val is assigned a record value, which Giraph cannot store: only Int, Bool "
       "and Double values can be stored"},
  };
  for (const Case& c : cases) {
    // The program is built anew for each case so that one change cannot set off the error of
    // another.
    IRProg prog = smallProg(false);
    c.change(prog);
    EXPECT_EQ(userErrorOf([&] { ggIRProg(giraph, 0, defaultOpt(), prog); }), c.message);
    EXPECT_EQ(userErrorOf([&] { ggIRProg(pregel, 0, defaultOpt(), prog); }),
              c.giraphOnly ? "no error" : c.message);
  }
  // Pregel+ keeps one bit per global aggregation in an int.
  IRProg many = smallProg(false);
  std::vector<std::pair<IRTypedName, IRAggOp>> fields;
  // The bits are powers of two from 1 upwards in a 32-bit signed int. With 32 aggregations the
  // last would need 2 to the power 31, which is 2147483648 and one more than the largest int.
  for (int i = 0; i < 32; ++i) fields.emplace_back(tn("a" + std::to_string(i)), IRAggSum{});
  many.aggStruct.fieldList = fields;
  EXPECT_EQ(userErrorOf([&] { ggIRProg(pregel, 0, defaultOpt(), many); }),
            "the program has 32 aggregations over all vertices; generated code supports at most 31");
  // Removing one entry leaves 31, whose highest bit is 2 to the power 30, so the limit itself is
  // still accepted.
  fields.pop_back();
  many.aggStruct.fieldList = fields;
  EXPECT_EQ(userErrorOf([&] { ggIRProg(pregel, 0, defaultOpt(), many); }), "no error");
}

}  // namespace
}  // namespace lumbra
