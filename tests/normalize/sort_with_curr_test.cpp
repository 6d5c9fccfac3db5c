/*
 * Exercises sortWithCurr, which reorders the local definitions of a vertex computation so that a
 * definition comes after those it needs, whether it names them or reads, through curr, a field of
 * the value its body builds. The tests pass the record table and the path of that value, then
 * compare definition names or error text. The last test calls genRecordDepsP directly; it pairs
 * record fields with the positions of the definitions computing them, the same pairs that the
 * failed lookup prints.
 */
#include "normalize/sort_with_curr.h"

#include <gtest/gtest.h>

#include "ast/builders.h"
#include "ast/error.h"

namespace lumbra {
namespace {

// Argument order follows this list: the first argument of N fills a, the second fills b.
const RecordFieldTable kTable = {{"N", {"a", "b"}}};
// A curr read counts as a read of the value being computed when it goes through this path. With
// kFst, reads through _snd do not match.
const OwnValuePath kSnd = {"data_n", "_snd"};
const OwnValuePath kFst = {"data_n", "_fst"};

std::vector<std::string> defNames(const DDefVertComp& c) {
  std::vector<std::string> out;
  for (const DSmplDef& d : c.defs) out.push_back(d.as<DDefVar>().name.name);
  return out;
}

// Gives "no error" when the sort succeeds, so an expected failure that does not happen shows up as
// a text mismatch.
std::string userMessage(const RecordFieldTable& table, const OwnValuePath& path,
                        const DDefVertComp& c) {
  try {
    sortWithCurr(table, path, c);
  } catch (const UserError& e) {
    return e.what();
  }
  return "no error";
}

// sum [ curr u.^data_n.^_snd.^a | (e, u) <- is v ]
DExpr sumOfCurrA() {
  return expAggr("sum", expFieldAcc("curr", "u", {"data_n", "_snd", "a"}), "is", {});
}
// (prev v.^data_n.^_snd.^b) + 1
DExpr prevBPlusOne() {
  return expBin("+", expFieldAcc("prev", "v", {"data_n", "_snd", "b"}), expInt(1));
}

// The expected orders fit one rule: definitions with nothing to wait for are taken from a list
// that starts reversed. For a, b, c using a and d using b, that list is b, a; taking b frees d,
// which goes in front, then a and c follow. In the curr case the body N(t, s) computes field a
// with t, so s, which reads a, comes after t.
TEST(SortWithCurr, OrdersByNamesAndByReadsOfTheOwnValue) {
  const struct {
    const char* name;
    DDefVertComp computation;
    std::vector<std::string> order;
  } cases[] = {
      {"no local definitions", defVertComp("f", {}, expVar("x")), {}},
      {"unrelated definitions come out reversed",
       defVertComp("f", {defVar("x", {}, expInt(1)), defVar("y", {}, expInt(2))}, expVar("x")),
       {"y", "x"}},
      {"a use by name",
       defVertComp(
           "f",
           {defVar("a", {}, expInt(1)), defVar("b", {}, expBin("+", expVar("a"), expInt(1))),
            defVar("c", {}, expInt(2))},
           expVar("a")),
       {"c", "a", "b"}},
      {"a freed dependency is taken before the items already waiting",
       defVertComp("f",
                   {defVar("a", {}, expInt(1)), defVar("b", {}, expInt(2)),
                    defVar("c", {}, expVar("a")), defVar("d", {}, expVar("b"))},
                   expVar("a")),
       {"b", "d", "a", "c"}},
      {"a read of field a through curr follows the definition computing a",
       defVertComp("f", {defVar("s", {}, sumOfCurrA()), defVar("t", {}, prevBPlusOne())},
                   expConstructor("N", {expVar("t"), expVar("s")})),
       {"t", "s"}},
      {"prev, val and another phase's field create no dependency",
       defVertComp("f",
                   {defVar("p", {}, expFieldAcc("prev", "v", {"data_n", "_snd", "a"})),
                    defVar("q", {}, expFieldAcc("val", "v", {"data_n", "_snd", "a"})),
                    defVar("r", {}, expFieldAcc("curr", "v", {"data_m", "_snd", "a"})),
                    defVar("w", {}, expInt(0))},
                   expConstructor("N", {expVar("w"), expVar("w")})),
       {"w", "r", "q", "p"}},
  };
  for (const auto& c : cases) {
    const DDefVertComp sorted = sortWithCurr(kTable, kSnd, c.computation);
    EXPECT_EQ(defNames(sorted), c.order) << c.name;
    EXPECT_EQ(sorted.body, c.computation.body) << c.name;
    EXPECT_EQ(sorted.name, c.computation.name) << c.name;
  }
}

// In N(s, t) field a is computed by s, and s reads a through curr, so s waits for itself. The
// message contains the printed computation, so a change in the printer's layout breaks this test
// too.
TEST(SortWithCurr, ACycleThroughCurrShowsTheComputation) {
  const DDefVertComp c =
      defVertComp("f", {defVar("s", {}, sumOfCurrA()), defVar("t", {}, prevBPlusOne())},
                  expConstructor("N", {expVar("s"), expVar("t")}));
  EXPECT_EQ(userMessage(kTable, kSnd, c),
            "circular dependency through curr!\n"
            "f v prev curr = \n"
            "  let s = \n"
            "        sum [ curr u.^data_n.^_snd.^a | (e, u) <- is v ] ;\n"
            "      t = \n"
            "        (prev v.^data_n.^_snd.^b) + (1)\n"
            "  in N (s) (t)\n");
}

TEST(SortWithCurr, JudgeReadsOfTheValueDependOnNothingAndItsBodyIsNotExamined) {
  // A judge comparing the previous and current value; its body reads curr, which is refused
  // only when some definition reads the ended flag through curr.
  const DExpr changed = expEq(expFieldAcc("prev", "v", {"data_n", "_snd"}),
                              expFieldAcc("curr", "v", {"data_n", "_snd"}));
  const DDefVertComp judge =
      defVertComp("n_judge", {defVar("x", {}, changed), defVar("y", {}, expInt(1))},
                  expBin("&&", expVar("x"), expFieldAcc("curr", "v", {"data_n", "_snd", "a"})));
  EXPECT_EQ(defNames(sortWithCurr(kTable, kFst, judge)), (std::vector<std::string>{"y", "x"}));
  // The same definitions as a step: the read through _snd now needs the body's parts.
  EXPECT_EQ(userMessage(kTable, kSnd, judge),
            "Do not use curr in the last expression of VertexCmopute");
}

// Reading the whole value leaves an empty field path after data_n and _snd. The lookup knows a,
// computed by t at position 1, and b, computed by s at position 0, so [] is not found.
TEST(SortWithCurr, ReadOfAPartTheBodyDoesNotBuild) {
  const DDefVertComp c = defVertComp(
      "f",
      {defVar("s", {}, expFieldAcc("curr", "v", {"data_n", "_snd"})), defVar("t", {}, expInt(1))},
      expConstructor("N", {expVar("t"), expVar("s")}));
  EXPECT_EQ(userMessage(kTable, kSnd, c),
            "Something wrong! not found [] in [([\"a\"],[1]),([\"b\"],[0])]");
}

// Three shapes are refused: a curr path shorter than the two-part own path, a body built with
// Pair, which kTable does not list, and a local definition with local definitions of its own.
TEST(SortWithCurr, MalformedTreesAreInternalErrors) {
  const DDefVertComp shortCurr =
      defVertComp("f", {defVar("s", {}, expFieldAcc("curr", "v", {"data_n"}))}, expVar("s"));
  EXPECT_THROW(sortWithCurr(kTable, kSnd, shortCurr), InternalError);
  const DDefVertComp pairBody =
      defVertComp("f", {defVar("s", {}, expFieldAcc("curr", "v", {"data_n", "_snd"}))},
                  expConstructor("Pair", {expVar("s"), expVar("s")}));
  EXPECT_THROW(sortWithCurr(kTable, kSnd, pairBody), InternalError);
  const DDefVertComp nested =
      defVertComp("f", {defVar("s", {defVar("i", {}, expInt(1))}, expVar("i"))}, expVar("s"));
  EXPECT_THROW(sortWithCurr(kTable, kSnd, nested), InternalError);
}

// Positions in names are definition numbers: x is 0, z is 1, y is 2. In the conditional, a gets 0
// from both branches, listed once, then 1 from the condition; b gets nothing from the constant 0,
// then 2 from y and 1 from the condition.
TEST(GenRecordDeps, PairsEachFieldWithTheDefinitionComputingIt) {
  const std::vector<std::vector<std::string>> names = {{"x"}, {"z"}, {"y"}};
  const FieldDeps expected = {{{"a"}, {0}}, {{"b"}, {2}}};
  EXPECT_EQ(genRecordDepsP(kTable, names, expConstructor("N", {expVar("x"), expVar("y")})),
            expected);
  // A conditional result: every part also depends on the condition.
  const DExpr cond = expIf(expVar("z"), expConstructor("N", {expVar("x"), expInt(0)}),
                           expConstructor("N", {expVar("x"), expVar("y")}));
  const FieldDeps withCond = {{{"a"}, {0, 1}}, {{"b"}, {2, 1}}};
  EXPECT_EQ(genRecordDepsP(kTable, names, cond), withCond);
}

}  // namespace
}  // namespace lumbra
