// The larger Pregel+ pieces, line by line: the aggregator class, the message combiner and
// when it is refused, the output line, the epilogue, and the checks before any text.
#include "codegen/pregelplus_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ast/error.h"
#include "codegen/exprs.h"
#include "codegen/pregelplus_generator.h"

namespace lumbra {
namespace {

// Lines as the file shows them: two blanks per depth level.
std::string render(const CodeLines& lines) {
  // Depth becomes real indentation here, so a line at depth 3 starts with six blanks and a wrong
  // depth shows up as a text difference.
  std::string out;
  for (const CodeLine& l : lines) out += std::string(2 * l.depth, ' ') + l.text + "\n";
  return out;
}

IRTypedName tn(const std::string& n, IRType t) { return {n, std::move(t)}; }

// The struct name is fixed to AggData, the type the expected aggregator class uses. The position
// in the list matters: it selects the needAgg bit of the field.
IRAggStruct aggStruct(std::vector<std::pair<IRTypedName, IRAggOp>> fields) {
  return IRAggStruct{"AggData", List<std::pair<IRTypedName, IRAggOp>>(std::move(fields))};
}

const PregelPlusGenerator gen;

// The empty braces leave reverse edges off and the type declarations empty, so a test turns on
// just what it needs. The value val and one edge field are set because the epilogue prints code
// that reads them.
GenContext contextWith(IRAggStruct agg) {
  GenContext ctx{};
  ctx.vertexStruct.singleFields = {{tn("val", irIntType()), -1}};
  ctx.edgeStruct = IREdgeStruct{"EdgeData_p", {tn("e", irIntType())}};
  ctx.aggStruct = std::move(agg);
  return ctx;
}

TEST(PregelPlusOperators, StreamAndEqualityOperatorsInMemberOrder) {
  const std::vector<IRTypedName> members{tn("a", irIntType()), tn("b", irBoolType())};
  // Operators come out in the order requested and members in the order given. Writing and reading
  // have to use the same member order, because the binary stream holds values without names.
  // Reading takes a plain R& since it fills the object.
  EXPECT_EQ(
      render(gen.ggOperators(0, {OOperator::LtLt, OOperator::GtGt, OOperator::EqEq}, "R", members)),
      "ibinstream& operator<<(ibinstream& m, const R& v)\n"
      "{\n"
      "  m << v.a;\n"
      "  m << v.b;\n"
      "  return m;\n"
      "}\n"
      "obinstream& operator>>(obinstream& m, R& v)\n"
      "{\n"
      "  m >> v.a;\n"
      "  m >> v.b;\n"
      "  return m;\n"
      "}\n"
      "inline bool operator==(const R& t1, const R& t2)\n"
      "{\n"
      "  return t1.a == t2.a&&t1.b == t2.b;\n"
      "}\n");
}

TEST(PregelPlusOperators, NoMembersAndSingleOrNoOperators) {
  // Equality over no members is a conjunction of nothing and prints true. The stream operator
  // still returns m, so calls can be chained.
  EXPECT_EQ(render(gen.ggOperators(1, {OOperator::GtGt, OOperator::EqEq}, "E", {})),
            "  obinstream& operator>>(obinstream& m, E& v)\n"
            "  {\n"
            "    return m;\n"
            "  }\n"
            "  inline bool operator==(const E& t1, const E& t2)\n"
            "  {\n"
            "    return true;\n"
            "  }\n");
  // With no operators requested there is no output at all, even though the record has a member.
  EXPECT_TRUE(gen.ggOperators(0, {}, "E", {tn("a", irIntType())}).empty());
}

TEST(PregelPlusAggClass, TwoFieldsFoldEachWorkersContributionsAndPartials) {
  // The needAgg bit is 1 shifted by the field's position: done has 1 and total has 2. A vertex
  // with needAgg = 2 adds to total and leaves done alone.
  const IRAggStruct agg =
      aggStruct({{tn("done", irBoolType()), IRAggAnd{}}, {tn("total", irIntType()), IRAggSum{}}});
  // One member, aggvar, carries the whole fold. init sets it to the units, stepPartial adds the
  // vertices of a worker, finishPartial hands out the result and stepFinal adds such partial
  // results. stepFinal needs no bit test, because a field to which no vertex contributed still
  // holds its unit, and folding a unit changes nothing.
  EXPECT_EQ(render(gen.ggAggClass(0, "Aggr_sssp", "VertexComputation_sssp", contextWith(agg))),
            "class Aggr_sssp: public Aggregator<VertexComputation_sssp,AggData,AggData>\n"
            "{\n"
            "private:\n"
            "  AggData aggvar;\n"
            "public:\n"
            "  virtual void init()\n"
            "  {\n"
            "    aggvar.done = true /* UNIT_AND */;\n"
            "    aggvar.total = 0 /* UNIT_SUM */;\n"
            "  }\n"
            "  virtual void stepPartial(VertexComputation_sssp* v)\n"
            "  {\n"
            "    if (v->value().needAgg & 1)\n"
            "    {\n"
            "      aggvar.done = (aggvar.done && v->value().aggv_done);\n"
            "    }\n"
            "    if (v->value().needAgg & 2)\n"
            "    {\n"
            "      aggvar.total = (aggvar.total + v->value().aggv_total);\n"
            "    }\n"
            "  }\n"
            "  virtual void stepFinal(AggData* p)\n"
            "  {\n"
            "    aggvar.done = (aggvar.done && (*p).done);\n"
            "    aggvar.total = (aggvar.total + (*p).total);\n"
            "  }\n"
            "  virtual AggData* finishPartial()\n"
            "  {\n"
            "    return &aggvar;\n"
            "  }\n"
            "  virtual AggData* finishFinal()\n"
            "  {\n"
            "    return &aggvar;\n"
            "  }\n"
            "};\n");
}

TEST(PregelPlusAggClass, UnitsFoldsAndBitsPerOperator) {
  // Four fields take the bits 1, 2, 4 and 8. The operators are those the previous test leaves out,
  // apart from the random choice, which the checks refuse.
  const IRAggStruct agg = aggStruct({{tn("a", irIntType()), IRAggMin{}},
                                     {tn("b", irIntType()), IRAggMax{}},
                                     {tn("c", irDoubleType()), IRAggProd{}},
                                     {tn("e", irBoolType()), IRAggOr{}}});
  const std::string text = render(gen.ggAggClass(1, "A", "V", contextWith(agg)));
  // The search is not tied to the start of a line, so the blanks in a row are a minimum. At class
  // depth 1 the init lines have six blanks, and a row with four still matches.
  for (const char* line :
       {"    aggvar.a = 99999999 /* UNIT_MIN */;\n", "    aggvar.b = -99999999 /* UNIT_MAX */;\n",
        "    aggvar.c = 1 /* UNIT_PROD */;\n", "    aggvar.e = false /* UNIT_OR */;\n",
        "    if (v->value().needAgg & 4)\n", "    if (v->value().needAgg & 8)\n",
        "        aggvar.a = min(aggvar.a, v->value().aggv_a);\n",
        "      aggvar.b = max(aggvar.b, (*p).b);\n", "      aggvar.c = (aggvar.c * (*p).c);\n",
        "      aggvar.e = (aggvar.e || (*p).e);\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
  }
}

// A process whose body folds the given message fields with the given operators.
IRPhaseCompute foldingStates(std::vector<std::pair<std::string, IRAggOp>> folds) {
  // The combiner learns how to merge a field from these statements alone. Each pair becomes one
  // statement that folds message field f into a local of the same name. The fields are Int here
  // even where a test's message struct says Bool, and the merge is still found.
  std::vector<IRStatement> body;
  for (auto& [f, op] : folds) {
    body.push_back(IRStatementMsg{IRVarLocal{tn(f, irIntType())}, op, IRMVal{tn(f, irIntType())}});
  }
  IRPhaseComputeProcess p{{0, 1}, false, {}, IRBlock{{}, List<IRStatement>(body)}, {}};
  return IRPhaseCompute{List<IRPhaseComputeProcess>{p}};
}

TEST(PregelPlusCombiner, MergesEachFieldWithItsFoldOperator) {
  const IRMsgStruct msg{"MsgData", {tn("agg_X41b", irIntType()), tn("agg_X42c", irIntType())}};
  // agg_X41b is folded twice, with a minimum and later a maximum. The expected text merges it with
  // the minimum, so the first fold in the body decides, and the field gets one merge line.
  const IRPhaseCompute states =
      foldingStates({{"agg_X41b", IRAggMin{}}, {"agg_X42c", IRAggSum{}}, {"agg_X41b", IRAggMax{}}});
  // combine changes old in place. For the minimum, old 5 and new 3 leave 3; for the sum, old 2 and
  // new 4 leave 6. The lines follow the message fields, not the folds.
  EXPECT_EQ(render(gen.ggMsgCombiner(0, "cc", msg, states)),
            "class Combiner_cc: public Combiner<MsgData>\n"
            "{\n"
            "public:\n"
            "  virtual void combine(MsgData& old, const MsgData& neu)\n"
            "  {\n"
            "    if (old.agg_X41b > neu.agg_X41b) old.agg_X41b = neu.agg_X41b;\n"
            "    old.agg_X42c += neu.agg_X42c;\n"
            "  }\n"
            "};\n");
}

TEST(PregelPlusCombiner, OtherOperatorsAndNoFields) {
  const IRMsgStruct msg{
      "MsgData",
      {tn("a", irIntType()), tn("b", irIntType()), tn("c", irBoolType()), tn("d", irBoolType())}};
  // The Bool merges assign just when old does not settle the result: "and" copies the new value if
  // old is true, "or" copies it if old is false.
  const IRPhaseCompute states =
      foldingStates({{"a", IRAggMax{}}, {"b", IRAggProd{}}, {"c", IRAggAnd{}}, {"d", IRAggOr{}}});
  const std::string text = render(gen.ggMsgCombiner(0, "p", msg, states));
  // The four lines are searched as one block, which also fixes their order.
  EXPECT_NE(text.find("    if (old.a < neu.a) old.a = neu.a;\n"
                      "    old.b *= neu.b;\n"
                      "    if (old.c) old.c = neu.c;\n"
                      "    if (!old.d) old.d = neu.d;\n"),
            std::string::npos)
      << text;
  // The states still contain four folds, but a message without fields gives an empty body: the
  // message struct drives the output.
  EXPECT_NE(render(gen.ggMsgCombiner(0, "p", IRMsgStruct{"MsgData", {}}, states))
                .find("const MsgData& neu)\n  {\n  }\n"),
            std::string::npos);
}

TEST(PregelPlusCombiner, RefusedForTagsAndFieldsWithoutAFieldWiseMerge) {
  const IRMsgStruct msg{"MsgData", {tn("m", irIntType())}};
  // combinerRefusal returns a reason, and an empty text means that the combiner can be used.
  struct Case {
    const char* name;
    List<std::string> tagged;
    IRAggOp op;
    bool refused;
  };
  // The tags row uses the same minimum as the accepted first row, so the tagged names alone cause
  // its refusal. The last two rows have no tags and are refused for their operator.
  const Case cases[] = {
      {"minimum", {}, IRAggMin{}, false},
      {"sum", {}, IRAggSum{}, false},
      {"tags", {"m", "n"}, IRAggMin{}, true},
      {"random", {}, IRAggChoice{IRCInt{0}}, true},
      {"tupled", {}, IRTupledAgg{{IRAggMin{}}}, true},
  };
  for (const Case& c : cases) {
    const std::string reason = combinerRefusal(msg, c.tagged, foldingStates({{"m", c.op}}));
    EXPECT_EQ(!reason.empty(), c.refused) << c.name << ": " << reason;
  }
  // The field m is in the message but nothing folds it. That breaks what the combiner assumes
  // about its input, so it is an internal error and not a refusal.
  EXPECT_THROW(combinerRefusal(msg, {}, foldingStates({{"other", IRAggMin{}}})), InternalError);
}

// Makes n Int aggregations g0, g1 and so on that share one operator, and leaves the rest of the
// program empty.
IRProg progWithAggregations(size_t n, IRAggOp op) {
  std::vector<std::pair<IRTypedName, IRAggOp>> fields;
  for (size_t i = 0; i < n; ++i) fields.push_back({tn("g" + std::to_string(i), irIntType()), op});
  IRProg p{};
  p.name = "p";
  p.aggStruct = aggStruct(fields);
  return p;
}

// needAgg is an int with one bit per global aggregation, and Pregel+ has no random fold.
TEST(PregelPlusChecks, RandomChoiceOverAllVerticesAndTooManyAggregations) {
  std::ostringstream warnings;
  // 31 aggregations use bits 0 to 30 and fit an int without its sign bit; the 32nd below would
  // need bit 31.
  EXPECT_NO_THROW(prepareForPregelPlus(progWithAggregations(31, IRAggSum{}), Option{}, warnings));
  // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE is
  // reached just when nothing was thrown.
  try {
    prepareForPregelPlus(progWithAggregations(32, IRAggSum{}), Option{}, warnings);
    ADD_FAILURE() << "32 global aggregations accepted";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find("at most 31"), std::string::npos) << e.what();
  }
  try {
    // A single aggregation keeps the count well below the limit, so the operator must be the
    // cause.
    prepareForPregelPlus(progWithAggregations(1, IRAggChoice{IRCInt{3}}), Option{}, warnings);
    ADD_FAILURE() << "random choice over all vertices accepted";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find("random choice over all vertices"), std::string::npos)
        << e.what();
  }
}

// Doubled fields come first and single fields second. Both lists have the same type, so swapped
// arguments would compile and silently change the output.
IRVertexStruct vertexStruct(std::vector<IROwnedField> doubled, std::vector<IROwnedField> single) {
  return IRVertexStruct{"NData_p", "phase_p", "subphase_p", List<IROwnedField>(doubled),
                        List<IROwnedField>(single)};
}

// The declarations are needed to flatten a record field: its type holds just the record's name,
// and the members are looked up here.
GenContext toLineContext(std::vector<IRTypeDecl> decls, IRVertexStruct vs) {
  GenContext ctx = contextWith(aggStruct({}));
  ctx.typeDecls = std::move(decls);
  ctx.vertexStruct = std::move(vs);
  return ctx;
}

TEST(PregelPlusToLine, CurrentCopiesThenPhaseOwnedSingleFieldsFlattened) {
  const std::vector<IRTypeDecl> decls{
      IRTypeDecl{"R1", {tn("dist", irIntType()), tn("found", irBoolType())}},
      IRTypeDecl{"R2", {tn("w", irDoubleType())}}, IRTypeDecl{"Deg", {tn("indeg", irIntType())}}};
  // The second number is the owning phase. phase_p and val have -1 and do not appear in the output
  // line.
  const IRVertexStruct vs = vertexStruct(
      {{tn("data_1", IRUserType{"R1", {}}), 1}, {tn("data_2", IRUserType{"R2", {}}), 2}},
      {{tn("phase_p", irIntType()), -1},
       {tn("val", irIntType()), -1},
       {tn("data_3", IRUserType{"Deg", {}}), 3}});
  // A record field turns into one value per member, and the suffix of the current copy comes last:
  // data_1 with member dist is read as data_1_dist_curr. The single field data_3 has no copies and
  // gets no suffix. Bool prints with %d like Int, Double with %f.
  EXPECT_EQ(render(gen.ggToLine(1, toLineContext(decls, vs))),
            "  public: void toline(char *buf)\n"
            "  {\n"
            "    snprintf(buf, 1000, \"%d  %d %d %f %d\\n\", id, value().data_1_dist_curr, "
            "value().data_1_found_curr, value().data_2_w_curr, value().data_3_indeg);\n"
            "  }\n");
}

TEST(PregelPlusToLine, NoFieldsKeepTheTwoBlanks) {
  // val is unowned, so just the id is printed, and the separator after it does not depend on
  // whether values follow.
  EXPECT_EQ(
      render(gen.ggToLine(0, toLineContext({}, vertexStruct({}, {{tn("val", irIntType()), -1}})))),
      "public: void toline(char *buf)\n"
      "{\n"
      "  snprintf(buf, 1000, \"%d  \\n\", id);\n"
      "}\n");
}

TEST(PregelPlusToLine, BufferGrowsWithTheLongestLine) {
  // id (11) + two blanks + 4 doubles of 317 with 3 blanks + line break + zero.
  std::vector<IROwnedField> doubles;
  // Owner 0 is a real phase, so these four fields are printed.
  for (int i = 0; i < 4; ++i) doubles.push_back({tn("x" + std::to_string(i), irDoubleType()), 0});
  const IRVertexStruct vs = vertexStruct(doubles, {});
  // 317 is the longest %f text of a double: sign, 309 digits, point and six decimals. An Int takes
  // 11, sign and ten digits. The sum is 1286, above the minimum of 1000 that short lines get.
  EXPECT_EQ(toLineBufferSize(toLineFields({}, vs)), 11 + 2 + 4 * 317 + 3 + 2);
  // The limit printed in toline has to be the computed size, or long lines would be cut.
  EXPECT_NE(render(gen.ggToLine(0, toLineContext({}, vs))).find("snprintf(buf, 1286, "),
            std::string::npos);
  EXPECT_EQ(toLineBufferSize({tn("a", irIntType()), tn("b", irBoolType())}), 1000);
}

TEST(PregelPlusEpilogue, WorkerRunFunctionAndMain) {
  // An empty aggregator class name makes the worker use DummyAgg.
  const std::string text = render(
      gen.ggGenerateEpilogue("p", contextWith(aggStruct({})), "VertexComputation_p", "", Option{}));
  // The parts are searched one by one, so their order in the text is not checked. toVertex reads
  // the id up to the tab and val up to the next blank: "7\t0 2 8 1 9 3" is vertex 7 with value 0
  // and two edges, to 8 with length 1 and to 9 with length 3.
  for (const char* part :
       {"class Worker_p: public Worker<VertexComputation_p,DummyAgg>\n{\n  char buf[1000];\n",
        "public:\n  // input line:\n  // vid \\t val degree nb1 len1 nb2 len2 ...\n"
        "  virtual VertexComputation_p *toVertex(char *line) {\n",
        "    VertexComputation_p *v = new VertexComputation_p;\n"
        "    int id = readInt(line, pch, '\\t'); // vertex id\n    v->id = id;\n"
        "    int val = readInt(line, pch, ' ');\n    v->value().val = val;\n",
        "        v->value().edges.push_back(edge);\n      }\n    }\n    return v;\n  }\n",
        "  virtual void toline(VertexComputation_p *v, BufferedWriter& writer) {\n"
        "    v->toline(buf);\n    writer.write(buf);\n  }\n};\n",
        "void pregel_p(string inp, string outp) {\n  WorkerParams param;\n"
        "  param.input_path = inp;\n  param.output_path = outp;\n"
        "  param.force_write = true;\n  param.native_dispatcher = false;\n"
        "  Worker_p worker;\n  worker.run(param);\n}\n",
        "int main(int argc, char *argv[]) {\n  init_workers();\n"
        "  pregel_p(\"/p/input\", \"/p/output\");\n  worker_finalize();\n  return 0;\n}\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
  // The first two names belong to reverse edges and Double values, which this context does not
  // use; the next test turns both on and expects them.
  EXPECT_EQ(text.find("redges"), std::string::npos);
  EXPECT_EQ(text.find("readDouble"), std::string::npos);
  EXPECT_EQ(text.find("strtok"), std::string::npos);
  // A search for sprintf does not hit snprintf, because the n stands between the two letters s and
  // p.
  EXPECT_EQ(text.find("sprintf"), std::string::npos);
}

TEST(PregelPlusEpilogue, AggregatorCombinerReverseEdgesDoubleValueAndBuffer) {
  GenContext ctx = contextWith(aggStruct({}));
  ctx.usesReverseEdges = true;
  ctx.vertexStruct.singleFields = {{tn("val", irDoubleType()), -1}};
  // The same four Double fields as in the buffer test, so the worker's buf must also have 1286
  // characters. The vertex prints into this buffer with that limit, and the two numbers have to
  // agree.
  for (int i = 0; i < 4; ++i) {
    ctx.vertexStruct.doubledFields.push_back({tn("x" + std::to_string(i), irDoubleType()), 0});
  }
  Option options;
  options.useMsgCombOpt = true;
  const std::string text =
      render(gen.ggGenerateEpilogue("p", ctx, "VertexComputation_p", "Aggr_p", options));
  // The redges list is read after the edges list, in a block of its own. Aggregator and combiner
  // are locals registered by address, so they must be set before run and live until it returns.
  for (const char* part : {"class Worker_p: public Worker<VertexComputation_p,Aggr_p>\n",
                           "  char buf[1286];\n", "    double val = readDouble(line, pch, ' ');\n",
                           "edges.push_back(edge);\n      }\n    }\n    {\n",
                           "redges.push_back(edge);\n      }\n    }\n    return v;\n",
                           "  Worker_p worker;\n  Aggr_p agg;\n  worker.setAggregator(&agg);\n"
                           "  Combiner_p comb;\n  worker.setCombiner(&comb);\n"
                           "  worker.run(param);\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
}

}  // namespace
}  // namespace lumbra

namespace lumbra {
namespace {

TEST(PregelPlusPrepare, RefusedCombinerWarnsOnceAndDropsMinusOmc) {
  IRProg prog{};
  prog.name = "cc";
  prog.msgStruct = IRMsgStruct{"MsgData", {tn("m", irIntType()), tn("n", irIntType())}};
  // Two tagged sends make the combiner impossible although both fields fold with a minimum.
  prog.multiSendNames = {"m", "n"};
  prog.compute = foldingStates({{"m", IRAggMin{}}, {"n", IRAggMin{}}});
  Option omc;
  omc.useMsgCombOpt = true;

  std::ostringstream warnings;
  // The options are returned as a new value with the flag off, and omc itself still has it on for
  // the later calls.
  EXPECT_FALSE(prepareForPregelPlus(prog, omc, warnings).useMsgCombOpt);
  const std::string w = warnings.str();
  // rfind with position 0 tests whether the text starts with this prefix; the reason after it is
  // left open.
  EXPECT_EQ(w.rfind("lumbra: warning: -omc is not used for program cc: ", 0), 0u) << w;
  // One line feed means one warning, although two fields are involved.
  EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), 1) << w;

  std::ostringstream quiet;
  // Without the flag nobody asked for a combiner, so the same program gives no warning.
  EXPECT_FALSE(prepareForPregelPlus(prog, Option{}, quiet).useMsgCombOpt);
  // With the tagged names gone the same folds are accepted and the flag survives. The stream is
  // shared with the call before, so the check for empty text covers both.
  prog.multiSendNames = {};
  EXPECT_TRUE(prepareForPregelPlus(prog, omc, quiet).useMsgCombOpt);
  EXPECT_EQ(quiet.str(), "");

  // A combiner can be dropped with a warning, but a random choice over all vertices has no
  // replacement and must stop the program with an error.
  prog.aggStruct = aggStruct({{tn("r", irIntType()), IRAggChoice{IRCInt{0}}}});
  EXPECT_THROW(prepareForPregelPlus(prog, omc, quiet), UserError);
}

// neg has no C++ function: it prints as unary minus.
TEST(PregelPlusExpressions, NegIsUnaryMinus) {
  const IRExpr x = IRVExp{IRVarLocal{tn("x", irIntType())}};
  // The outer parentheses keep the minus apart from what stands before it: after another minus,
  // bare text would read as a decrement.
  EXPECT_EQ(sIRExpr(gen, contextWith(aggStruct({})), IRFunAp{IRFunName{"neg"}, {x}}), "(-(x))");
}

}  // namespace
}  // namespace lumbra
