/*
 * Checks how parsed programs are converted into classified definitions, and which message a
 * misplaced construct gives. Most cases run the whole path through parseString and compare the
 * printed tree or the UserError text exactly. The last test calls parseString0 and convert0
 * separately, because that tree still shows source positions.
 */
#include "front/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/error.h"
#include "ast/show.h"
#include "front/parse.h"

namespace lumbra {
namespace {

// In ClassifiesLocalDefinitions the source is one local definition, which groundDefOf wraps in a
// program; in Messages it is a whole program.
struct Case {
  std::string source;
  std::string expected;
};

// The converted local definition of the program p g = let def in g.
std::string groundDefOf(const std::string& def) {
  const std::vector<DProgramSpec> specs = parseString("p g = let " + def + " in g");
  // at() throws if a program or definition is missing, so a bad result fails the test instead of
  // reading out of range.
  return show(specs.at(0).prog.defs.at(0));
}

// Catches UserError only; another exception type escapes and fails the test. The "no error" result
// makes a wrongly accepted source show up as a mismatch.
std::string errorOf(const std::string& source) {
  try {
    parseString(source);
  } catch (const UserError& e) {
    return e.what();
  }
  return "no error";
}

// Parameter names and body together decide the class. A sole parameter v gives a vertex
// initialiser (DGDefVI) and v prev curr a vertex computation (DGDefVC), but v w is a simple
// function. With other names the body decides: h p = p is a graph function, while f x = x + 1 is
// simple.
TEST(Convert, ClassifiesLocalDefinitions) {
  const std::vector<Case> cases = {
      {"f v = 1",
       "DGDefVI (DDefVertInit (DFun \"f\" \"\") [] (DCExp (DCInt 1 \"\") \"\") \"\") \"\""},
      {"f v w = 1",
       "DGDefSmpl (DDefFun (DFun \"f\" \"\") [DVar \"v\" \"\",DVar \"w\" \"\"] [] (DCExp (DCInt 1 "
       "\"\") \"\") \"\") \"\""},
      {"s v prev curr = let a = 1 in a",
       "DGDefVC (DDefVertComp (DFun \"s\" \"\") [DDefVar (DVar \"a\" \"\") [] (DCExp (DCInt 1 \"\") "
       "\"\") \"\"] (DVExp (DVar \"a\" \"\") \"\") \"\") \"\""},
      // A plain variable is a graph variable; anything else a simple definition.
      {"x = y", "DGDefGV (DDefGraphVar (DVar \"x\" \"\") (DGVar (DVar \"y\" \"\") \"\") \"\") \"\""},
      {"x = gmap f g",
       "DGDefGV (DDefGraphVar (DVar \"x\" \"\") (DGMap (DFun \"f\" \"\") (DGVar (DVar \"g\" \"\") "
       "\"\") \"\") \"\") \"\""},
      {"x = y + 1",
       "DGDefSmpl (DDefVar (DVar \"x\" \"\") [] (DFunAp (DBinOp \"+\" \"\") [DVExp (DVar \"y\" \"\") "
       "\"\",DCExp (DCInt 1 \"\") \"\"] \"\") \"\") \"\""},
      // With local definitions it is no graph variable.
      {"x = let z = y in z",
       "DGDefSmpl (DDefVar (DVar \"x\" \"\") [DDefVar (DVar \"z\" \"\") [] (DVExp (DVar \"y\" \"\") "
       "\"\") \"\"] (DVExp (DVar \"z\" \"\") \"\") \"\") \"\""},
      {"f x = x + 1",
       "DGDefSmpl (DDefFun (DFun \"f\" \"\") [DVar \"x\" \"\"] [] (DFunAp (DBinOp \"+\" \"\") "
       "[DVExp (DVar \"x\" \"\") \"\",DCExp (DCInt 1 \"\") \"\"] \"\") \"\") \"\""},
      {"h p = p",
       "DGDefGF (DDefGraphFun (DFun \"h\" \"\") (DVar \"p\" \"\") [] (DGVar (DVar \"p\" \"\") \"\") "
       "\"\") \"\""},
      {"h p = let a = gmap f p ; b = gzip a p in giter s t Fix b",
       "DGDefGF (DDefGraphFun (DFun \"h\" \"\") (DVar \"p\" \"\") [DDefGraphVar (DVar \"a\" \"\") "
       "(DGMap (DFun \"f\" \"\") (DGVar (DVar \"p\" \"\") \"\") \"\") \"\",DDefGraphVar (DVar \"b\" "
       "\"\") (DGZip (DGVar (DVar \"a\" \"\") \"\") (DGVar (DVar \"p\" \"\") \"\") \"\") \"\"] "
       "(DGIter (DFun \"s\" \"\") (DFun \"t\" \"\") (DTermF \"\") (DGVar (DVar \"b\" \"\") \"\") "
       "\"\") \"\") \"\""},
      // A tuple definition is simple even when its body is a variable.
      {"(a, b) = c",
       "DGDefSmpl (DDefTuple [DVar \"a\" \"\",DVar \"b\" \"\"] [] (DVExp (DVar \"c\" \"\") \"\") "
       "\"\") \"\""},
      // A bare e is the edge value; a definition named e can still be written.
      {"f v = e", "DGDefVI (DDefVertInit (DFun \"f\" \"\") [] (DFieldAccE (DEdge \"\") [] \"\") \"\") \"\""},
      {"e = 1 + 1",
       "DGDefSmpl (DDefVar (DVar \"e\" \"\") [] (DFunAp (DBinOp \"+\" \"\") [DCExp (DCInt 1 \"\") "
       "\"\",DCExp (DCInt 1 \"\") \"\"] \"\") \"\") \"\""},
  };
  // The source is appended to a failure because all cases share this one assertion.
  for (const Case& c : cases) EXPECT_EQ(groundDefOf(c.source), c.expected) << c.source;
}

// Positions are line:column, counted from 1, and point at the offending construct: in "p g = let x
// = 1 + gmap f g in g" the gmap starts at column 19. The top-level message has no blank after "at"
// while the others have one, and the exact comparison depends on that.
TEST(Convert, Messages) {
  const std::vector<Case> cases = {
      {"prog h = g", "top-level definition must be a function of the form 'prog g = ...' (at1:1)"},
      {"x = g", "top-level definition must be a function of the form 'prog g = ...' (at1:1)"},
      {"  f g h = g", "top-level definition must be a function of the form 'prog g = ...' (at1:3)"},
      {"data R = R { a :: Int }\n  (a, b) = g",
       "top-level definition must be a function of the form 'prog g = ...' (at2:3)"},
      {"s v prev curr = g",
       "top-level definition must be a function of the form 'prog g = ...' (at1:1)"},
      {"p g = let f x = let s v prev curr = 1 in s in g",
       "definition of a vertex-func. is not allowed here (at 1:21)"},
      {"p g = let t v prev curr = let\n  s v prev curr = 1 in 2 in g",
       "definition of a vertex-func. is not allowed here (at 2:3)"},
      {"p g = let x = 1 + gmap f g in g", "graph expression is not allowed here (at 1:19)"},
      // A local definition that is no graph variable makes this a simple function.
      {"p g = let h p = let a = 1 in gmap f p in g",
       "graph expression is not allowed here (at 1:30)"},
      {"p g = let s v prev curr = lumbra i s Fix g in g",
       "graph expression is not allowed here (at 1:27)"},
      {"p g = let x = (gzip a b, 1) in g", "graph expression is not allowed here (at 1:16)"},
      {"p g = let x = sum [ giter a b Fix c | u <- g ] in g",
       "graph expression is not allowed here (at 1:21)"},
      {"p g = 1", "graph expression is required here (at 1:7)"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.source), c.expected) << c.source;
}

// AlexPn holds offset, line and column, with the offset counted from 0 and the others from 1. The
// x after let is therefore at 10 1 11.
TEST(Convert, KeepsPositions) {
  const std::vector<DProgramSpec0> programs = parseString0("p g = let x = y ; f v = 1 in gmap f x");
  const DProgramSpec programSpec = convert0(programs.at(0));
  EXPECT_EQ(show(programSpec.prog.name), "DFun \"p\" (AlexPn 0 1 1)");
  // A definition takes the position of its name, offset 10, while its body takes that of y, offset
  // 14.
  EXPECT_EQ(show(programSpec.prog.defs.at(0)),
            "DGDefGV (DDefGraphVar (DVar \"x\" (AlexPn 10 1 11)) (DGVar (DVar \"y\" (AlexPn 14 1 "
            "15)) (AlexPn 14 1 15)) (AlexPn 10 1 11)) (AlexPn 10 1 11)");
  // The map node is placed at the gmap keyword, offset 29, not at its first argument, offset 34.
  EXPECT_EQ(show(programSpec.prog.result),
            "DGMap (DFun \"f\" (AlexPn 34 1 35)) (DGVar (DVar \"x\" (AlexPn 36 1 37)) (AlexPn 36 1 "
            "37)) (AlexPn 29 1 30)");
}

}  // namespace
}  // namespace lumbra
