#pragma once
// Small constructors for the expressions and definitions that normalization generates.
// Every node they make carries the empty annotation (emptyAnn()), except where the caller
// passes annotations.
#include <string>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

DExpr expIf(DExpr cond, DExpr thenE, DExpr elseE);
DExpr expBin(const std::string& op, DExpr a, DExpr b);
DExpr expEq(DExpr a, DExpr b);   // ^==
DExpr expAnd(DExpr a, DExpr b);  // ^&&
DExpr expGt(DExpr a, DExpr b);   // ^>
DExpr expFun(const std::string& name, std::vector<DExpr> args);
DExpr expConstructor(const std::string& name, std::vector<DExpr> args);
DExpr expConstructorP(const std::string& name, std::vector<DExpr> args, Ann consAnn, Ann apAnn);
DExpr expFieldAcc(const std::string& table, const std::string& vertex,
                  const std::vector<std::string>& fields);
DExpr expInt(int64_t n);
DExpr expBool(bool b);
DExpr expVar(const std::string& name);
DExpr expAggr(const std::string& agg, DExpr body, const std::string& gen, std::vector<DExpr> conds);
DSmplDef defVar(const std::string& name, std::vector<DSmplDef> defs, DExpr body);
DSmplDef defFun(const std::string& name, const std::vector<std::string>& params,
                std::vector<DSmplDef> defs, DExpr body);
DDefVertComp defVertComp(const std::string& name, std::vector<DSmplDef> defs, DExpr body);

}  // namespace lumbra
