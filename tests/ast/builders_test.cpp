/*
 * Checks the trees made by the builder functions against hand-written nodes, printed text and the
 * type of single nodes. Annotations get a test of their own, because the printed text does not
 * show them. The last test holds the builders to an InternalError for names they do not know.
 */
#include "ast/builders.h"

#include <gtest/gtest.h>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/printer.h"

namespace lumbra {
namespace {

TEST(Builders, ComparisonsAreBinaryOperators) {
  const DExpr x = expVar("x");
  const DExpr y = expVar("y");
  EXPECT_EQ(expEq(x, y), expBin("==", x, y));
  EXPECT_EQ(expAnd(x, y), expBin("&&", x, y));
  EXPECT_EQ(expGt(x, y), expBin(">", x, y));
  // The checks above compare builders with each other; this tree, written out node by node, pins
  // what expBin itself makes.
  const DExpr expected =
      DFunAp{DBinOp{"==", emptyAnn()},
             {DVExp{DVar{"x", emptyAnn()}, emptyAnn()}, DVExp{DVar{"y", emptyAnn()}, emptyAnn()}},
             emptyAnn()};
  EXPECT_EQ(expEq(x, y), expected);
  EXPECT_EQ(prettyShow(expEq(x, y)), "(x) == (y)");
}

TEST(Builders, EveryNodeCarriesTheEmptyList) {
  const DExpr e = expIf(expFieldAcc("curr", "v", {"dist", "id"}),
                        expFun("f", {expInt(1), expBool(true)}),
                        expAggr("or", expConstructor("P", {expVar("u")}), "tg", {}));
  EXPECT_EQ(ppExpr(e), (Lines{"if curr v.^dist.^id", "then f (1) (True)", "else or [ P (u) | u <- g ] "}));
  // Mapping every annotation to a marker changes the tree iff some annotation was not empty.
  const Ann marker = "m";
  // An annotation that was already "m" would slip through, so the marker has to be a text that no
  // builder writes.
  const AnnMap onlyEmpty = [&](const Ann& a) { return a == emptyAnn() ? marker : a; };
  const AnnMap all = [&](const Ann&) { return marker; };
  EXPECT_EQ(mapData(onlyEmpty, e), mapData(all, e));

  // The local definition makes the walk reach annotations nested inside a definition.
  const DSmplDef f = defFun("f", {"a", "b"}, {defVar("t", {}, expVar("a"))}, expVar("t"));
  EXPECT_EQ(mapData(onlyEmpty, f), mapData(all, f));
  const DDefVertComp s = defVertComp("s", {}, expVar("v"));
  EXPECT_EQ(mapData(onlyEmpty, s), mapData(all, s));
}

TEST(Builders, Shapes) {
  const DExpr acc = expFieldAcc("curr", "v", {"dist", "id"});
  EXPECT_EQ(ppExpr(acc), Lines{"curr v.^dist.^id"});
  EXPECT_TRUE(acc.as<DFieldAcc>().table.is<DCurr>());
  EXPECT_TRUE(expFieldAcc("prev", "v", {}).as<DFieldAcc>().table.is<DPrev>());
  EXPECT_TRUE(expFieldAcc("val", "v", {}).as<DFieldAcc>().table.is<DVal>());

  const DExpr agg = expAggr("or", expVar("x"), "tg", {});
  // The generators "tg" and "g" print alike, as u <- g, so only the node type tells them apart.
  EXPECT_TRUE(agg.as<DAggr>().gen.is<DGenTermG>());
  EXPECT_EQ(ppExpr(agg), Lines{"or [ x | u <- g ] "});
  const struct {
    const char* kind;
    bool (*check)(const DGen&);
  } gens[] = {
      {"g", [](const DGen& g) { return g.is<DGenG>(); }},
      {"is", [](const DGen& g) { return g.is<DGenI>(); }},
      {"rs", [](const DGen& g) { return g.is<DGenO>(); }},
  };
  for (const auto& c : gens) EXPECT_TRUE(c.check(expAggr("sum", expVar("x"), c.kind, {}).as<DAggr>().gen));

  const DSmplDef noParams = defFun("f", {}, {}, expInt(0));
  EXPECT_TRUE(noParams.as<DDefFun>().params.empty());
  EXPECT_EQ(getNames(noParams), std::vector<std::string>{"f"});

  // Two different annotations would reveal a swap: the third argument belongs to the constructor,
  // the fourth to the whole application.
  const DExpr typed = expConstructorP("P", {expInt(1)}, "c", "a");
  EXPECT_EQ(typed.as<DConsAp>().cons.ann, Ann("c"));
  EXPECT_EQ(typed.as<DConsAp>().ann, Ann("a"));
  EXPECT_EQ(expConstructor("P", {expInt(1)}), expConstructorP("P", {expInt(1)}, emptyAnn(), emptyAnn()));
}

TEST(Builders, UnknownNamesAreInternalErrors) {
  EXPECT_THROW(expFieldAcc("next", "v", {"f"}), InternalError);
  EXPECT_THROW(expAggr("avg", expVar("x"), "g", {}), InternalError);
  // The random aggregation carries an expression of its own, which a bare name cannot supply.
  EXPECT_THROW(expAggr("random", expVar("x"), "g", {}), InternalError);
  EXPECT_THROW(expAggr("sum", expVar("x"), "os", {}), InternalError);
}

}  // namespace
}  // namespace lumbra
