// Superstep groups, variable analysis and sends, over small typed definitions of the shape
// normalization produces.
#include <gtest/gtest.h>

#include "ast/printer.h"
#include "ast/show.h"
#include "ir/groups.h"
#include "ir/names.h"
#include "ir/sends.h"
#include "normalize/typed_trees.h"

namespace lumbra {
namespace {

using normtest::intConst;
using normtest::intDef;
using normtest::ty;

// The vertex type that the variables w in read and v in the reload test share, so both are
// annotated alike.
const DTypeTerm kVertex = typeVertex({typeSolid("D"), typeDTInt()});

// table w.^data_p.^_snd.^d, typed Int, over a vertex variable w.
DExpr read(const std::string& table, const std::string& w) {
  // The same typed variable goes into whichever table is chosen, so two reads of u at different
  // tables differ in the table node and not in the vertex.
  const DVar vertex{w, ty(kVertex)};
  const Ann t = ty(typeSolid("D"));
  DTableExpr tab = table == "prev"   ? DTableExpr(DPrev{vertex, t})
                   : table == "curr" ? DTableExpr(DCurr{vertex, t})
                                     : DTableExpr(DVal{vertex, t});
  std::vector<DField> path{DField{"data_p", ty(typeSolid("D"))}, DField{"_snd", ty(typeSolid("D"))},
                           DField{"d", ty(typeDTInt())}};
  if (table == "val") path = {DField{"d", ty(typeDTInt())}};
  return DFieldAcc{std::move(tab), std::move(path), ty(typeDTInt())};
}

// Operator and result type are fixed to an Int minimum, so definitions built here differ only in
// what they read and which generator they range over. Those two are what the splitting and the
// sends depend on.
DExpr agg(DExpr body, DGen gen) {
  return DAggr{DAggMin{ty(typeDTInt())}, std::move(body), std::move(gen), {}, ty(typeDTInt())};
}
DGen genI() { return DGenI{Ann()}; }

// The three kinds of definition the splitting cases combine. currAgg and prevAgg differ only in
// the table read for u, which keeps the effect of current against previous values apart from
// everything else.
DSmplDef plain(const std::string& x) { return intDef(x, intConst(1)); }
DSmplDef currAgg(const std::string& x) { return intDef(x, agg(read("curr", "u"), genI())); }
DSmplDef prevAgg(const std::string& x) { return intDef(x, agg(read("prev", "u"), genI())); }
DExpr var(const std::string& x) { return normtest::var(x, typeDTInt()); }

// Reduces groups to their definitions' names. The inner list is added before the definitions are
// visited, so an empty group appears as {} and is told apart from a group that does not exist.
std::vector<std::vector<std::string>> namesOf(const std::vector<Group>& groups) {
  std::vector<std::vector<std::string>> out;
  for (const Group& g : groups) {
    out.emplace_back();
    for (const DSmplDef& d : g) out.back().push_back(getName(d));
  }
  return out;
}

// The result expression is the constant 0, so the groups depend on the listed definitions alone.
DDefVertComp comp(std::vector<DSmplDef> defs) {
  return DDefVertComp{DFunName{"f", Ann()}, std::move(defs), intConst(0), Ann()};
}

TEST(SuperstepGroups, Splits) {
  using Names = std::vector<std::vector<std::string>>;
  // The cut falls before a definition that satisfies the predicate, and later ones that do not
  // satisfy it stay in its group: b and d cut, so c stays with b.
  EXPECT_EQ(namesOf(splitBeforeEach(hasAggCurr, {plain("a"), currAgg("b"), plain("c"), currAgg("d")})),
            (Names{{"a"}, {"b", "c"}, {"d"}}));
  // A cut before the very first definition leaves an empty group in front, which stands for the
  // state that precedes the aggregation.
  EXPECT_EQ(namesOf(splitBeforeEach(hasAggCurr, {currAgg("b")})), (Names{{}, {"b"}}));
  // Splitting nothing gives no group at all. The empty rows of the table below show the process
  // functions turning that into one empty group.
  EXPECT_TRUE(splitBeforeEach(hasAggCurr, {}).empty());

  // Init and step treat their opening definition differently. Init gets one empty group in front
  // of a previous-values aggregation and two in front of a current-values one, while a step opened
  // by a current-values aggregation gets one.
  const struct {
    const char* name;
    Part part;
    Names expected;
  } cases[] = {
      {"init without aggregations", processFInit(comp({plain("x"), plain("y")})), {{"x", "y"}}},
      {"init without definitions", processFInit(comp({})), {{}}},
      {"init opened by a previous-values aggregation",
       processFInit(comp({prevAgg("a"), plain("x"), currAgg("b")})), {{}, {"a", "x"}, {"b"}}},
      {"init opened by a current-values aggregation", processFInit(comp({currAgg("b"), plain("x")})),
       {{}, {}, {"b", "x"}}},
      {"step x, a, y", processFStep(comp({plain("x"), currAgg("a"), plain("y")})), {{"x"}, {"a", "y"}}},
      {"step opened by its first definition", processFStep(comp({currAgg("a")})), {{}, {"a"}}},
      // Without definitions a judge or step still gets its one (empty) state.
      {"step without definitions", processFStep(comp({})), {{}}},
      {"judge without definitions", processFJudge(comp({})), {{}}},
  };
  for (const auto& c : cases) EXPECT_EQ(namesOf(c.part.groups), c.expected) << c.name;
  // An aggregation of a current-values read plus 1 opens no group.
  const DSmplDef plusOne = intDef(
      "a", agg(normtest::binOp("+", read("curr", "u"), intConst(1), typeDTInt()), genI()));
  // With currAgg("a") in place of plusOne the same pair splits into {x} and {a}, as the first step
  // case shows.
  EXPECT_EQ(namesOf(processFStep(comp({plain("x"), plusOne})).groups), (Names{{"x", "a"}}));
}

TEST(SuperstepGroups, ReloadedAndInterstepVariables) {
  const IRTypedName x{"x", irIntType()};
  const IRTypedName c{"c", irIntType()};
  // c is known to the analysis as a program constant, so its use in y needs no reload from the
  // vertex.
  const std::vector<IRConstant> constants{IRConstant{c, IRCExp{irIntType(), IRCInt{3}}}};
  // y = x + c + vid v, after x was defined in an earlier group: x is reloaded, c and v not.
  const DExpr vidV = DFunAp{DFunName{"vid", Ann()}, {normtest::var("v", kVertex)}, ty(typeDTInt())};
  const DSmplDef y = intDef(
      "y", normtest::binOp("+", normtest::binOp("+", var("x"), var("c"), typeDTInt()), vidV,
                           typeDTInt()));
  // z uses x as well, so the group reads x twice; the checks below expect one variable and one
  // load for it.
  const Group second{currAgg("a"), y, intDef("z", var("x"))};
  const auto [vars, loads] = getRecoverDefs(second, constants);
  EXPECT_EQ(vars, std::vector<IRTypedName>{x});
  ASSERT_EQ(loads.size(), 1u);
  // The load copies a vertex field into a local of the same name and type. The field is a plain
  // one: IRNone and an empty path, unlike the IRPrev reads of data_p in the sends test.
  EXPECT_EQ(show(loads[0]), "IRStatementLocal (IRVarLocal (\"x\",IRSimpleType (DTInt ()))) "
                            "(IRVExp (IRVarVertex (\"x\",IRSimpleType (DTInt ())) IRNone []))");
  // One local for each of the definitions a, y and z; the reloaded x is not counted here.
  EXPECT_EQ(extractLocalVars(second).size(), 3u);

  // x used in the second and the third step group: reloaded by both, listed once.
  const DDefVertComp step = comp({plain("x"), currAgg("a"), intDef("y", var("x")), currAgg("b"),
                                  intDef("w", var("x"))});
  // The step splits into {x}, {a, y} and {b, w}. Init and judge have no definitions, so what is
  // found comes from the step.
  const NDPhase p{PhaseKind::Lumbra, 0, "p", processFInit(comp({})), processFJudge(comp({})),
                  processFStep(step)};
  EXPECT_EQ(findInterstepVars(constants, {p}), std::vector<IRTypedName>{x});
  // The same name at another type is another variable.
  const IRTypedName xBool{"x", irBoolType()};
  EXPECT_NE(typedNameKey(x), typedNameKey(xBool));
}

TEST(Sends, ByGeneratorFlagsAndLabel) {
  using L = ConvStatementsLabel;
  const MakePhaseBodyEnv env = makePhaseBodyEnv("prog", {}, {}, {}, IRVertexStruct{}, {}, {});
  // Classifies by the first statement only. The doagain assignment is recognised by its whole
  // value, so a local assignment to another target or of another value counts as "other".
  const auto kind = [](const std::vector<IRStatement>& s) -> std::string {
    if (s.empty()) return "none";
    if (s[0].is<IRStatementSendN>()) return "sendN";
    if (s[0].is<IRStatementSendR>()) return "sendR";
    if (s[0].is<IRStatementAggr>()) return "aggr";
    if (s[0] == IRStatement(IRStatementLocal{irDoAgain(), alwaysTrue()})) return "doagain";
    return "other";
  };
  const auto def = [](DGen gen) { return intDef("m", agg(read("prev", "u"), std::move(gen))); };
  // The termination generator is the one whose result changes with the flags: it becomes the
  // doagain assignment when canEc and vth both hold and the label is init or step. With either
  // flag off, or in the judge, it stays an aggregation.
  const struct {
    DSmplDef def;
    bool canEc, vth;
    L label;
    const char* expected;
  } cases[] = {
      {def(DGenI{Ann()}), true, true, L::CSL_STEP, "sendN"},
      {def(DGenO{Ann()}), false, false, L::CSL_INIT, "sendR"},
      {def(DGenG{Ann()}), true, true, L::CSL_STEP, "aggr"},
      {def(DGenTermG{Ann()}), false, true, L::CSL_STEP, "aggr"},
      {def(DGenTermG{Ann()}), true, false, L::CSL_INIT, "aggr"},
      {def(DGenTermG{Ann()}), true, true, L::CSL_INIT, "doagain"},
      {def(DGenTermG{Ann()}), true, true, L::CSL_STEP, "doagain"},
      {def(DGenTermG{Ann()}), true, true, L::CSL_JUDGE, "aggr"},
      {plain("x"), true, true, L::CSL_STEP, "none"},
      // An aggregation wrapped in another expression sends nothing.
      {intDef("m", normtest::binOp("+", agg(read("prev", "u"), genI()), intConst(1), typeDTInt())),
       false, false, L::CSL_STEP, "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kind(extractsSendsP(env, c.canEc, c.vth, c.label, c.def)), c.expected)
        << prettyShow(c.def) << " ec=" << c.canEc << " vth=" << c.vth;

  // The sender computes the value: u's reads become its own, the termination test's stay.
  const std::string ownPrev =
      "IRVExp (IRVarVertex (\"data_p\",IRSimpleType (DTInt ())) IRPrev [(\"d\",IRSimpleType (DTInt ()))])";
  // Accepts a sendN or an aggregator statement; a statement of another kind has no value to take
  // here.
  const auto value = [](const IRStatement& s) {
    if (const auto* n = s.tryAs<IRStatementSendN>()) return show(n->value);
    return show(s.as<IRStatementAggr>().value);
  };
  // The read prev u .^ data_p .^ _snd .^ d turns into the sender's own data_p field at IRPrev with
  // the path d alone; _snd leaves no trace in the IR.
  EXPECT_EQ(value(extractsSendsP(env, false, false, L::CSL_STEP, def(DGenI{Ann()}))[0]), ownPrev);
  // The flags must not both be true here, because a step's termination test would then be the
  // doagain assignment, which value cannot read.
  EXPECT_EQ(value(extractsSendsP(env, false, false, L::CSL_STEP, def(DGenTermG{Ann()}))[0]), ownPrev);
}

TEST(Sends, MultipleSendsAndReverseFlag) {
  const IRTypedName a{"a", irIntType()}, b{"b", irIntType()};
  const IRExpr one = IRCExp{irIntType(), IRCInt{1}};
  // Builds a state with a single transition. The action goes into the transition's block and the
  // body into the state's own block, so the checks can show which of the two places is searched.
  const auto process = [&](std::vector<IRStatement> action, std::vector<IRStatement> body) {
    return IRPhaseComputeProcess{{0, 0}, false, {}, IRBlock{{}, body},
                                 {IRTransition{alwaysTrue(), {0, 0}, IRBlock{{}, action}}}};
  };
  const IRStatement sendA = IRStatementSendN{a, one, {}};
  const IRStatement sendB = IRStatementSendR{b, one, {}};
  const IRStatement nested = IRStatementIfThen{alwaysTrue(), IRBlock{{}, {sendB}}};
  // The sends in the body are ignored, and one send in the action is not multiple.
  EXPECT_EQ(multipleSends({process({sendA}, {sendB, sendA})}), std::vector<std::string>{});
  // The sends of each process are gathered, including the one inside the if: a and b from the
  // first, b twice from the second. Names are not made unique, hence three times b.
  EXPECT_EQ(multipleSends({process({sendA, nested}, {}), process({sendB, sendB}, {})}),
            (std::vector<std::string>{"a", "b", "b", "b"}));
  // A reverse send in the state's body does not set the flag; the next check finds one in a
  // transition, even below an if.
  EXPECT_FALSE(isSendRUsed({process({sendA}, {sendB})}));
  EXPECT_TRUE(isSendRUsed({process({sendA, nested}, {})}));
}

}  // namespace
}  // namespace lumbra
