/*
 * Checks how vertex accesses in a phase's expressions are redirected to fields of the merged
 * record, and how dependency lists are joined. The helpers wrap three rewrites, for a plain input
 * graph, for aggregation conditions and for zipped inputs, into functions from expression to
 * expression, so one table can drive them all. Most results are compared as printed text; separate
 * tests compare whole trees where the type annotations matter. The remaining tests cover local
 * definitions, error messages, index unions and record fields.
 */
#include "normalize/graph_access.h"

#include <gtest/gtest.h>

#include <functional>

#include "ast/builders.h"
#include "ast/error.h"
#include "ast/printer.h"
#include "ast/show.h"
#include "typed_trees.h"

namespace lumbra {
namespace {

using namespace lumbra::normtest;

const DTypeTerm kVt = solid("VI");
const DTypeTerm kEt = solid("E");
// The input graph g has no entry here: its val reads stay as they are and need no vertex type. The
// phase under test is n.
const VertexTypes kTypes{
    {"n", solid("N")}, {"h", solid("H")}, {"a", solid("A")}, {"b", solid("B")}, {"c", solid("C")}};

// Pairs the vertex types of both sides and gives the result the edge type kEt. The types are read
// before x and y are moved from.
DGraphExpr zip(DGraphExpr x, DGraphExpr y) {
  const DTypeTerm pair = typePair({getVertexType(getType(x)), getVertexType(getType(y))});
  return DGZip{std::move(x), std::move(y), ty(typeGraph({pair, kEt}))};
}
DGraphExpr gv(const std::string& name) { return graphVar(name, lookupType(name, kTypes), kEt); }

const DGraphExpr kZipAB = zip(gv("a"), gv("b"));
// Nested to the left, so b is reached by _fst then _snd, and c by _snd alone.
const DGraphExpr kZipABC = zip(zip(gv("a"), gv("b")), gv("c"));

// sigma takes its fixed arguments and returns the rewrite itself, whereas the other two take the
// expression as a last argument and are wrapped in lambdas.
Rewrite sigmaOver(const std::string& input) { return sigma("main", "n", input, kTypes, kVt, kEt); }
Rewrite sigmaPOf() {
  return [](const DExpr& e) { return sigmaP("main", "n", kTypes, kVt, kEt, e); };
}
Rewrite sigmaZOf(const DGraphExpr& z) {
  // z is captured by value, so the returned rewrite stays valid after the argument is gone.
  return [z](const DExpr& e) { return sigmaZ(z, "main", "n", kTypes, kVt, kEt, e); };
}

TEST(GraphAccess, RewritesAsPrinted) {
  struct Case {
    const char* what;
    Rewrite rewrite;
    DExpr input;
    const char* expected;
  };
  // prev and curr go to the phase's own field data_n, while val goes to the previous value of the
  // input. For a zip, leading _fst and _snd fields choose the side and are used up: _fst._snd.f on
  // the nested zip ends at data_b with only f left. If the path stops at a zip, the result is a
  // Pair of both reads. In the conditional row h serves val and n serves prev and curr, which
  // shows the choice is made per access.
  const std::vector<Case> cases{
      {"val over the input graph g stays", sigmaOver("g"), access("val", "u", {"f"}), "val u.^f"},
      {"prev reads the own phase", sigmaOver("g"), access("prev", "u", {"f"}),
       "prev u.^data_n.^_snd.^f"},
      {"curr reads the own phase", sigmaOver("h"), access("curr", "u", {"f", "k"}),
       "curr u.^data_n.^_snd.^f.^k"},
      {"val over h reads h's previous value", sigmaOver("h"), access("val", "u", {"f"}),
       "prev u.^data_h.^_snd.^f"},
      {"val without fields over h", sigmaOver("h"), access("val", "v", {}), "prev v.^data_h.^_snd"},
      {"condition: val becomes curr of the phase", sigmaPOf(), access("val", "w", {"f"}),
       "curr w.^data_n.^_snd.^f"},
      {"zip: whole value is a Pair", sigmaZOf(kZipAB), access("val", "u", {}),
       "Pair (prev u.^data_a.^_snd) (prev u.^data_b.^_snd)"},
      {"zip: _snd", sigmaZOf(kZipAB), access("val", "u", {"_snd"}), "prev u.^data_b.^_snd"},
      {"zip: _fst then a field", sigmaZOf(kZipAB), access("val", "u", {"_fst", "k"}),
       "prev u.^data_a.^_snd.^k"},
      {"zip: prev reads the own phase", sigmaZOf(kZipAB), access("prev", "u", {"f"}),
       "prev u.^data_n.^_snd.^f"},
      {"nested zip: down two levels", sigmaZOf(kZipABC), access("val", "w", {"_fst", "_snd", "f"}),
       "prev w.^data_b.^_snd.^f"},
      {"nested zip: _snd", sigmaZOf(kZipABC), access("val", "w", {"_snd"}), "prev w.^data_c.^_snd"},
      {"nested zip: an inner zip", sigmaZOf(kZipABC), access("val", "w", {"_fst"}),
       "Pair (prev w.^data_a.^_snd) (prev w.^data_b.^_snd)"},
      {"inside conditionals, tuples and applications", sigmaOver("h"),
       DIf{binOp(">", access("val", "u", {"f"}), intConst(0), typeDTBool()),
           DExpr(DFunAp{DFunName{"max", ty(solid("M"))},
                        {access("prev", "u", {"f"}), var("x", solid("F"))},
                        ty(solid("F"))}),
           DExpr(DConsAp{
               DConstructor{"N", ty(solid("C"))}, {access("curr", "u", {"f"})}, ty(solid("N"))}),
           ty(solid("T"))},
       "if (prev u.^data_h.^_snd.^f) > (0) then max (prev u.^data_n.^_snd.^f) (x) "
       "else N (curr u.^data_n.^_snd.^f)"},
      {"edge accesses stay", sigmaOver("h"),
       DFieldAccE{DEdge{ty(solid("E"))}, {DField{"w", ty(typeDTInt())}}, ty(typeDTInt())}, "e.^w"},
  };
  for (const Case& c : cases) EXPECT_EQ(flatE2(c.rewrite(c.input)), c.expected) << c.what;
}

TEST(GraphAccess, TupleItemsAreRewritten) {
  const DExpr t = DTuple{{access("prev", "u", {"f"}), var("x", typeDTInt())}, ty(solid("T"))};
  const DExpr out = sigmaOver("g")(t);
  EXPECT_EQ(flatE2(out.as<DTuple>().items.at(0)), "prev u.^data_n.^_snd.^f");
  // The variable item has no access in it and must come back equal, annotation included.
  EXPECT_EQ(out.as<DTuple>().items.at(1), t.as<DTuple>().items.at(1));
  EXPECT_EQ(getData(out), getData(t));
}

TEST(GraphAccess, ExpressionsWithoutAccessesAreUnchanged) {
  const DExpr e = binOp("+", var("x", typeDTInt()), intConst(1), typeDTInt());
  // Covers the rewrites over g, h and a zip as well as the one for conditions; equality here
  // includes the annotations.
  for (const Rewrite& r : {sigmaOver("g"), sigmaOver("h"), sigmaPOf(), sigmaZOf(kZipAB)})
    EXPECT_EQ(r(e), e);
}

TEST(GraphAccess, AggregationBodyAndConditionsAreRewrittenNotItsGeneratorOrDefault) {
  // Under sigmaOver("h") this val access would turn into a read of data_h if the rewrite visited
  // it, so the equality on agg below proves the default is left alone.
  const DExpr dflt = access("val", "v", {"f"});
  const DExpr agg = DAggr{DAggChoice{dflt, ty(solid("F"))},
                          access("val", "u", {"f"}),
                          DGenI{ty(solid("Gen"))},
                          {binOp(">", access("prev", "u", {"f"}), intConst(0), typeDTBool())},
                          ty(solid("F"))};
  const DExpr out = sigmaOver("h")(agg);
  const DAggr& a = out.as<DAggr>();
  EXPECT_EQ(flatE2(*a.body), "prev u.^data_h.^_snd.^f");
  EXPECT_EQ(flatE2(a.conds.at(0)), "(prev u.^data_n.^_snd.^f) > (0)");
  EXPECT_EQ(a.agg, agg.as<DAggr>().agg);
  EXPECT_EQ(a.gen, agg.as<DAggr>().gen);
}

TEST(GraphAccess, OwnPhaseReadIsAnnotatedWithTheMergedRecord) {
  const DExpr out = sigmaOver("g")(access("prev", "u", {"f"}));
  // The vertex variable is retyped with the graph type built from kVt and kEt, and the table gets
  // the merged record type. Each phase field is a pair of a Bool and the value, so _snd reaches
  // the value before the original field f is applied.
  const DExpr expected = DFieldAcc{
      DPrev{DVar{"u", ty(typeGraph({kVt, kEt}), {"wd"})}, ty(solid("NData_main"), {"td"})},
      {DField{"data_n", ty(typePair({typeDTBool(), solid("N")}), {"ad"})},
       DField{"_snd", ty(solid("N"), {"ad"})}, DField{"f", ty(solid("F"))}},
      ty(solid("F"), {"ad"})};
  EXPECT_EQ(out, expected);
}

TEST(GraphAccess, InputGraphReadKeepsTheVertexAnnotation) {
  const DExpr out = sigmaOver("h")(access("val", "u", {"f"}));
  // In contrast to a read of the own phase, the vertex keeps its type W. The types of data_h and
  // _snd come from the entry for h.
  const DExpr expected =
      DFieldAcc{DPrev{DVar{"u", ty(solid("W"), {"wd"})}, ty(solid("NData_main"), {"td"})},
                {DField{"data_h", ty(typePair({typeDTBool(), solid("H")}), {"ad"})},
                 DField{"_snd", ty(solid("H"), {"ad"})}, DField{"f", ty(solid("F"))}},
                ty(solid("F"), {"ad"})};
  EXPECT_EQ(out, expected);
  // The condition rewrite also keeps the vertex type W, but reads the current table instead of the
  // previous one.
  const DExpr cond = sigmaPOf()(access("val", "u", {"f"}));
  EXPECT_EQ(cond.as<DFieldAcc>().table,
            DTableExpr(DCurr{DVar{"u", ty(solid("W"), {"wd"})}, ty(solid("NData_main"), {"td"})}));
}

TEST(GraphAccess, ZipPartBecomesATypedPairConstruction) {
  const DExpr out = sigmaZOf(kZipAB)(access("val", "u", {}));
  const DVar u{"u", ty(solid("W"), {"wd"})};
  // Expected read of one zip side. Its table and fields are annotated with a type alone, unlike
  // the plain reads above, which carry a second annotation argument.
  const auto read = [&](const std::string& x, const DTypeTerm& t) -> DExpr {
    return DFieldAcc{DPrev{u, ty(solid("NData_main"))},
                     {DField{"data_" + x, ty(typePair({typeDTBool(), t}))}, DField{"_snd", ty(t)}},
                     ty(t)};
  };
  const DTypeTerm pair = typePair({solid("A"), solid("B")});
  // The constructor is typed as a function from both component types to the pair, and the
  // application itself has the pair type.
  const DExpr expected =
      DConsAp{DConstructor{"Pair", ty(typeFunction({solid("A"), solid("B"), pair}))},
              {read("a", solid("A")), read("b", solid("B"))},
              ty(pair)};
  EXPECT_EQ(out, expected);
}

TEST(GraphAccess, LocalDefinitionBodiesAreRewritten) {
  const DSmplDef v =
      DDefVar{DVar{"x", ty(solid("F"))}, {}, access("prev", "u", {"f"}), ty(solid("F"))};
  const DSmplDef out = applySigmaD(sigmaOver("g"), v);
  EXPECT_EQ(out.as<DDefVar>().name, v.as<DDefVar>().name);
  EXPECT_EQ(flatE2(out.as<DDefVar>().body), "prev u.^data_n.^_snd.^f");
  const DSmplDef t = DDefTuple{{DVar{"x", ty(solid("F"))}, DVar{"y", ty(solid("F"))}},
                               {},
                               access("val", "u", {"f"}),
                               ty(solid("T"))};
  EXPECT_EQ(flatE2(applySigmaD(sigmaOver("h"), t).as<DDefTuple>().body), "prev u.^data_h.^_snd.^f");
  const DSmplDef fun =
      DDefFun{DFunName{"f", ty(solid("F"))}, {}, {}, var("x", solid("F")), ty(solid("F"))};
  // Local function definitions are not supported here and are reported as an internal error, not
  // passed through.
  EXPECT_THROW(applySigmaD(sigmaOver("g"), fun), InternalError);
  // Wrapping v as a local definition of another variable is enough to be refused, although v alone
  // was rewritten above.
  const DSmplDef nested =
      DDefVar{DVar{"x", ty(solid("F"))}, {v}, var("x", solid("F")), ty(solid("F"))};
  EXPECT_THROW(applySigmaD(sigmaOver("g"), nested), InternalError);
}

TEST(GraphAccess, Failures) {
  // Returns the text of a UserError, or a fixed phrase if nothing was thrown. Other exception
  // types are not caught and fail the test.
  const auto message = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const UserError& e) {
      return e.what();
    }
    return "no error";
  };
  // Knows only n, so looking up the input h, or the own phase q, fails and the message lists the
  // known entries.
  const VertexTypes only{{"n", solid("N")}};
  EXPECT_EQ(message([&] { sigma("main", "n", "h", only, kVt, kEt)(access("val", "u", {"f"})); }),
            "why? h is not found in [(\"n\",DTypeTerm \"N\" [])]");
  EXPECT_EQ(message([&] { sigmaZ(kZipAB, "main", "q", only, kVt, kEt, access("prev", "u", {})); }),
            "why? q is not found in [(\"n\",DTypeTerm \"N\" [])]");
  // A zip has only the fields _fst and _snd.
  const DGraphExpr z =
      DGZip{DGraphExpr(DGVar{DVar{"a", ""}, ""}), DGraphExpr(DGVar{DVar{"b", ""}, ""}), ""};
  const DExpr bad = DFieldAcc{DVal{DVar{"u", ""}, ""}, {DField{"k", ""}}, ""};
  EXPECT_EQ(message([&] { sigmaZ(z, "main", "n", kTypes, kVt, kEt, bad); }),
            "why DGZip (DGVar (DVar \"a\" \"\") \"\") (DGVar (DVar \"b\" \"\") \"\") \"\" "
            "to access DField \"k\" \"\"");
  // Conditions accept val accesses; a prev access there is an internal error.
  EXPECT_THROW(sigmaP("main", "n", kTypes, kVt, kEt, access("prev", "u", {"f"})), InternalError);
  EXPECT_THROW(sigmaOver("g")(DCheckTerm{intConst(1), ty(typeDTInt())}), InternalError);
}

TEST(GraphAccess, UnionsAndFlatDeps) {
  struct Case {
    std::vector<DefIndices> lists;
    DefIndices expected;
  };
  // The first list is kept whole, duplicates included, and later lists add each new index once, in
  // order of appearance. So {3,1}, {1,2}, {2,4,4} gives 3, 1, then 2, then a single 4.
  const std::vector<Case> cases{
      {{{1, 1}, {2}}, {1, 1, 2}},
      {{{1}, {2, 2}}, {1, 2}},
      {{{2, 2}}, {2, 2}},
      {{}, {}},
      {{{3, 1}, {1, 2}, {2, 4, 4}}, {3, 1, 2, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(unions(c.lists), c.expected) << show(c.lists);
  // Long lists take another way to the same union: the first list whole, then each new index.
  DefIndices up, down, expected{7, 7};
  for (int i = 0; i < 40; ++i) {
    up.push_back(i);
    down.push_back(39 - i);
    if (i != 7) expected.push_back(i);
  }
  EXPECT_EQ(unions({{7, 7}, up, down, up}), expected);

  EXPECT_EQ(flatDeps({}), (FieldDeps{{{}, {}}}));
  // Flattening drops the field names and joins the indices by the same union: 0 from a, then 2
  // from b (its 0 is already there), then 1 from g2.
  const FieldDeps g1{{{"a"}, {0}}, {{"b"}, {2, 0}}};
  const FieldDeps g2{{{}, {1}}};
  EXPECT_EQ(flatDeps({g1, g2}), (FieldDeps{{{}, {0, 2, 1}}}));
}

TEST(GraphAccess, ExtractFieldsOfARecord) {
  // Field names come back in declaration order and their types are dropped.
  const DRecordSpec r{
      DConstructor{"P", ""}, {{DField{"a", ""}, DTInt{""}}, {DField{"b", ""}, DTBool{""}}}, ""};
  EXPECT_EQ(extractFields(r), (std::pair<std::string, std::vector<std::string>>{"P", {"a", "b"}}));
}

}  // namespace
}  // namespace lumbra
