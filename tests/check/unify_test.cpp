#include "check/unify.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/types.h"

namespace lumbra {
namespace {

DTypeTerm tv(const std::string& n) { return typeVar(n); }
const DTypeTerm kInt = typeDTInt();
const DTypeTerm kBool = typeDTBool();

Subst substOf(std::vector<std::pair<std::string, DTypeTerm>> pairs) { return Subst{std::move(pairs)}; }

TEST(Unify, IdentityCases) {
  EXPECT_EQ(unify({}), Subst{});
  EXPECT_EQ(unify_one(tv("t4"), tv("t4")).subst, Subst{});
  EXPECT_TRUE(unify_one(tv("t4"), tv("t4")).ok());
  EXPECT_EQ(unify_one(kInt, kInt).subst, Subst{});
}

TEST(Unify, TwoVariablesBindTheGreaterNameInTextOrder) {
  const struct {
    const char *a, *b, *bound, *to;
  } cases[] = {
      {"t2", "t1f", "t2", "t1f"},
      {"t1f", "t2", "t2", "t1f"},
      {"t9", "t10", "t9", "t10"},
      {"t10", "t9", "t9", "t10"},
  };
  for (const auto& c : cases) {
    const UnifyResult r = unify_one(tv(c.a), tv(c.b));
    EXPECT_EQ(r.subst, substOf({{c.bound, tv(c.to)}})) << c.a << " " << c.b;
  }
}

TEST(Unify, VariableAgainstTermAndTheOccursCheck) {
  const DTypeTerm fn = typeFunction({tv("t3"), kInt});
  EXPECT_EQ(unify_one(tv("t1"), fn).subst, substOf({{"t1", fn}}));
  EXPECT_EQ(unify_one(fn, tv("t1")).subst, substOf({{"t1", fn}}));
  const std::string circular =
      "not unifiable: circularity; DTypeVar \"t3\" in DTypeTerm \"->\" [DTypeVar \"t3\",DTypeTerm "
      "\"Int\" []]";
  EXPECT_EQ(unify_one(tv("t3"), fn).failure, circular);
  EXPECT_EQ(unify_one(fn, tv("t3")).failure, circular);
  EXPECT_TRUE(occurs("t3", typeGraph({kInt, typeTuple({tv("t3")})})));
  EXPECT_FALSE(occurs("t3", typeGraph({kInt, tv("t30")})));
}

TEST(Unify, HeadSymbolAndArityConflicts) {
  EXPECT_EQ(unify_one(kInt, kBool).failure,
            "not unifiable: head symbol conflict; DTypeTerm \"Int\" [] != DTypeTerm \"Bool\" []");
  const DTypeTerm pair2 = typeTuple({kInt, kInt});
  const DTypeTerm pair3 = typeTuple({kInt, kInt, kInt});
  EXPECT_EQ(unify_one(pair2, pair3).failure,
            "not unifiable: head symbol conflict; DTypeTerm \"(,)\" [DTypeTerm \"Int\" [],DTypeTerm "
            "\"Int\" []] != DTypeTerm \"(,)\" [DTypeTerm \"Int\" [],DTypeTerm \"Int\" [],DTypeTerm "
            "\"Int\" []]");
  // A conflict inside parameters names the parameters, not the whole terms.
  EXPECT_EQ(unify_one(typeFunction({kInt, tv("t0")}), typeFunction({kBool, kInt})).failure,
            "not unifiable: head symbol conflict; DTypeTerm \"Int\" [] != DTypeTerm \"Bool\" []");
}

TEST(Unify, LaterEquationsAndLaterParametersAreSolvedFirst) {
  const UnifyResult r = unifyP({{tv("t1"), kInt}, {tv("t1"), tv("t2")}});
  EXPECT_EQ(r.subst, substOf({{"t1", kInt}, {"t2", tv("t1")}}));
  EXPECT_EQ(apply(r.subst, tv("t2")), kInt);
  // t0 -> t1 against Int -> t0: the result parameters first.
  EXPECT_EQ(unify_one(typeFunction({tv("t0"), tv("t1")}), typeFunction({kInt, tv("t0")})).subst,
            substOf({{"t0", kInt}, {"t1", tv("t0")}}));
}

// An equation sees the variables bound so far through their terms, and through the terms of
// variables those terms name that were bound after them.
TEST(Unify, EquationsSeeTheSolutionSoFar) {
  const DTypeTerm kIntFn = typeFunction({kInt, kInt});
  EXPECT_EQ(unifyP({{tv("t3"), tv("t4")}, {tv("t4"), typeFunction({tv("t5"), tv("t5")})}, {tv("t5"), kInt}})
                .subst,
            substOf({{"t3", kIntFn}, {"t4", kIntFn}, {"t5", kInt}}));
  EXPECT_EQ(unifyP({{tv("t0"), typeFunction({kInt, tv("t2")})},
                    {tv("t1"), kInt},
                    {tv("t0"), typeFunction({tv("t1"), tv("t1")})}})
                .subst,
            substOf({{"t2", kInt}, {"t1", kInt}, {"t0", typeFunction({tv("t1"), tv("t1")})}}));

  const UnifyResult circular = unifyP({{tv("t0"), typeFunction({tv("t1"), kInt})}, {tv("t1"), tv("t0")}});
  EXPECT_EQ(circular.failure,
            "not unifiable: circularity; DTypeVar \"t0\" in DTypeTerm \"->\" [DTypeVar \"t0\",DTypeTerm "
            "\"Int\" []]");
  EXPECT_EQ(circular.subst, Subst{});
  EXPECT_EQ(unifyP({{typeFunction({tv("t5"), kBool}), typeTuple({kInt})}, {tv("t5"), kInt}}).failure,
            "not unifiable: head symbol conflict; DTypeTerm \"->\" [DTypeTerm \"Int\" [],DTypeTerm "
            "\"Bool\" []] != DTypeTerm \"(,)\" [DTypeTerm \"Int\" []]");
}

TEST(Unify, ApplyStartsWithTheLastPair) {
  EXPECT_EQ(apply(substOf({{"a", tv("b")}, {"b", kInt}}), tv("a")), tv("b"));
  EXPECT_EQ(apply(substOf({{"b", kInt}, {"a", tv("b")}}), tv("a")), kInt);
  EXPECT_EQ(apply(Subst{}, tv("a")), tv("a"));
  EXPECT_EQ(subst({"a", kInt}, typeFunction({tv("a"), tv("b"), tv("a")})),
            typeFunction({kInt, tv("b"), kInt}));
}

// Long substitutions are applied through an index by variable; the result must be the one
// that applying pair by pair, the last first, gives.
TEST(Unify, LongSubstitutionsApplyAsPairByPair) {
  std::vector<std::pair<std::string, DTypeTerm>> pairs{
      {"a", kInt}, {"b", typeFunction({tv("a"), tv("a")})}, {"a", kBool}, {"c1", tv("b")}};
  for (int k = 2; k <= 10; ++k) pairs.emplace_back("c" + std::to_string(k), tv("c" + std::to_string(k - 1)));
  const Subst s = substOf(pairs);
  // c10 falls through the chain to b; the later a (Bool) is applied before b brings in a's
  // that only the first pair (Int) can still replace.
  const DTypeTerm expected = typeTuple({kBool, typeFunction({kInt, kInt}), tv("d")});
  EXPECT_EQ(apply(s, typeTuple({tv("a"), tv("c10"), tv("d")})), expected);
  EXPECT_EQ(SubstApplier(s)(typeTuple({tv("a"), tv("c10"), tv("d")})), expected);

  // Each equation's solution goes in front of the ones solved before it.
  std::vector<Equation> chain;
  for (int k = 0; k < 10; ++k)
    chain.emplace_back(tv("t" + std::to_string(k)), tv("t" + std::to_string(k + 1)));
  chain.emplace_back(tv("t10"), kInt);
  std::vector<std::pair<std::string, DTypeTerm>> solved;
  for (int k = 0; k <= 10; ++k) solved.emplace_back("t" + std::to_string(k), kInt);
  EXPECT_EQ(unifyP(chain).subst, substOf(solved));
}

// The failure shows the partly solved terms; the list shows the equations as given.
TEST(Unify, FailureListsTheGivenEquations) {
  const std::vector<Equation> eqs{{tv("t0"), kInt}, {tv("t0"), typeFunction({kBool, kBool})}};
  const std::string expected =
      "not unifiable: head symbol conflict; DTypeTerm \"->\" [DTypeTerm \"Bool\" [],DTypeTerm "
      "\"Bool\" []] != DTypeTerm \"Int\" []\nConstraints: \nt0 == Int\nt0 == (Bool -> Bool)\n";
  EXPECT_EQ(unifyPP(eqs).failure, expected);
  EXPECT_EQ(unifyP(eqs).failure,
            "not unifiable: head symbol conflict; DTypeTerm \"->\" [DTypeTerm \"Bool\" [],DTypeTerm "
            "\"Bool\" []] != DTypeTerm \"Int\" []");
  try {
    unify(eqs);
    FAIL() << "unify accepted a conflict";
  } catch (const UserError& e) {
    EXPECT_EQ(e.what(), expected);
  }
}

}  // namespace
}  // namespace lumbra
