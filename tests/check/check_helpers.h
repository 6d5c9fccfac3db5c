#pragma once
// Small tree and type builders shared by the type-checker tests; every node carries "".
#include <string>
#include <vector>

#include "user_error.h"
#include "ast/access.h"
#include "ast/error.h"
#include "ast/tree.h"
#include "ast/types.h"
#include "check/infer.h"

namespace lumbra::testing {

inline DTypeTerm tv(const std::string& n) { return typeVar(n); }
inline DExpr var(const std::string& n) { return DVExp{DVar{n, ""}, ""}; }
inline DExpr num(int64_t n) { return DCExp{DCInt{n, ""}, ""}; }
inline DExpr boolean(bool b) { return DCExp{DCBool{b, ""}, ""}; }
inline DExpr call(const std::string& f, std::vector<DExpr> args) {
  return DFunAp{DFunName{f, ""}, std::move(args), ""};
}
inline DExpr binop(const std::string& op, DExpr a, DExpr b) {
  return DFunAp{DBinOp{op, ""}, {std::move(a), std::move(b)}, ""};
}
inline DGraphExpr gvar(const std::string& n) { return DGVar{DVar{n, ""}, ""}; }
inline DFun fun(const std::string& n) { return DFunName{n, ""}; }

// The one-line text of the type a checked node carries.
inline std::string typeText(const Ann& a) { return prettyShow(getTypeP(a)); }

// "a == b" for every pending equation, newest first.
inline std::vector<std::string> equationTexts(const std::vector<Equation>& eqs) {
  std::vector<std::string> out;
  for (const auto& [a, b] : eqs) out.push_back(prettyShow(a) + " == " + prettyShow(b));
  return out;
}

}  // namespace lumbra::testing
