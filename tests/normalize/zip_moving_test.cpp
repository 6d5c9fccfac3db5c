/*
 * Checks moveGZipsToGMaps, which drops a graph variable defined as a zip and writes the zip in
 * place of its name when a single map or zip definition uses it. The tests build small programs
 * with the helpers below and compare the output through show with an expected program, or
 * definition by definition with the input. A mention in the program's result or inside a graph
 * function also counts as a use and can keep a zip where it is.
 */
#include "normalize/zip_moving.h"

#include <gtest/gtest.h>

#include "ast/show.h"

namespace lumbra {
namespace {

DGraphExpr var(const std::string& n) { return DGVar{DVar{n, ""}, ""}; }
DGraphExpr zip(DGraphExpr a, DGraphExpr b) { return DGZip{std::move(a), std::move(b), ""}; }
DGraphExpr gmap(DGraphExpr g) { return DGMap{DFunName{"f", ""}, std::move(g), ""}; }
DGraphExpr loop(DGraphExpr g) {
  return DPregel{DFunName{"i", ""}, DFunName{"s", ""}, DTermF{""}, std::move(g), ""};
}
DDefGraphVar defGV(const std::string& n, DGraphExpr e) {
  return DDefGraphVar{DVar{n, ""}, std::move(e), "d"};
}
// The wrapper's own annotation differs from the definition's, to see which one survives.
DGroundDef ground(const std::string& n, DGraphExpr e) {
  return DGDefGV{defGV(n, std::move(e)), "w"};
}
// What ground becomes after the pass: the wrapper carries the definition's "d" in place of "w".
DGroundDef kept(const std::string& n, DGraphExpr e) { return DGDefGV{defGV(n, std::move(e)), "d"}; }
// Not a graph variable definition, so it has to come through unchanged.
const DGroundDef kInit =
    DGDefVI{DDefVertInit{DFunName{"f", ""}, {}, DCExp{DCInt{1, ""}, ""}, ""}, ""};

DProgramSpec program(std::vector<DGroundDef> defs, const std::string& result = "r") {
  return DProgramSpec{{}, DProg{DFunName{"main", ""}, std::move(defs), var(result), ""}, ""};
}

// In the chain, z1 goes into z2 and the enlarged z2 then goes into r, so one call leaves a single
// definition. In the last case r names z twice but is one user; with both names replaced, r is
// itself a zip used just by m and moves on, which is why the program's result is m.
TEST(MoveGZipsToGMaps, MovesAZipIntoItsOnlyMapOrZipUser) {
  const struct {
    const char* name;
    DProgramSpec in;
    DProgramSpec out;
  } cases[] = {
      {"a zip used by one map",
       program({ground("z", zip(var("a"), var("b"))), kInit, ground("r", gmap(var("z")))}),
       program({kInit, kept("r", gmap(zip(var("a"), var("b"))))})},
      {"a chain of zips moves on with the zip it went into",
       program({ground("z1", zip(var("a"), var("b"))), ground("z2", zip(var("z1"), var("c"))),
                ground("r", gmap(var("z2")))}),
       program({kept("r", gmap(zip(zip(var("a"), var("b")), var("c"))))})},
      {"one user naming the zip twice has both uses replaced",
       program({ground("z", zip(var("a"), var("b"))), ground("r", zip(var("z"), var("z"))),
                ground("m", gmap(var("r")))},
               "m"),
       program({kept("m", gmap(zip(zip(var("a"), var("b")), zip(var("a"), var("b")))))}, "m")},
  };
  for (const auto& c : cases) EXPECT_EQ(show(moveGZipsToGMaps(c.in)), show(c.out)) << c.name;
}

TEST(MoveGZipsToGMaps, KeepsZipsWithoutASingleMapOrZipUser) {
  const struct {
    const char* name;
    DProgramSpec in;
  } cases[] = {
      {"never used", program({ground("z", zip(var("a"), var("b"))), ground("r", gmap(var("a")))})},
      {"used by two maps", program({ground("z", zip(var("a"), var("b"))),
                                    ground("m", gmap(var("z"))), ground("r", gmap(var("z")))})},
      {"used by a loop",
       program({ground("z", zip(var("a"), var("b"))), ground("r", loop(var("z")))})},
      {"used only by the result", program({ground("z", zip(var("a"), var("b")))}, "z")},
      // Moving it would leave the result naming a graph variable without a definition.
      {"used by one map and by the result",
       program({ground("z", zip(var("a"), var("b"))), ground("r", gmap(var("z")))}, "z")},
  };
  for (const auto& c : cases) {
    const DProgramSpec out = moveGZipsToGMaps(c.in);
    // An ASSERT, because the loop below indexes both lists with the same i. It compares the inner
    // definitions and leaves out the wrappers, whose annotation may change from "w" to "d".
    ASSERT_EQ(out.prog.defs.size(), c.in.prog.defs.size()) << c.name;
    for (size_t i = 0; i < out.prog.defs.size(); ++i)
      EXPECT_EQ(out.prog.defs[i].as<DGDefGV>().def, c.in.prog.defs[i].as<DGDefGV>().def) << c.name;
  }
}

// Inside the function, k is a zip without a user and stays, and p is a parameter, so it has no
// definition to move. Outside, top has two users, k and r. The function's wrapper is expected to
// keep "w", while top and r get "d".
TEST(MoveGZipsToGMaps, WorksInsideGraphFunctionsOnTheirOwnVariables) {
  const auto graphFun = [](std::vector<DDefGraphVar> gvs, const std::string& result) {
    return DGroundDef(DGDefGF{
        DDefGraphFun{DFunName{"gf", ""}, DVar{"p", ""}, std::move(gvs), var(result), ""}, "w"});
  };
  const DProgramSpec in = program({
      graphFun({defGV("z", zip(var("p"), var("p"))), defGV("y", gmap(var("z"))),
                defGV("k", zip(var("p"), var("top")))},
               "y"),
      ground("top", zip(var("a"), var("b"))),
      ground("r", gmap(var("top"))),
  });
  const DProgramSpec out = moveGZipsToGMaps(in);
  // Inside: z moves into y. Outside: top is also named inside the graph function, so it stays.
  const DProgramSpec expected = program({
      graphFun({defGV("y", gmap(zip(var("p"), var("p")))), defGV("k", zip(var("p"), var("top")))},
               "y"),
      kept("top", zip(var("a"), var("b"))),
      kept("r", gmap(var("top"))),
  });
  EXPECT_EQ(show(out), show(expected));
}

}  // namespace
}  // namespace lumbra
