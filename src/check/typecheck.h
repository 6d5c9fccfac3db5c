#pragma once
// The entry points of type inference: whole programs, single nodes, and the expressions that
// normalization generates in an environment of its own.
#include <cstdint>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "check/infer.h"
#include "check/type_state.h"
#include "check/unify.h"

namespace lumbra {

// Every node annotated with (type, previous annotation); numbering starts at t0 each call.
DProgramSpec typing(const DProgramSpec& program);

// The 25 built-ins, generalised, no open scope, no constraints, counter 0.
TypeState initEnvP();

// The equations a state still holds.
inline std::vector<Equation> getConstraintsP(const TypeState& st) { return peepConstraints(st); }

// Any checkable node from the initial state; also returns the final state.
template <class T>
std::pair<T, TypeState> typing0(const T& node) {
  TypeState st = initEnvP();
  T typed = typeCheck(st, node);
  return {std::move(typed), std::move(st)};
}

// The same, returning the equations still pending at the end.
template <class T>
std::pair<T, std::vector<Equation>> typingP(const T& node) {
  auto [typed, st] = typing0(node);
  return {std::move(typed), getConstraintsP(st)};
}

// The same, with the pending equations solved (a failure ends the run).
template <class T>
std::pair<T, Subst> typingPP(const T& node) {
  auto [typed, pending] = typingP(node);
  return {std::move(typed), unify(pending)};
}

struct TypedExpr {
  DExpr expr;
  Subst subst;
  int64_t counter;  // the fresh-variable counter after checking
};

// An expression checked in the given environment (all of it generalised) from the counter;
// annotated with (type, previous annotation). The expected type is not used.
TypedExpr typing2(const TypeBindList& env, const DExpr& expr, const DTypeTerm& expected,
                  int64_t counter);
// As typing2, every annotation made DASTData with the type and no dependencies.
TypedExpr typing2P(const TypeBindList& env, const DExpr& expr, const DTypeTerm& expected,
                   int64_t counter);

// ("g", Graph a b) in front of env.
TypeBindList buildProgEnv(const DTypeTerm& a, const DTypeTerm& b, const TypeBindList& env);
// The result type d, "v" :: Vertex a b and the tables over Vertex c b -> d, in front of env.
TypeBindList buildVertCompEnv(const DTypeTerm& a, const DTypeTerm& b, const DTypeTerm& c,
                              const DTypeTerm& d, const TypeBindList& env);

}  // namespace lumbra
