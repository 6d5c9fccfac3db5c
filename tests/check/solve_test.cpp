#include "check/solve.h"

#include <gtest/gtest.h>

#include "check/typecheck.h"
#include "check_helpers.h"
#include "front/parse.h"

namespace lumbra {
namespace {

using namespace lumbra::testing;

// Records, tuples, local and graph functions, aggregations with conditions, edge fields,
// every graph expression: a tree with every kind of child that carries annotations.
const char* kProgram =
    "data D = D { x :: Int, w :: Double } deriving (Eq, Show)\n"
    "p g = let (lo, hi) = (1, 100) ;\n"
    "          init v = let sq y = y * 2 in D (sq (vid v)) 1.0 ;\n"
    "          step v prev curr = D (if vid v < hi then minimum [ prev u .^ x + lo | (e, u) <- is v,"
    " prev u .^ x > 0 ] else prev v .^ x) (sum [ e .^ w | (e, u) <- rs v ]) ;\n"
    "          twice h = let b = gmap init h in b ;\n"
    "          a = lumbra init step (Iter 3) g ;\n"
    "          c = giter init twice Fix a\n"
    "      in gzip a c\n";

DProgramSpec checkedProgram() { return typing(parseString(kProgram).at(0)); }

// The variable-named types of the tree, first occurrence first.
void collectVars(const DTypeTerm& t, std::vector<std::string>& out) {
  if (const auto* v = t.tryAs<DTypeVar>()) {
    if (std::find(out.begin(), out.end(), v->name) == out.end()) out.push_back(v->name);
    return;
  }
  for (const DTypeTerm& p : t.as<DTypeCon>().params) collectVars(p, out);
}

std::vector<std::string> varsOf(const DProgramSpec& p) {
  std::vector<std::string> out;
  mapData([&](const Ann& a) { collectVars(getTypeP(a), out); return a; }, p);
  return out;
}

// Applied in place of each annotation, the substitution must give the same tree as applied
// to every annotation one by one, whichever variables it binds.
TEST(Solve, ApplyingToATreeAgreesWithApplyingToEachAnnotation) {
  const DProgramSpec typed = checkedProgram();
  const std::vector<std::string> vars = varsOf(typed);
  ASSERT_GE(vars.size(), 3u);
  const std::vector<Subst> substs{
      Subst{},
      Subst{{{vars.front(), typeDTInt()}}},
      Subst{{{vars.back(), typeTuple({tv(vars.front()), typeDTBool()})}}},
      Subst{{{vars[1], tv("fresh")}, {vars.front(), tv(vars[1])}, {vars.back(), typeDTString()}}},
      Subst{{{"unused", typeDTInt()}}},
  };
  for (const Subst& s : substs) {
    const SubstApplier applier(s);
    const DProgramSpec oneByOne = mapData([&](const Ann& a) { return applyToTypedAnn(s, a); }, typed);
    EXPECT_EQ(applyToTyped(applier, typed), oneByOne) << show(s.pairs);
  }
}

// Children the substitution does not touch are the very children of the given tree.
TEST(Solve, UntouchedChildrenAreShared) {
  const DProgramSpec typed = checkedProgram();
  const Subst none{{{"unused", typeDTInt()}}};
  const DProgramSpec same = applyToTyped(SubstApplier(none), typed);
  EXPECT_EQ(&*same.prog.result.as<DGZip>().first, &*typed.prog.result.as<DGZip>().first);
  EXPECT_EQ(&same.prog.defs[0], &typed.prog.defs[0]);

  // The record declaration has no type variable; the definitions have.
  const Subst some{{{varsOf(typed).front(), typeDTInt()}}};
  const DProgramSpec changed = applyToTyped(SubstApplier(some), typed);
  EXPECT_NE(changed.prog, typed.prog);
  EXPECT_EQ(&changed.records[0], &typed.records[0]);
}

TEST(Solve, ChangedIsEmptyExactlyWhereNothingChanges) {
  const Subst s{{{"b", typeFunction({tv("a"), tv("a")})}, {"a", typeDTInt()}}};
  const SubstApplier applier(s);
  const std::vector<DTypeTerm> untouched{tv("c"), typeDTInt(), typeTuple({tv("c"), typeDTBool()})};
  for (const DTypeTerm& t : untouched) EXPECT_FALSE(applier.changed(t).has_value()) << show(t);
  const std::vector<DTypeTerm> touched{tv("a"), tv("b"), typeTuple({tv("c"), tv("b")}),
                                       typeTuple({tv("a"), tv("c")})};
  for (const DTypeTerm& t : touched) {
    ASSERT_TRUE(applier.changed(t).has_value()) << show(t);
    EXPECT_EQ(*applier.changed(t), apply(s, t));
  }
  // The pair applied first (the last) does not see the pairs before it in the list.
  EXPECT_EQ(*applier.changed(tv("b")), typeFunction({tv("a"), tv("a")}));
}

}  // namespace
}  // namespace lumbra
