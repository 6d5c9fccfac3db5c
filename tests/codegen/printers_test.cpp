// The shared printers: lines, expressions, receive folds, records and the vertex record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "codegen/exprs.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/receive.h"
#include "codegen/types.h"
#include "codegen/vertex_record.h"
#include "codegen_test_util.h"
#include "user_error.h"

namespace lumbra {
namespace {

using testing::dump;
using testing::intC;
using testing::local;
using testing::mval;
using testing::tn;
using testing::userErrorOf;

// Each test hands small hand-built IR values to a shared printer and compares the returned text,
// in most cases exactly, so a change of spacing, brackets or indentation shows up here. The two
// constant target objects are shared by the tests and choose the dialect: Giraph text wraps stored
// values in Writable objects and unwraps them with get(), while Pregel+ text uses plain values.
// Printed lines carry a depth, and dump writes it in front of the text, which lets one string
// check both nesting and wording. Angle-bracketed lines mark where a target's own methods or
// operators go, so the tests fix their place and not their content.
const testing::MarkedGiraph giraph;
const testing::MarkedPregel pregel;

TEST(Lines, WorkedExamples) {
  EXPECT_EQ(dump(mkBlock({})), "");
  // The braces take depth 3 from the first line and the content moves one level in, 3 to 4 and 5
  // to 6. An empty list has no depth to take, so the case above prints nothing at all, not even
  // braces.
  EXPECT_EQ(dump(mkBlock({{3, "a;"}, {5, "b;"}})), "3 {\n4 a;\n6 b;\n3 }\n");
  // Here the caller gives the brace depth, so an empty body still prints both braces. The body
  // lines keep the depth they came with, as the x; at 2 inside braces at 1 shows.
  EXPECT_EQ(dump(ggPutCBracket(2, {})), "2 {\n2 }\n");
  EXPECT_EQ(dump(ggPutCBracketSemi(1, {{2, "x;"}})), "1 {\n2 x;\n1 };\n");
  EXPECT_EQ(dump(ggDoWhileStmt(1, {}, "doagain")), "1 do {\n1 } while (doagain);\n");
  EXPECT_EQ(dump(shiftDSs(2, {{0, "a"}, {1, "b"}})), "2 a\n3 b\n");
  // A state becomes the number phase * 10 + subphase: (2, 3) gives 23 and (0, -1) gives -1.
  EXPECT_EQ(dump({gCaseState(2, 2, 3), gCaseState(0, 0, -1)}), "2 case 23:\n0 case -1:\n");
  EXPECT_EQ(sVertCompState(0, 0), "0");
  // Both sides come to 22, as 1 * 10 + 12 and as 2 * 10 + 2. The number identifies a state only
  // while subphases stay within 0 to 9.
  EXPECT_EQ(sVertCompState(1, 12), sVertCompState(2, 2));

  // The identity function leaves the items unchanged, so these cases test only where separators
  // go. The bool says whether the last item gets one too: with false a single "a" stays bare, with
  // true both a and b end in a semicolon.
  const std::function<std::string(const std::string&)> id = [](const std::string& s) { return s; };
  EXPECT_EQ(concatMapInsert(id, ", ", false, std::vector<std::string>{"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(mapInsert(id, ";", false, std::vector<std::string>{"a"}),
            std::vector<std::string>{"a"});
  EXPECT_EQ(mapInsert(id, ";", true, std::vector<std::string>{"a", "b"}),
            (std::vector<std::string>{"a;", "b;"}));
  EXPECT_TRUE(mapInsert(id, ";", false, std::vector<std::string>{}).empty());

  EXPECT_EQ(sNew("MsgData", {}), "new MsgData()");
  EXPECT_EQ(sNew("IntWritable", {"x", "y"}), "new IntWritable(x,y)");
  EXPECT_EQ(sConditionalExpr("c", "a", "b"), "((c)? (a): (b))");
  // No brackets are added around a bare binary operation, unlike the conditional above, so a
  // caller that nests it must bracket it.
  EXPECT_EQ(sBinopExpr("==", "x", "y"), "x == y");
  // The suffix records which copy of a doubled field is meant. IRNone leaves the name as it is,
  // for fields that exist once.
  EXPECT_EQ(sClassMemberPC(sVertex, "data_phase1", IRCurr{}), "_v.data_phase1_curr");
  EXPECT_EQ(sClassMemberPC(sVertex, "x", IRNone{}), "_v.x");
  EXPECT_EQ(sAggInVertexMember(pregel, "_v", "m"), "_v.aggv_m");
}

TEST(Lines, Lookups) {
  const std::vector<std::pair<IRTypedName, IRAggOp>> aggs{{tn("a"), IRAggMin{}},
                                                          {tn("b"), IRAggSum{}}};
  // The result is a one-based position, not a bit: b is second, so 2. A name that is not found
  // gives one past the end, which is 3 for two entries and 1 for an empty list.
  EXPECT_EQ(getNeedAgg("b", aggs), "2");
  EXPECT_EQ(getNeedAgg("z", aggs), "3");
  EXPECT_EQ(getNeedAgg("z", {}), "1");
  // The tag name m appears twice to show that the first entry wins. An unknown name gives 0, which
  // therefore cannot serve as a real tag number.
  const std::vector<std::pair<std::string, int64_t>> tags{{"m", 101}, {"n", 102}, {"m", 103}};
  EXPECT_EQ(lookupTagNo("m", tags), 101);
  EXPECT_EQ(lookupTagNo("q", tags), 0);

  const IRStatement choice = IRStatementMsg{IRVarLocal{tn("x")}, IRAggChoice{IRCInt{0}}, mval("x")};
  // The same choice statement is placed once inside an if and once directly in the body. Only the
  // second is found, because choiceUsed does not descend into the if.
  const IRPhaseComputeProcess nested{
      {0, 0}, false, {}, IRBlock{{}, {IRStatementIfThen{testing::boolC(true), IRBlock{{}, {choice}}}}},
      {}};
  EXPECT_FALSE(choiceUsed(nested));
  const IRPhaseComputeProcess top{{0, 0}, false, {}, IRBlock{{}, {choice}}, {}};
  EXPECT_TRUE(choiceUsed(top));
  // The type follows the path: the variable itself is a record R, but its path ends in a double
  // member, so the answer is double.
  EXPECT_EQ(varType(IRVarVertex{tn("d", IRUserType{"R", {}}), IRCurr{}, {tn("a", irDoubleType())}}),
            irDoubleType());
}

TEST(Exprs, Texts) {
  const GenContext ctx = testing::smallContext();
  const IRExpr x = local("x"), y = local("y");
  auto fun = [](const std::string& f, std::vector<IRExpr> args) -> IRExpr {
    return IRFunAp{IRFunName{f}, std::move(args)};
  };
  auto op = [](const std::string& o, std::vector<IRExpr> args) -> IRExpr {
    return IRFunAp{IRBinOp{o}, std::move(args)};
  };
  const IRExpr cond = IRIf{op(">", {x, intC(0)}), intC(1), intC(2)};
  // A member of a record field is printed as one flattened name, with the path before the copy
  // suffix: data_p, then a, then curr.
  const IRExpr vfield = IRVExp{IRVarVertex{tn("data_p"), IRCurr{}, {tn("a")}}};
  // The name id is treated apart: it prints as the vertex's own id, and both the previous-copy
  // mark and the path are dropped.
  const IRExpr id = IRVExp{IRVarVertex{tn("id"), IRPrev{}, {tn("a")}}};
  const IRExpr edge = IRVExp{IRVarEdge{tn("e"), {}}};
  // The edge name vid selects the target vertex id instead of an edge value, and the path q leaves
  // no trace in the text.
  const IRExpr vid = IRVExp{IRVarEdge{tn("vid"), {tn("q")}}};
  const IRExpr aggr = IRAggr{tn("m")};
  const IRExpr aggrVar = IRVExp{IRVarAggr{tn("m")}};
  // Each row gives one expression and its text on both targets. Known functions such as neg, min
  // and mod turn into operators or library calls, while unknown ones such as f and g print as
  // plain calls with as many arguments as given.
  const struct {
    IRExpr e;
    std::string giraph, pregel;
  } cases[] = {
      {cond, "((x > 0)? 1: 2)", "((x > 0)? 1: 2)"},
      {fun("neg", {x}), "(-(x))", "(-(x))"},
      {fun("not", {x}), "!(x)", "not(x)"},
      {fun("min", {x, y}), "Math.min(x, y)", "min(x, y)"},
      {fun("mod", {x, y}), "(x % y)", "(x % y)"},
      {fun("f", {}), "f()", "f()"},
      {fun("g", {x, y, x}), "g(x, y, x)", "g(x, y, x)"},
      {vfield, "(_v.data_p_a_curr).get()", "_v.data_p_a_curr"},
      {id, "(vertex.getId()).get()", "id"},
      {edge, "(edge.getValue()).get()", "nbs[i].e"},
      {vid, "(edge.getTargetVertexId()).get()", "nbs[i].nb"},
      {mval("x"), "(msg.x).get()", "messages[i].x"},
      {aggr, "((IntWritable)(getAggregatedValue(\"m\"))).get()", "(*(AggData *)(getAgg())).m"},
      // The local that took an aggregate's plain value: no Writable to unwrap.
      {aggrVar, "m", "m"},
      {IRCExp{irBoolType(), IRCBool{false}}, "false", "false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sIRExpr(giraph, ctx, c.e), c.giraph);
    EXPECT_EQ(sIRExpr(pregel, ctx, c.e), c.pregel);
  }
  // sIRVar gives the bare name without get(), even on Giraph, so the text can stand on the left of
  // an assignment. sIRExpr adds the unwrapping when the value is read.
  EXPECT_EQ(sIRVar(giraph, IRVarVertex{tn("data_p"), IRNone{}, {}}), "_v.data_p");
  EXPECT_EQ(sActuals(pregel, ctx, {}), "");
}

TEST(Exprs, RecordCopiesCompareMemberByMember) {
  GenContext ctx = testing::smallContext();
  const IRType r = IRUserType{"R", {}};
  // The members of R must be declared in the context, since the comparison below is expanded from
  // this list into one test for a and one for b.
  ctx.typeDecls = {IRTypeDecl{"R", {tn("a"), tn("b", irBoolType())}}};
  const IRExpr prev = IRVExp{IRVarVertex{tn("data_p", r), IRPrev{}, {}}};
  const IRExpr curr = IRVExp{IRVarVertex{tn("data_p", r), IRCurr{}, {}}};
  // With the previous copy on the left and the current one on the right, the single == becomes a
  // conjunction over the members. Giraph calls get() on both sides of each test, because == on two
  // Java objects would compare references and not values.
  const IRExpr eq = IRFunAp{IRBinOp{"=="}, {prev, curr}};
  EXPECT_EQ(sIRExpr(pregel, ctx, eq),
            "((_v.data_p_a_prev == _v.data_p_a_curr)) && ((_v.data_p_b_prev == _v.data_p_b_curr))");
  EXPECT_EQ(sIRExpr(giraph, ctx, eq),
            "(((_v.data_p_a_prev).get() == (_v.data_p_a_curr).get())) && "
            "(((_v.data_p_b_prev).get() == (_v.data_p_b_curr).get()))");
  // Swapped operands compare as one expression.
  EXPECT_EQ(sIRExpr(pregel, ctx, IRFunAp{IRBinOp{"=="}, {curr, prev}}),
            "(_v.data_p_curr == _v.data_p_prev)");
  // A simple-typed field's copies compare directly.
  const IRExpr sp = IRVExp{IRVarVertex{tn("d"), IRPrev{}, {}}};
  const IRExpr sc = IRVExp{IRVarVertex{tn("d"), IRCurr{}, {}}};
  EXPECT_EQ(sIRExpr(pregel, ctx, IRFunAp{IRBinOp{"=="}, {sp, sc}}), "(_v.d_prev == _v.d_curr)");
}

TEST(Exprs, Constants) {
  // Plain notation is used from 0.1 up to but not including 10000000, and for zero; other finite
  // values get an exponent. So 9999999.0 stays as it is while 10000000.0 becomes 1.0e7, and 0.05
  // becomes 5.0e-2. At least one digit follows the point, which keeps 1.0 from being read as an
  // integer.
  const struct {
    double x;
    std::string text;
  } doubles[] = {
      {0.01, "1.0e-2"},        {0.05, "5.0e-2"},          {0.1, "0.1"},
      {0.5, "0.5"},            {1.0, "1.0"},              {100.0, "100.0"},
      {123.456, "123.456"},    {1234567.0, "1234567.0"},  {12345678.0, "1.2345678e7"},
      {10000000.0, "1.0e7"},   {3.0e10, "3.0e10"},        {-2.5, "-2.5"},
      {9999999.0, "9999999.0"}, {0.0, "0.0"},             {-0.0, "-0.0"},
      {1.5e-300, "1.5e-300"},
      // Neither language has a literal for these.
      {std::numeric_limits<double>::infinity(), "(1.0/0.0)"},
      {-std::numeric_limits<double>::infinity(), "(-1.0/0.0)"},
      {std::nan(""), "(0.0/0.0)"},
  };
  for (const auto& d : doubles) EXPECT_EQ(sIRConst(IRCDouble{d.x}), d.text) << d.x;
  // Both ends of the 32-bit range are accepted. One more than the upper end, 2147483648, is
  // refused with an error, although the IR holds it without loss in 64 bits.
  EXPECT_EQ(sIRConst(IRCInt{-2147483648LL}), "-2147483648");
  EXPECT_EQ(sIRConst(IRCInt{2147483647LL}), "2147483647");
  EXPECT_EQ(userErrorOf([] { sIRConst(IRCInt{2147483648LL}); }),
            "the Int literal 2147483648 does not fit the 32-bit int of the generated code");
  // The string constant carries its own quotation marks in its value, so the message shows "hi"
  // quoted without adding any.
  EXPECT_EQ(userErrorOf([] { sIRConst(IRCString{"\"hi\""}); }),
            "strings are not supported in generated code (the string constant \"hi\")");
}

TEST(Exprs, GlobalConstants) {
  const GenContext ctx = testing::smallContext();
  const IRConstant k{tn("k"), intC(5)};
  // Java's static nested classes read only static members of the outer class.
  EXPECT_EQ(gIRConstant(giraph, 1, ctx, k), (CodeLine{1, "static int k = 5;"}));
  EXPECT_EQ(gIRConstant(pregel, 0, ctx, k), (CodeLine{0, "int k = 5;"}));
}

TEST(Receive, StandardFolds) {
  const GenContext ctx = testing::smallContext();
  const IRVar x = IRVarLocal{tn("x")};
  // The start line is the same text for both targets and is checked once, while the fold line is
  // given per target. If no message arrives, the start value is the result, for example 0 for a
  // sum and true for an and.
  const struct {
    IRAggOp op;
    std::string decl, giraph, pregel;
  } cases[] = {
      {IRAggMin{}, "x = 99999999 /* UNIT_MIN */;", "x = Math.min(x, (msg.x).get());",
       "x = min(x, messages[i].x);"},
      {IRAggMax{}, "x = -99999999 /* UNIT_MAX */;", "x = Math.max(x, (msg.x).get());",
       "x = max(x, messages[i].x);"},
      {IRAggSum{}, "x = 0 /* UNIT_SUM */;", "x = (x + (msg.x).get());", "x = (x + messages[i].x);"},
      {IRAggProd{}, "x = 1 /* UNIT_PROD */;", "x = (x * (msg.x).get());",
       "x = (x * messages[i].x);"},
      {IRAggAnd{}, "x = true /* UNIT_AND */;", "x = (x && (msg.x).get());",
       "x = (x && messages[i].x);"},
      {IRAggOr{}, "x = false /* UNIT_OR */;", "x = (x || (msg.x).get());",
       "x = (x || messages[i].x);"},
      {IRAggChoice{IRCInt{-1}}, "int n = 0;\nx = -1;",
       "x = ((Math.random() <= 1.0 / ++n)? ((msg.x).get()): (x));",
       "x = ((((double)rand() / RAND_MAX) <= 1.0 / ++n)? (messages[i].x): (x));"},
  };
  // The choice row keeps one received value with equal chance for each. The k-th message replaces
  // x with probability 1/k: the first is always taken, the second with 1/2, the third with 1/3.
  // After three messages the second survives with 1/2 * 2/3 = 1/3. The counter n must therefore
  // start at 0 before the loop.
  for (const auto& c : cases) {
    std::string decl;
    for (const CodeLine& l : ggStatementMsgStandardDecl(pregel, 2, x, c.op)) {
      // Depth is checked line by line because the joined text below drops it. The choice has two
      // lines here, the others one.
      EXPECT_EQ(l.depth, 2);
      decl += (decl.empty() ? "" : "\n") + l.text;
    }
    EXPECT_EQ(decl, c.decl);
    EXPECT_EQ(dump(ggStatementMsgStandardLoop(giraph, 3, ctx, x, c.op, mval("x"))),
              "3 " + c.giraph + "\n");
    EXPECT_EQ(dump(ggStatementMsgStandardLoop(pregel, 3, ctx, x, c.op, mval("x"))),
              "3 " + c.pregel + "\n");
  }
  // A choice has no fixed unit; its start value is the constant stored in the operation, here a
  // double.
  EXPECT_EQ(dump(ggStatementMsgStandardDecl(pregel, 0, x, IRAggChoice{IRCDouble{0.5}})),
            "0 int n = 0;\n0 x = 0.5;\n");
}

TEST(Types, Texts) {
  const IRType gen2 = IRGenericsType{"G", {irIntType(), irBoolType()}};
  EXPECT_EQ(sIRType(pregel, TypeConv::NoTypeConv, gen2), "G<int,bool>");
  // The conversion reaches the type arguments: Java generics cannot take int or boolean, so the
  // Writable classes are used inside the brackets.
  EXPECT_EQ(sIRType(giraph, TypeConv::WritableTypeConv, gen2), "G<IntWritable,BooleanWritable>");
  EXPECT_EQ(sIRType(giraph, TypeConv::NoTypeConv, IRGenericsType{"G", {}}), "G<>");
  // A user type prints its name alone and drops its arguments, unlike a generic type, which keeps
  // its brackets even when they are empty.
  EXPECT_EQ(sIRType(giraph, TypeConv::WritableTypeConv, IRUserType{"Pair", {irIntType(), irIntType()}}),
            "Pair");
  EXPECT_EQ(sIRType(pregel, TypeConv::NoTypeConv, IRVoidType{}), "void");
  EXPECT_EQ(sIRNameAndType(giraph, tn("b", irBoolType())), "boolean b");
  EXPECT_EQ(sIRNameAndType2(giraph, tn("b", irBoolType())), "BooleanWritable b");
  EXPECT_EQ(sFormals(pregel, {tn("a")}), "int a");
  EXPECT_EQ(sFormals(pregel, {tn("a"), tn("d", irDoubleType())}), "int a, double d");
  EXPECT_EQ(sMethodDefHead(pregel, IRVoidType{}, "init", {}), "void init()");
}

TEST(Types, Records) {
  GenContext ctx = testing::smallContext();
  const IRTypeDecl decl{"R", {tn("i"), tn("b", irBoolType())}};
  // On Pregel+ the operators follow the closed struct at the same depth. On Giraph the methods are
  // printed inside the class, one level deeper, before the closing brace.
  EXPECT_EQ(dump(ggIRTypeDecl(pregel, 0, decl)),
            "0 struct R\n0 {\n1 int i;\n1 bool b;\n0 };\n0 <3 operators R>\n");
  EXPECT_EQ(dump(ggIRTypeDecl(giraph, 0, decl)),
            "0 public static class R implements Writable\n0 {\n1 IntWritable i;\n"
            "1 BooleanWritable b;\n1 <methods R>\n0 };\n");
  // ggStruct alone adds no operators on Pregel+, so its callers must. On Giraph it prints the
  // methods line itself.
  EXPECT_EQ(dump(ggStruct(pregel, 1, "E", {})), "1 struct E\n1 {\n1 };\n");
  // A record-typed field keeps its record name on both targets.
  EXPECT_EQ(dump(ggStruct(giraph, 0, "S", {tn("r", IRUserType{"R", {}})})),
            "0 public static class S implements Writable\n0 {\n1 R r;\n1 <methods S>\n0 };\n");

  // The neighbour id nb comes first and is not among the edge's own fields; it is the member that
  // sends address as nbs[i].nb.
  EXPECT_EQ(dump(ggIREdgeStruct(pregel, 0, ctx)),
            "0 struct EdgeData\n0 {\n1 int nb;\n1 int e;\n0 };\n0 <2 operators EdgeData>\n");
  EXPECT_EQ(dump(ggIRMsgStruct(pregel, 0, ctx)), "0 struct MsgData\n0 {\n0 };\n0 <2 operators MsgData>\n");
  // Two kinds of message now share one record, so a tag member is put in front to tell them apart.
  // With neither fields nor tag numbers, as in the check above, there is none.
  ctx.msgStruct.fieldList = {tn("m1"), tn("m2", irDoubleType())};
  ctx.msgTagNumbers = {{"m1", 101}, {"m2", 102}};
  EXPECT_EQ(dump(ggIRMsgStruct(giraph, 0, ctx)),
            "0 public static class MsgData implements Writable\n0 {\n1 IntWritable tag;\n"
            "1 IntWritable m1;\n1 DoubleWritable m2;\n1 <methods MsgData>\n0 };\n");
  ctx.aggStruct.fieldList = {{tn("a"), IRAggMin{}}, {tn("o", irBoolType()), IRAggOr{}}};
  EXPECT_EQ(dump(ggIRAggStruct(pregel, 2, ctx)),
            "2 struct AggData\n2 {\n3 int a;\n3 bool o;\n2 };\n2 <3 operators AggData>\n");
}

// A context whose vertex record holds every kind of field.
GenContext vertexContext(bool reverse, bool aggregations) {
  GenContext ctx = testing::smallContext();
  const IRType r = IRUserType{"R", {}};
  // Q contains an R, so a field of type Q has to be flattened through two levels before simple
  // types are reached.
  ctx.typeDecls = {IRTypeDecl{"R", {tn("x"), tn("y", irBoolType())}},
                   IRTypeDecl{"Q", {tn("r", r), tn("z", irDoubleType())}}};
  ctx.vertexStruct.singleFields = {
      {tn("step_prog"), -1},
      {tn("data_map", IRUserType{"Q", {}}), 1},
      {tn("val"), -1},
  };
  // Pair is not among the declared types. Its members come from its two type arguments and are
  // named _fst and _snd.
  ctx.vertexStruct.doubledFields = {
      {tn("data_fix", r), 0},
      {tn("data_pair", IRUserType{"Pair", {irIntType(), irDoubleType()}}), 2},
  };
  ctx.usesReverseEdges = reverse;
  if (aggregations) ctx.aggStruct.fieldList = {{tn("agg_a"), IRAggMin{}}, {tn("agg_b"), IRAggSum{}}};
  return ctx;
}

TEST(VertexRecord, Members) {
  const GenContext ctx = vertexContext(false, false);
  // Each flattened member is listed with its number. The leaves of a record take over the record's
  // number, so data_map gives 1 three times. For doubled fields only the _prev member carries it,
  // and _curr gets -1.
  std::string fields;
  for (const auto& [var, owner] : genVertexUserDataFields(pregel, ctx))
    fields += var.first + ":" + std::to_string(owner) + " ";
  // Single members first; each doubled leaf gives its _prev then its _curr member.
  EXPECT_EQ(fields,
            "step_prog:-1 data_map_r_x:1 data_map_r_y:1 data_map_z:1 val:-1 "
            "data_fix_x_prev:0 data_fix_x_curr:-1 data_fix_y_prev:0 data_fix_y_curr:-1 "
            "data_pair__fst_prev:2 data_pair__fst_curr:-1 data_pair__snd_prev:2 "
            "data_pair__snd_curr:-1 ");
  // With false the leaves keep their own names, so the first is x and not q_r_x. The size is
  // asserted first because the next line reads element 0.
  const std::vector<IRTypedName> plain = inlineStruct(false, ctx.typeDecls, tn("q", IRUserType{"Q", {}}));
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].first, "x");
}

TEST(VertexRecord, PregelPlus) {
  // The order is fixed: the two state counters, single fields, doubled fields, the aggregation
  // bits with one aggv_ member per aggregation, and last the edge lists.
  EXPECT_EQ(dump(ggIRVertexStruct(pregel, 0, vertexContext(true, true))),
            "0 struct VertData\n0 {\n"
            "1 int phase_prog;\n1 int subphase_prog;\n"
            "1 int step_prog;\n1 int data_map_r_x;\n1 bool data_map_r_y;\n1 double data_map_z;\n"
            "1 int val;\n"
            "1 int data_fix_x_prev;\n1 int data_fix_x_curr;\n1 bool data_fix_y_prev;\n"
            "1 bool data_fix_y_curr;\n1 int data_pair__fst_prev;\n1 int data_pair__fst_curr;\n"
            "1 double data_pair__snd_prev;\n1 double data_pair__snd_curr;\n"
            "1 int needAgg;\n1 int aggv_agg_a;\n1 int aggv_agg_b;\n"
            "1 vector<EdgeData> edges;\n1 vector<EdgeData> redges;\n"
            "0 };\n0 <2 operators VertData>\n");
  // Without aggregations no needAgg; without reverse sends no redges.
  const std::string plain = dump(ggIRVertexStruct(pregel, 0, vertexContext(false, false)));
  EXPECT_EQ(plain.find("needAgg"), std::string::npos);
  EXPECT_EQ(plain.find("redges"), std::string::npos);
  EXPECT_NE(plain.find("1 vector<EdgeData> edges;"), std::string::npos);
}

TEST(VertexRecord, Giraph) {
  GenContext ctx = testing::smallContext();
  ctx.vertexStruct.singleFields = {{tn("val"), -1}};
  ctx.vertexStruct.doubledFields = {{tn("data_p", irBoolType()), 0}};
  // An aggregation and reverse edges are both switched on, yet the expected record shows neither.
  // Giraph takes contributions through aggregate() and keeps edges in the vertex itself, so
  // nothing about them is stored here.
  ctx.aggStruct.fieldList = {{tn("agg_a"), IRAggMin{}}};
  ctx.usesReverseEdges = true;
  EXPECT_EQ(dump(ggIRVertexStruct(giraph, 0, ctx)),
            "0 public static class VertData implements Writable\n0 {\n"
            "1 IntWritable phase_prog;\n1 IntWritable subphase_prog;\n1 IntWritable val;\n"
            "1 BooleanWritable data_p_prev;\n1 BooleanWritable data_p_curr;\n"
            "1 <methods VertData>\n0 };\n");
}

}  // namespace
}  // namespace lumbra
