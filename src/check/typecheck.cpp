#include "check/typecheck.h"

#include "ast/access.h"
#include "ast/error.h"
#include "check/solve.h"

namespace lumbra {

namespace {

// A state with the bindings of env, all generalised, the first of them seen first. Each is
// added as the newest, from the last one on, so that none moves the ones already there.
TypeState stateWith(const TypeBindList& env) {
  TypeState st;
  for (auto b = env.rbegin(); b != env.rend(); ++b) st.bindings.pushNewest(setRefreshable(*b));
  return st;
}

}  // namespace

DProgramSpec typing(const DProgramSpec& program) { return typing0(program).first; }

TypedExpr typing2(const TypeBindList& env, const DExpr& expr, const DTypeTerm& /*expected*/,
                  int64_t counter) {
  TypeState st = stateWith(env);
  st.counter = counter;
  Solved<DExpr> solved = doTypingP(st, {}, typeCheck(st, expr), expr);
  return TypedExpr{std::move(solved.node), std::move(solved.subst), st.counter};
}

TypedExpr typing2P(const TypeBindList& env, const DExpr& expr, const DTypeTerm& expected,
                   int64_t counter) {
  TypedExpr typed = typing2(env, expr, expected, counter);
  typed.expr = mapData([](const Ann& a) -> Ann { return DASTData{getTypeP(a), {}}; }, typed.expr);
  return typed;
}

TypeState initEnvP() { return stateWith(initEnv()); }

TypeBindList buildProgEnv(const DTypeTerm& a, const DTypeTerm& b, const TypeBindList& env) {
  TypeBindList out{{"g", typeGraph({a, b})}};
  out.insert(out.end(), env.begin(), env.end());
  return out;
}

TypeBindList buildVertCompEnv(const DTypeTerm& a, const DTypeTerm& b, const DTypeTerm& c,
                              const DTypeTerm& d, const TypeBindList& env) {
  const DTypeTerm table = typeFunction({typeVertex({c, b}), d});
  TypeBindList out{{resultTypeVarName, d}, {"v", typeVertex({a, b})}, {"prev", table}, {"curr", table}};
  out.insert(out.end(), env.begin(), env.end());
  return out;
}

}  // namespace lumbra
