/*
 * Checks the helpers that read and rewrite syntax trees: names, annotations, type terms, the
 * built-in environment and fresh names. The renaming and annotation tests pass a node through a
 * function that returns a changed copy, then compare that copy with the input or an expected tree.
 * setNames also returns the names it did not use, so a caller can pass them on. Check terms and
 * type terms of the wrong shape must throw InternalError.
 */
#include <gtest/gtest.h>

#include "ast/access.h"
#include "ast/show.h"
#include "ast/tree.h"
#include "ast/types.h"

namespace lumbra {
namespace {

// The annotation goes on both the variable and the expression around it, so one argument marks two
// nodes.
DExpr var(const std::string& n, Ann a = "") { return DVExp{DVar{n, a}, a}; }

TEST(Names, DefinitionsBindOnlyTheirOwnNames) {
  const DSmplDef f = DDefFun{DFunName{"f", ""}, {DVar{"x", ""}, DVar{"y", ""}}, {}, var("x"), ""};
  EXPECT_EQ(getNames(f), (std::vector<std::string>{"f"}));
  const DSmplDef t = DDefTuple{{DVar{"a", ""}, DVar{"b", ""}}, {}, var("x"), ""};
  EXPECT_EQ(getNames(t), (std::vector<std::string>{"a", "b"}));
  // A generator stores no names, only an annotation; getNames reports the ones it binds
  // implicitly, e and u for DGenI but only u for DGenTermG.
  EXPECT_EQ(getNames(DGen(DGenI{""})), (std::vector<std::string>{"e", "u"}));
  EXPECT_EQ(getNames(DGen(DGenTermG{""})), (std::vector<std::string>{"u"}));
  EXPECT_EQ(getNames(DFun(DBinOp{"+", ""})), (std::vector<std::string>{"+"}));
}

TEST(Names, RecordRenamesConstructorThenFields) {
  const DRecordSpec p{DConstructor{"P", ""},
                      {{DField{"a", ""}, DTInt{""}}, {DField{"b", ""}, DTInt{""}}},
                      ""};
  EXPECT_EQ(getNames(p), (std::vector<std::string>{"P", "a", "b"}));
  // Names are taken from the front in getNames order: Q for the constructor, then c and d for the
  // fields. The unused z comes back as the rest.
  const auto [q, rest] = setNames(p, {"Q", "c", "d", "z"});
  EXPECT_EQ(getNames(q), (std::vector<std::string>{"Q", "c", "d"}));
  EXPECT_EQ(q.fieldTypes[1].second, p.fieldTypes[1].second);
  EXPECT_EQ(rest, NameSupply{"z"});
}

TEST(Names, GeneratorConsumesButKeepsItsNames) {
  // A generator's names are fixed, so the node is unchanged, yet it still uses up names from the
  // supply: DGenI takes p and q and leaves r, DGenG takes only p.
  const auto [g, rest] = setNames(DGen(DGenI{""}), {"p", "q", "r"});
  EXPECT_EQ(g, DGen(DGenI{""}));
  EXPECT_EQ(rest, NameSupply{"r"});
  const auto [g2, rest2] = setNames(DGen(DGenG{""}), {"p", "q"});
  EXPECT_EQ(rest2, NameSupply{"q"});
}

TEST(Names, WrappersRenameTheDefinitionInside) {
  const DGroundDef gd = DGDefGV{DDefGraphVar{DVar{"x", ""}, DGVar{DVar{"g", ""}, ""}, ""}, "w"};
  // The new name lands on the definition inside; the wrapper's annotation w and the graph
  // expression are carried over.
  const auto [renamed, rest] = setNames(gd, {"y"});
  EXPECT_EQ(getName(renamed), "y");
  EXPECT_EQ(getData(renamed), Ann("w"));
  EXPECT_EQ(renamed.as<DGDefGV>().def.value, gd.as<DGDefGV>().def.value);
  const DProgramSpec programSpec{{}, DProg{DFunName{"main", ""}, {gd}, DGVar{DVar{"x", ""}, ""}, ""}, ""};
  // A program takes one name, for its main function. The definition x inside it keeps its name and
  // is not reported by getNames, so extra is left over.
  const auto [programSpec2, rest3] = setNames(programSpec, {"prog", "extra"});
  EXPECT_EQ(getNames(programSpec2), (std::vector<std::string>{"prog"}));
  EXPECT_EQ(getName(programSpec2.prog.defs[0]), "x");
  EXPECT_EQ(rest3, NameSupply{"extra"});
}

TEST(Annotations, SetDataOnGroundDefChangesOnlyTheWrapper) {
  const DDefGraphVar inner{DVar{"x", ""}, DGVar{DVar{"g", ""}, ""}, "inner"};
  const DGroundDef gd = setData(Ann("outer"), DGroundDef(DGDefGV{inner, ""}));
  EXPECT_EQ(getData(gd), Ann("outer"));
  EXPECT_EQ(getData(gd.as<DGDefGV>().def), Ann("inner"));
}

TEST(Annotations, MapDataReachesEveryAnnotation) {
  // Each node below carries this position, so an annotation that mapData missed would still hold
  // it and break the comparison with the plain tree.
  const AlexPosn pos{3, 1, 4};
  const DExpr withPos = DAggr{DAggChoice{var("d", pos), pos}, var("x", pos), DGenO{pos},
                              {DFieldAcc{DPrev{DVar{"u", pos}, pos}, {DField{"f", pos}}, pos}}, pos};
  const DExpr plain = DAggr{DAggChoice{var("d"), ""}, var("x"), DGenO{""},
                            {DFieldAcc{DPrev{DVar{"u", ""}, ""}, {DField{"f", ""}}, ""}}, ""};
  EXPECT_EQ(mapData([](const Ann&) { return Ann(""); }, withPos), plain);
  const DRecordSpec rec{DConstructor{"R", pos}, {{DField{"a", pos}, DTTuple{{DTInt{pos}}, pos}}}, pos};
  EXPECT_EQ(show(mapData([](const Ann&) { return Ann(""); }, rec)),
            "DRecordSpec (DConstructor \"R\" \"\") [(DField \"a\" \"\",DTTuple [DTInt \"\"] \"\")] \"\"");
  const DAgg tupled = DTupledAgg{{DAggMin{pos}}, pos};
  EXPECT_EQ(mapData([](const Ann&) { return Ann(""); }, tupled), DAgg(DTupledAgg{{DAggMin{""}}, ""}));
}

TEST(Annotations, CheckTermIsAnInternalError) {
  // The node has an annotation field, but getData and mapData refuse it, even with an identity
  // function; show still prints it.
  const DExpr e = DCheckTerm{var("x"), ""};
  EXPECT_THROW(getData(e), InternalError);
  EXPECT_THROW(mapData([](const Ann& a) { return a; }, e), InternalError);
  EXPECT_EQ(show(e), "DCheckTerm (DVExp (DVar \"x\" \"\") \"\") \"\"");
}

TEST(Types, SetTypeKeepsDependencies) {
  const DVar v{"x", DASTData{typeDTInt(), {"a", "b"}}};
  // Only typeOf is replaced; a type change must not lose the recorded dependencies a and b.
  const DVar typed = setType(typeDTBool(), v);
  EXPECT_EQ(getType(typed), typeDTBool());
  EXPECT_EQ(std::get<DASTData>(getData(typed).v).depOf, (std::vector<std::string>{"a", "b"}));
}

TEST(Types, PrettyShowOfTerms) {
  EXPECT_EQ(prettyShow(typeGraph({typeDTInt(), typePair({typeDTInt(), typeDTBool()})})),
            "(Graph Int (Pair Int Bool))");
  EXPECT_EQ(prettyShow(typeFunction({typeTuple({typeDTInt(), typeDTDouble()}), typeVar("t3")})),
            "((Int, Double) -> t3)");
  EXPECT_EQ(prettyShow(typeTuple({})), "()");
  // An arrow used as a record name prints in prefix form, unlike the infix text of typeFunction.
  EXPECT_EQ(prettyShow(typeRecord("->", {typeDTInt()})), "(-> Int)");
  EXPECT_EQ(prettyShow(std::vector<std::pair<std::string, DTypeTerm>>{
                {"x", typeDTInt()}, {"f", typeFunction({typeDTInt(), typeDTBool()})}}),
            "x::Int\nf::(Int -> Bool)\n");
}

TEST(Types, ShapeErrorsAreInternal) {
  EXPECT_THROW(typePair({typeDTInt(), typeDTInt(), typeDTInt()}), InternalError);
  EXPECT_THROW(getVertexType(typeVertex({typeDTInt(), typeDTInt()})), InternalError);
  EXPECT_THROW(getTypeName(typeVar("t0")), InternalError);
  EXPECT_THROW(typeFunction({}), InternalError);
  EXPECT_FALSE(isPrimitive("Null"));
  EXPECT_FALSE(isPrimitive("Node"));
  EXPECT_TRUE(isPrimitive("Double"));
}

TEST(Types, InitEnvHasTheBuiltinsInOrder) {
  const std::pair<const char*, const char*> expected[] = {
      {"fst", "((a, b) -> a)"},
      {"snd", "((a, b) -> b)"},
      {"Pair", "(a -> (b -> (Pair a b)))"},
      {"_fst", "((Pair a b) -> a)"},
      {"_snd", "((Pair a b) -> b)"},
      {"+", "(a -> (a -> a))"},
      {"/", "(a -> (a -> a))"},
      {"*", "(a -> (a -> a))"},
      {"-", "(a -> (a -> a))"},
      {"neg", "(a -> a)"},
      {"!=", "(a -> (a -> Bool))"},
      {"==", "(a -> (a -> Bool))"},
      {">=", "(a -> (a -> Bool))"},
      {"<=", "(a -> (a -> Bool))"},
      {"<", "(a -> (a -> Bool))"},
      {">", "(a -> (a -> Bool))"},
      {"||", "(Bool -> (Bool -> Bool))"},
      {"&&", "(Bool -> (Bool -> Bool))"},
      {"not", "(Bool -> Bool)"},
      {"min", "(a -> (a -> a))"},
      {"max", "(a -> (a -> a))"},
      {"mod", "(a -> (a -> a))"},
      {"val", "((Vertex a b) -> a)"},
      {"vid", "((Vertex a b) -> Int)"},
      {"bot", "a"},
  };
  // ASSERT rather than EXPECT, because the loop runs to the size of initEnv and a longer
  // environment would read past the end of expected.
  ASSERT_EQ(initEnv().size(), std::size(expected));
  for (size_t i = 0; i < initEnv().size(); ++i) {
    EXPECT_EQ(initEnv()[i].first, expected[i].first);
    EXPECT_EQ(prettyShow(initEnv()[i].second), expected[i].second) << expected[i].first;
  }
}

TEST(Names, GenNewNameIsHexadecimal) {
  // The suffix is _X and the counter in lowercase hex, returned with the counter plus one: 255
  // gives ff and 256. Likewise 1049 is 4*256 + 1*16 + 9, hence 419.
  EXPECT_EQ(genNewName(0, "agg"), (std::pair<std::string, int64_t>{"agg_X0", 1}));
  EXPECT_EQ(genNewName(255, "g_v"), (std::pair<std::string, int64_t>{"g_v_Xff", 256}));
  EXPECT_EQ(genNewName(1024, "x").first, "x_X400");
  EXPECT_EQ(genNewName(1049, "x").first, "x_X419");
  EXPECT_EQ(genNewName(10, "x").first, "x_Xa");
  // A suffix already in the base name is kept, and the new one is appended after it.
  EXPECT_EQ(genNewName(1024, "x_X400").first, "x_X400_X400");
}

TEST(Records, NullRecordIsTyped) {
  EXPECT_EQ(show(nullRecordSpec()),
            "DRecordSpec (DConstructor \"Null\" (DASTData {typeOf = DTypeTerm \"Null\" [], depOf = []})) [] "
            "(DASTData {typeOf = DTypeTerm \"Null\" [], depOf = []})");
}

}  // namespace
}  // namespace lumbra
