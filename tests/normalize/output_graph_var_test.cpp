/*
 * Checks that makeOutputGraphVar leaves a program whose result is a variable unchanged, and
 * otherwise binds the result to a new graph variable. The counter goes in and comes back, advanced
 * if a name was drawn.
 */
#include "normalize/output_graph_var.h"

#include <gtest/gtest.h>

#include "ast/show.h"

namespace lumbra {
namespace {

DProgramSpec programWithResult(DGraphExpr result) {
  return DProgramSpec{{}, DProg{DFunName{"p", ""}, {}, std::move(result), ""}, ""};
}

TEST(MakeOutputGraphVar, VariableResultIsKept) {
  const DProgramSpec p = programWithResult(DGVar{DVar{"g", "a"}, "a"});
  const auto [out, counter] = makeOutputGraphVar(p, 0x4a3);
  EXPECT_EQ(out, p);
  EXPECT_EQ(counter, 0x4a3);
}

TEST(MakeOutputGraphVar, OtherResultIsBoundToANewLastVariable) {
  // A distinct annotation shows that the new definition, its variable and the new result take
  // theirs from the old result. The name is built from the counter in hex: 0x4a3 gives g_v_X4a3.
  const Ann a = "r";
  const DGraphExpr map = DGMap{DFunName{"f", ""}, DGraphExpr(DGVar{DVar{"g", ""}, ""}), a};
  DProgramSpec p = programWithResult(map);
  p.prog.defs.push_back(DGDefGV{DDefGraphVar{DVar{"x", ""}, DGVar{DVar{"g", ""}, ""}, ""}, ""});
  const auto [out, counter] = makeOutputGraphVar(p, 0x4a3);
  EXPECT_EQ(counter, 0x4a4);
  ASSERT_EQ(out.prog.defs.size(), 2u);
  EXPECT_EQ(out.prog.defs[0], p.prog.defs[0]);
  EXPECT_EQ(show(out.prog.defs[1]),
            "DGDefGV (DDefGraphVar (DVar \"g_v_X4a3\" \"r\") (DGMap (DFun \"f\" \"\") "
            "(DGVar (DVar \"g\" \"\") \"\") \"r\") \"r\") \"r\"");
  EXPECT_EQ(out.prog.result, DGraphExpr(DGVar{DVar{"g_v_X4a3", a}, a}));
}

}  // namespace
}  // namespace lumbra
