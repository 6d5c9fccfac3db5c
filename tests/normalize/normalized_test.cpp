/*
 * Checks how a chain of phases, as extraction leaves it, becomes the numbered phases, merged
 * record and transition lists of DNormalized. The helpers build a minimal program and extraction
 * state by hand, makeNormalizedDataFrom takes both, and fieldNames and targets reduce the result
 * to plain lists for comparison. The chain goes in newest first while phase ids count from the
 * oldest, so expected ids run against the order in which entries are written. Further tests cover
 * declared type trees, the order of local definitions, failures and the printed form.
 */
#include "normalize/normalized.h"

#include <gtest/gtest.h>

#include "ast/builders.h"
#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {
namespace {

const DTypeTerm kNode = typeSolid("Node");

// The body is the constant True and there are no locals, so these computations give normalization
// nothing to reorder.
DDefVertComp comp(const std::string& name) { return defVertComp(name, {}, expBool(true)); }

// The stay phase becomes the first transition target and next the second; an empty next adds none.
// So an entry g1 with next g2 and stay g1 gets the targets g1, g2. The functions go in the order
// init, step, judge.
PhaseEntry entry(const std::string& name, const std::string& next, const std::string& stay,
                 DTypeTerm type = typeDTInt()) {
  return PhaseEntry{
      name, std::move(type), next, stay, {comp(name), comp(name), comp(name + "_judge")}};
}

// The state extraction leaves: the program's chain (newest first), iterations, initial phase.
DEnvGV extracted(Chain chain, std::vector<std::string> iters, std::optional<std::string> init) {
  // Ground definitions and record specs stay empty here, so records or global definitions that
  // show up in a result came from the program argument.
  return DEnvGV{.vars = {std::move(chain)},
                .iters = std::move(iters),
                .loops = {},
                .initVar = std::move(init),
                .groundDefs = {},
                .inputGraphType = typeGraph({typeNull(), typeNull()}),
                .typeInfoOf = {},
                .theProgName = "main",
                .uniqId = 0,
                .recordsSpecs = {}};
}

DProgramSpec program(std::vector<DGroundDef> defs = {}, std::vector<DRecordSpec> records = {}) {
  // The result names r even for chains that have no phase r, so the tests count on normalization
  // not looking it up there.
  return DProgramSpec{std::move(records),
                      DProg{DFunName{"main", ""}, std::move(defs), DGVar{DVar{"r", ""}, ""}, ""},
                      ""};
}

std::vector<std::string> fieldNames(const DNormalized& n) {
  std::vector<std::string> out;
  for (const auto& [field, type] : n.mergedRecord.first.fieldTypes) out.push_back(field.name);
  return out;
}

using Targets = std::vector<std::vector<int64_t>>;
// Reduces the transitions to their target ids, indexed by phase. On the way it checks that the ids
// run 0, 1, 2 without gaps, which the indexing rests on, and that the field lists are empty. A
// failed check is reported but does not stop the conversion.
Targets targets(const DNormalized& n) {
  Targets out;
  for (const auto& [id, ts] : n.transitions) {
    EXPECT_EQ(id, static_cast<int64_t>(out.size()));
    out.emplace_back();
    for (const auto& [fields, target] : ts) {
      EXPECT_TRUE(fields.empty());
      out.back().push_back(target);
    }
  }
  return out;
}

// In the iteration case the reversed chain numbers g1, a, b, v as 0 to 3. g1 can stay at 0 or move
// on to 3. The stay phase of v is a, so its single target is 1, which leads back through a and b
// for another round.
TEST(MakeNormalizedData, PhasesRecordAndTransitionsOfTheChain) {
  const struct {
    const char* name;
    DEnvGV env;
    // Follows the order of the iters argument, not the phase order: y, x gives 1, 0, and step_y
    // comes before step_x in the record.
    std::vector<int64_t> iterIds;
    std::vector<std::string> fields;
    // Runs parallel to fields: the id of the phase whose value the field holds, or -1 for the
    // phase and step fields.
    std::vector<int64_t> owners;
    Targets targets;
    int64_t initial;
  } cases[] = {
      {"a single map",
       extracted({entry("r", "", "r")}, {}, "r"),
       {},
       {"phase_main", "step_main", "data_r"},
       {-1, -1, 0},
       {{0}},
       0},
      {"two graph variables",
       extracted({entry("g2", "", "g2"), entry("g1", "g2", "g1")}, {}, "g1"),
       {},
       {"phase_main", "step_main", "data_g1", "data_g2"},
       {-1, -1, 0, 1},
       {{0, 1}, {1}},
       0},
      {"an iteration over a graph function with the phases a and b",
       extracted({entry("v", "", "a"), entry("b", "v", "b"), entry("a", "b", "a"),
                  entry("g1", "v", "g1")},
                 {"v"}, "g1"),
       {3},
       {"phase_main", "step_main", "data_g1", "data_a", "data_b", "data_v", "step_v"},
       {-1, -1, 0, 1, 2, 3, -1},
       {{0, 3}, {1, 2}, {2, 3}, {1}},
       0},
      {"two iterations, x before y",
       extracted({entry("y", "", "y"), entry("x", "y", "x")}, {"y", "x"}, "x"),
       {1, 0},
       {"phase_main", "step_main", "data_x", "data_y", "step_y", "step_x"},
       {-1, -1, 0, 1, -1, -1},
       {{0, 1}, {1}},
       0},
  };
  for (const auto& c : cases) {
    const DNormalized n = makeNormalizedDataFrom(program(), c.env);
    EXPECT_EQ(n.progName, "main") << c.name;
    EXPECT_EQ(n.iterPhaseIds, c.iterIds) << c.name;
    EXPECT_EQ(fieldNames(n), c.fields) << c.name;
    EXPECT_EQ(n.mergedRecord.second, c.owners) << c.name;
    EXPECT_EQ(targets(n), c.targets) << c.name;
    EXPECT_EQ(n.initPhases, std::vector<int64_t>{c.initial}) << c.name;
    // Stops here if the sizes differ, because the loop below indexes the chain by phase number.
    ASSERT_EQ(n.phases.size(), c.env.vars.front().size()) << c.name;
    for (size_t i = 0; i < n.phases.size(); ++i) {
      EXPECT_EQ(std::get<0>(n.phases[i]), static_cast<int64_t>(i)) << c.name;
      // Reading from the back turns the newest-first chain into phase order, so index 0 is the
      // oldest entry.
      EXPECT_EQ(std::get<1>(n.phases[i]), c.env.vars.front().rbegin()[i].name) << c.name;
    }
  }
}

// s is newer than r, so data_r is field 2 and data_s is field 3, behind the phase and step fields.
TEST(MakeNormalizedData, MergedRecordAnnotationsAndDeclaredTypes) {
  const DNormalized n = makeNormalizedDataFrom(
      program(), extracted({entry("s", "", "s", kNode), entry("r", "s", "r")}, {}, "r"));
  const Ann intAnn = DASTData{typeDTInt(), {}};
  const Ann recAnn = DASTData{typeSolid("NData_main"), {}};
  const DRecordSpec& rec = n.mergedRecord.first;
  EXPECT_EQ(rec.ann, recAnn);
  EXPECT_EQ(rec.name, (DConstructor{"NData_main", recAnn}));
  EXPECT_EQ(rec.fieldTypes[0],
            (std::pair<DField, DType>{DField{"phase_main", intAnn}, DTInt{intAnn}}));
  EXPECT_EQ(rec.fieldTypes[1],
            (std::pair<DField, DType>{DField{"step_main", intAnn}, DTInt{intAnn}}));
  // The data field carries the vertex type; its declared type is the pair.
  EXPECT_EQ(rec.fieldTypes[2].first, (DField{"data_r", intAnn}));
  const Ann pairIntAnn = DASTData{typePair({typeDTBool(), typeDTInt()}), {}};
  const Ann boolAnn = DASTData{typeDTBool(), {}};
  EXPECT_EQ(rec.fieldTypes[2].second,
            DType(DTRecord{
                DConstructor{"Pair", pairIntAnn}, {DTBool{boolAnn}, DTInt{intAnn}}, pairIntAnn}));
  // Node is not a built-in type, so its declared type is a DTRecord with an empty argument list.
  // The text form also pins the annotations nested inside the pair.
  EXPECT_EQ(
      show(rec.fieldTypes[3].second),
      "DTRecord (DConstructor \"Pair\" (DASTData {typeOf = DTypeTerm \"Pair\" "
      "[DTypeTerm \"Bool\" [],DTypeTerm \"Node\" []], depOf = []})) "
      "[DTBool (DASTData {typeOf = DTypeTerm \"Bool\" [], depOf = []}),"
      "DTRecord (DConstructor \"Node\" (DASTData {typeOf = DTypeTerm \"Node\" [], depOf = []})) [] "
      "(DASTData {typeOf = DTypeTerm \"Node\" [], depOf = []})] "
      "(DASTData {typeOf = DTypeTerm \"Pair\" [DTypeTerm \"Bool\" [],DTypeTerm \"Node\" []], depOf "
      "= []})");
}

// Only the plain definitions reach globalDefs, unwrapped and in program order; the vertex function
// f between them is left out of that list. The order matters because m reads k.
TEST(MakeNormalizedData, RecordsAndGlobalDefinitionsOfTheProgram) {
  const DSmplDef k = defVar("k", {}, expInt(3));
  const DSmplDef m = defVar("m", {}, expBin("+", expVar("k"), expInt(1)));
  const DRecordSpec node{DConstructor{"Node", ""}, {{DField{"a", ""}, DTInt{""}}}, ""};
  const DProgramSpec p =
      program({DGDefSmpl{k, "x"}, DGDefVI{DDefVertInit{DFunName{"f", ""}, {}, expInt(1), ""}, ""},
               DGDefSmpl{m, "y"}},
              {node});
  const DNormalized n = makeNormalizedDataFrom(p, extracted({entry("r", "", "r")}, {}, "r"));
  EXPECT_EQ(n.records, std::vector<DRecordSpec>{node});
  EXPECT_EQ(n.globalDefs, (std::vector<DSmplDef>{k, m}));
}

// All three computations get the same locals and body, yet the judge comes out as s, t. Input
// order alone therefore does not keep t in front, and t, s in init and step shows that the
// dependency through field a was found.
TEST(MakeNormalizedData, OrdersEachComputationByItsOwnValuePath) {
  // t computes field a of N; s reads field a of r's current value.
  const std::vector<DSmplDef> defs = {
      defVar("t", {}, expInt(1)),
      defVar("s", {}, expAggr("sum", expFieldAcc("curr", "u", {"data_r", "_snd", "a"}), "is", {})),
  };
  const DExpr body = expConstructor("N", {expVar("t"), expVar("s")});
  PhaseEntry r = entry("r", "", "r");
  r.functions = {defVertComp("f", defs, body), defVertComp("f", defs, body),
                 defVertComp("r_judge", defs, body)};
  const DRecordSpec rec{
      DConstructor{"N", ""}, {{DField{"a", ""}, DTInt{""}}, {DField{"b", ""}, DTInt{""}}}, ""};
  const DNormalized n = makeNormalizedDataFrom(program({}, {rec}), extracted({r}, {}, "r"));
  const auto names = [](const DDefVertComp& c) {
    std::vector<std::string> out;
    for (const DSmplDef& d : c.defs) out.push_back(d.as<DDefVar>().name.name);
    return out;
  };
  const auto& [id, name, init, step, judge] = n.phases.front();
  EXPECT_EQ(names(init), (std::vector<std::string>{"t", "s"}));
  EXPECT_EQ(names(step), (std::vector<std::string>{"t", "s"}));
  // The judge's own value is the ended flag: the read of the value relates nothing.
  EXPECT_EQ(names(judge), (std::vector<std::string>{"s", "t"}));
}

TEST(MakeNormalizedData, NoInitialPhase) {
  try {
    makeNormalizedDataFrom(program(), extracted({}, {}, std::nullopt));
    FAIL() << "no error";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "something wrong");
  }
}

// q has no entry in the chain, so there is no phase id to give it. This raises an InternalError,
// unlike the missing initial phase above.
TEST(MakeNormalizedData, IterationOutsideTheChainIsInternal) {
  EXPECT_THROW(makeNormalizedDataFrom(program(), extracted({entry("r", "", "r")}, {"q"}, "r")),
               InternalError);
}

// Each node is annotated with the type term it was built from. Int becomes DTInt only without
// parameters: applied to Bool it turns into a DTRecord whose constructor is Int. A type variable
// has no declared form and raises a UserError.
TEST(BuildTypeAST, DeclaredTypeOfATypeTerm) {
  const auto a = [](const DTypeTerm& t) { return Ann(DASTData{t, {}}); };
  const DTypeTerm intWithParam = typeRecord("Int", {typeDTBool()});
  const DTypeTerm tuple = typeTuple({typeDTString(), typeDTDouble()});
  EXPECT_EQ(buildTypeAST(typeDTInt()), DType(DTInt{a(typeDTInt())}));
  EXPECT_EQ(buildTypeAST(tuple),
            DType(DTTuple{{DTString{a(typeDTString())}, DTDouble{a(typeDTDouble())}}, a(tuple)}));
  EXPECT_EQ(buildTypeAST(intWithParam),
            DType(DTRecord{
                DConstructor{"Int", a(intWithParam)}, {DTBool{a(typeDTBool())}}, a(intWithParam)}));
  try {
    buildTypeAST(typeVar("t1f"));
    FAIL() << "no error";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Unknown situation in buildTypeAST: DTypeVar \"t1f\"");
  }
}

// The values print in the order in which they are filled in: name, iteration ids, records, merged
// record with owners, global definitions, transitions, initial phases, phases.
TEST(DNormalizedText, DerivedForm) {
  const DNormalized n{
      "p", {3}, {}, {DRecordSpec{DConstructor{"NData_p", ""}, {}, ""}, {-1}}, {}, {{0, {{{}, 0}}}},
      {0}, {}};
  EXPECT_EQ(
      show(n),
      "DNormalized \"p\" [3] [] (DRecordSpec (DConstructor \"NData_p\" \"\") [] \"\",[-1]) [] "
      "[(0,[([],0)])] [0] []");
  // The 14 characters are the bracket, the constructor name, a blank and the opening quote, so a
  // list element prints without parentheses.
  EXPECT_EQ(show(std::vector<DNormalized>{n}).substr(0, 14), "[DNormalized \"");
}

}  // namespace
}  // namespace lumbra
