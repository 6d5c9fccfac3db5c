/*
 * Checks the state that type inference threads through its steps: scoped name bindings, the rigid
 * type variables derived from them, pending constraints and the counter that names fresh
 * variables. Refreshable bindings are generalised, so looking one up with checkDefined renames its
 * non-rigid variables and advances the counter; other bindings come back as bound, apart from the
 * tables. Adding, popping or substituting bindings must keep the rigid variables in step. The
 * tests set the counter by hand so that the fresh names are predictable.
 */
#include "check/type_state.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/types.h"

namespace lumbra {
namespace {

DTypeTerm tv(const std::string& n) { return typeVar(n); }
const DTypeTerm kInt = typeDTInt();

// Gives a state holding the built-ins, all refreshable, with fresh names starting at the given
// counter.
TypeState builtIns(int64_t counter) {
  TypeState st;
  // The first built-in is seen first, so it goes in last.
  const auto& env = initEnv();
  for (auto b = env.rbegin(); b != env.rend(); ++b) st.bindings.pushNewest(setRefreshable(*b));
  st.counter = counter;
  return st;
}

// The name is "t" plus the counter in hex, and the counter then goes up by one: 10 gives ta and 26
// gives t1a.
TEST(TypeState, FreshVariablesCountInLowerCaseHex) {
  TypeState st;
  st.counter = 9;
  EXPECT_EQ(getNewTypeName(st), tv("t9"));
  EXPECT_EQ(getNewTypeName(st), tv("ta"));
  st.counter = 26;
  EXPECT_EQ(getNewTypeName(st), tv("t1a"));
  EXPECT_EQ(st.counter, 27);
}

TEST(TypeState, BuiltInsAreInstantiatedInNameOrder) {
  TypeState st = builtIns(5);
  // One variable used three times takes one fresh name, so the counter moves by one only.
  EXPECT_EQ(checkDefined(st, "+"), typeFunction({tv("t5"), tv("t5"), tv("t5")}));
  EXPECT_EQ(st.counter, 6);
  st.counter = 10;
  // The type of fst has two variables: 10 and 11 become ta and tb, and the counter ends at 12.
  EXPECT_EQ(checkDefined(st, "fst"), typeFunction({typeTuple({tv("ta"), tv("tb")}), tv("ta")}));
  EXPECT_EQ(st.counter, 12);
  EXPECT_EQ(checkDefined(st, "not"), typeFunction({typeDTBool(), typeDTBool()}));
  EXPECT_EQ(st.counter, 12);
}

TEST(TypeState, RigidVariablesAreNotInstantiated) {
  TypeState st;
  st.counter = 20;
  addTypeBindsRefreshable(st, {{"h", typeFunction({tv("t7"), tv("t3"), tv("t7")})}});
  // The variables of a refreshable binding do not count as rigid.
  EXPECT_TRUE(getRigidTypeVars(st).empty());
  addTypeBinds(st, {{"x", tv("t3")}, {"y", typeTuple({tv("t3"), tv("t10")})}});
  // Names are sorted as text, so t10 comes before t3, and t3 is listed once though two bindings
  // hold it.
  EXPECT_EQ(getRigidTypeVars(st), (std::vector<std::string>{"t10", "t3"}));
  // Counter 20 is hex 14, so t7 becomes t14 in both places, while t3 stays because x and y hold
  // it.
  EXPECT_EQ(checkDefined(st, "h"), typeFunction({tv("t14"), tv("t3"), tv("t14")}));
  EXPECT_EQ(st.counter, 21);
  // A monomorphic binding is returned as bound.
  EXPECT_EQ(checkDefined(st, "x"), tv("t3"));
  EXPECT_EQ(st.counter, 21);
}

TEST(TypeState, TablesRefreshOnlyTheNeighbourVertexType) {
  TypeState st;
  st.counter = 9;
  const DTypeTerm table = typeFunction({typeVertex({tv("t3"), tv("t2")}), tv("t3")});
  addTypeBinds(st, {{"v", typeVertex({tv("t1"), tv("t2")})}});
  addTypeBindsRefreshable(st, {{"prev", table}});
  // Only the first parameter of the vertex argument is renewed. The t3 in the result stays,
  // although no monomorphic binding holds it, so the two places no longer share a variable.
  EXPECT_EQ(checkDefined(st, "prev"), typeFunction({typeVertex({tv("t9"), tv("t2")}), tv("t3")}));
  EXPECT_EQ(st.counter, 10);
  addTypeBinds(st, {{"curr", kInt}});
  // A table is recognised by its name, and Int has no vertex argument to renew.
  EXPECT_THROW(checkDefined(st, "curr"), InternalError);
}

TEST(TypeState, UndefinedNameShowsTheWholeState) {
  TypeState st;
  addTypeBindsRefreshable(st, {{"f", typeFunction({tv("t1"), tv("t1")})}});
  addTypeBinds(st, {{"x", tv("t0")}});
  addConstraint(st, tv("t0"), kInt);
  st.counter = 2;
  try {
    checkDefined(st, "y");
    FAIL() << "no error for an unbound name";
  } catch (const UserError& e) {
    // The text lists the newest scope first, with True marking a refreshable binding. The [1,1]
    // matches two scopes of one binding each, and t1 is absent from the rigid list because f is
    // refreshable. The constraints and the counter follow.
    EXPECT_EQ(std::string(e.what()),
              "\nUndefined in typechecking:: no y in (([(\"x\",(DTypeVar \"t0\",False)),(\"f\","
              "(DTypeTerm \"->\" [DTypeVar \"t1\",DTypeVar \"t1\"],True))],[1,1],[\"t0\"]),"
              "[(DTypeVar \"t0\",DTypeTerm \"Int\" [])],2)");
  }
}

TEST(TypeState, LookupTypesDoesNotInstantiate) {
  TypeState st = builtIns(0);
  // The built-in's own variable a comes back unrenamed, and the counter stays at 0.
  EXPECT_EQ(lookupTypes(st, {"bot", "neg"}), (std::vector<DTypeTerm>{tv("a"), typeFunction({tv("a"), tv("a")})}));
  EXPECT_EQ(st.counter, 0);
  try {
    lookupTypes(st, {"bot", "q"});
    FAIL() << "no error for a missing name";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), "not found: q");
  }
}

TEST(TypeState, ScopesNestAndRecomputeTheRigidVariables) {
  TypeState st;
  EXPECT_EQ(addNames(st, {"u", "e"}), (std::vector<DTypeTerm>{tv("t0"), tv("t1")}));
  // The result type gets a scope of its own, so one pop removes it and leaves u and e in place.
  addResultType(st, tv("t5"));
  EXPECT_EQ(getVarTypeBinds(st).front().name, resultTypeVarName);
  EXPECT_EQ(getRigidTypeVars(st), (std::vector<std::string>{"t0", "t1", "t5"}));
  EXPECT_EQ(popVarTypeBinds(st), (TypeBindList{{resultTypeVarName, tv("t5")}}));
  EXPECT_EQ(getRigidTypeVars(st), (std::vector<std::string>{"t0", "t1"}));
  // The first pair of a scope is found first.
  EXPECT_EQ(checkDefined(st, "u"), tv("t0"));
  updateVarTypeBinds(st, Subst{{{"t0", kInt}}});
  // Binding t0 to Int leaves no variable in the type of u, so only t1 remains rigid.
  EXPECT_EQ(getRigidTypeVars(st), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(popVarTypeBinds(st), (TypeBindList{{"u", kInt}, {"e", tv("t1")}}));
  EXPECT_TRUE(getRigidTypeVars(st).empty());
  EXPECT_THROW(popVarTypeBinds(st), InternalError);
}

TEST(TypeState, SubstitutionSkipsGeneralisedBindings) {
  TypeState st;
  addTypeBindsRefreshable(st, {{"f", tv("t0")}});
  addTypeBinds(st, {{"x", tv("t0")}});
  updateVarTypeBinds(st, Subst{{{"t0", kInt}}});
  // Both bindings held t0, but only the monomorphic x is rewritten. The answers follow the order
  // of the names asked for.
  EXPECT_EQ(lookupTypes(st, {"x", "f"}), (std::vector<DTypeTerm>{kInt, tv("t0")}));
}

TEST(TypeState, ConstraintsAreKeptNewestFirst) {
  TypeState st;
  addConstraint(st, tv("t0"), kInt);
  addConstraint(st, tv("t1"), kInt);
  EXPECT_EQ(peepConstraints(st).front().first, tv("t1"));
  // Unlike peepConstraints, getConstraints also empties the list, so a second read would find
  // nothing.
  EXPECT_EQ(getConstraints(st), (std::vector<Equation>{{tv("t1"), kInt}, {tv("t0"), kInt}}));
  EXPECT_TRUE(peepConstraints(st).empty());
}

TEST(TypeState, Helpers) {
  const DTypeTerm t = typeFunction({tv("t2"), typeTuple({tv("t10"), tv("t2")})});
  // Repeats are kept, in order from left to right.
  EXPECT_EQ(collectTypeVars(t), (std::vector<std::string>{"t2", "t10", "t2"}));
  // The first list holds the names to drop from the second, and both are given in sorted order.
  EXPECT_EQ(removeSorted({"b", "d"}, {"a", "b", "c", "d", "e"}), (std::vector<std::string>{"a", "c", "e"}));
  EXPECT_EQ(replaceVars({{"t2", kInt}}, t), typeFunction({kInt, typeTuple({tv("t10"), kInt})}));
  EXPECT_TRUE(isTable("prev"));
  EXPECT_FALSE(isTable("val"));
}

}  // namespace
}  // namespace lumbra
