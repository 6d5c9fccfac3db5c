/*
 * Pins down the grammar of the front end by comparing printed trees and error messages with exact
 * text. Source goes through one of two calls: parseString0 yields first-stage trees, which carry
 * positions, and parseString yields converted specs, whose annotations print as empty strings. The
 * larger tests are tables of Case run by a loop at the end, where bodyOf and body0Of wrap a bare
 * expression into a program and errorOf reduces a failed parse to its message. As whole strings
 * are compared, a change to what show prints breaks these tests just as a change to the grammar
 * does.
 */
#include "front/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/error.h"
#include "ast/show.h"
#include "front/parse.h"

namespace lumbra {
namespace {

// One row of a table test. The source is a whole program or a bare expression, depending on the
// helper the test passes it to; expected is the full printed tree or error message.
struct Case {
  std::string source;
  std::string expected;
};

// The message of the error that parsing (and converting) the source ends with.
std::string errorOf(const std::string& source) {
  try {
    parseString(source);
  } catch (const UserError& e) {
    return e.what();
  }
  // Takes the place of a message when the source is accepted, so a wrongly accepted input fails
  // the comparison with readable text. Exceptions other than UserError pass through and fail the
  // test.
  return "no error";
}

// The body of a two-parameter function, which is always a simple definition, so any
// value expression can stand there.
std::string bodyOf(const std::string& expr) {
  // Here t is the function and q and r are its parameters, so expr becomes the whole body of the
  // only definition. The at calls throw if the program or the definition is absent.
  const std::vector<DProgramSpec> specs = parseString("p g = let t q r = " + expr + " in g");
  return show(specs.at(0).prog.defs.at(0).as<DGDefSmpl>().def.as<DDefFun>().body);
}

// The first-stage body of the main definition p g = expr, with its positions.
std::string body0Of(const std::string& expr) {
  // The prefix is six characters long, so expr starts at offset 6 and column 7, and the positions
  // expected from this helper count from there.
  const std::vector<DProgramSpec0> specs = parseString0("p g = " + expr);
  return show(specs.at(0).def.as<DDefFun0>().body);
}

TEST(Parser, CompleteProgram) {
  const std::string source =
      "data R = R { d :: Int } p g = let i v = R 0 ; s v prev curr = R (minimum [ prev u .^ d + "
      "e .^ w | (e, u) <- is v ]) in lumbra i s Fix g";
  const std::vector<DProgramSpec0> programs = parseString0(source);
  ASSERT_EQ(programs.size(), 1u);
  ASSERT_EQ(programs[0].records.size(), 1u);
  EXPECT_EQ(programs[0].records[0].name.name, "R");
  const auto& main = programs[0].def.as<DDefFun0>();
  EXPECT_EQ(main.name.name, "p");
  ASSERT_EQ(main.defs.size(), 2u);
  // The first stage holds i as an ordinary function, while s is already a vertex computation.
  // Conversion turns i into a DDefVertInit, as the printed result below shows.
  EXPECT_EQ(main.defs[0].as<DDefFun0>().name.name, "i");
  EXPECT_EQ(main.defs[1].as<DDefVertComp0>().name.name, "s");
  EXPECT_TRUE(main.body.is<DPregel0>());

  // In the converted tree (e, u) <- is v has become DGenI, and e .^ w is an access on the edge, a
  // different node from the one for prev u .^ d. Inside DPregel, i and s are now function names,
  // though the first stage holds them as variables.
  EXPECT_EQ(
      show(parseString(source)),
      "[DProgramSpec [DRecordSpec (DConstructor \"R\" \"\") [(DField \"d\" \"\",DTInt \"\")] \"\"] "
      "(DProg (DFun \"p\" \"\") "
      "[DGDefVI (DDefVertInit (DFun \"i\" \"\") [] (DConsAp (DConstructor \"R\" \"\") "
      "[DCExp (DCInt 0 \"\") \"\"] \"\") \"\") \"\","
      "DGDefVC (DDefVertComp (DFun \"s\" \"\") [] (DConsAp (DConstructor \"R\" \"\") "
      "[DAggr (DAggMin \"\") (DFunAp (DBinOp \"+\" \"\") [DFieldAcc (DPrev (DVar \"u\" \"\") \"\") "
      "[DField \"d\" \"\"] \"\",DFieldAccE (DEdge \"\") [DField \"w\" \"\"] \"\"] \"\") "
      "(DGenI \"\") [] \"\"] \"\") \"\") \"\"] "
      "(DPregel (DFun \"i\" \"\") (DFun \"s\" \"\") (DTermF \"\") (DGVar (DVar \"g\" \"\") \"\") \"\") "
      "\"\") \"\"]");
}

TEST(Parser, AcceptedPrograms) {
  // The right side decides the kind of a definition: giter and gmap make x and y graph variables,
  // while k stays a simple definition that keeps m and n as its local ones. Brackets around a
  // single item vanish, as in (Double) and ((Iter a + 1)), whereas (Int, Bool) is a tuple type.
  // Type names such as R and B that no record here declares are still accepted, as DTRecord
  // without arguments.
  const std::vector<Case> cases = {
      // Two programs: the one written last comes first.
      {"f g = g ; h g = g",
       "[DProgramSpec [] (DProg (DFun \"h\" \"\") [] (DGVar (DVar \"g\" \"\") \"\") \"\") \"\","
       "DProgramSpec [] (DProg (DFun \"f\" \"\") [] (DGVar (DVar \"g\" \"\") \"\") \"\") \"\"]"},
      // The type name and the deriving clause leave no trace.
      {"data T = C { a :: Int, b :: Pair Int (Int, Bool) } deriving (Eq, Show) f g = g",
       "[DProgramSpec [DRecordSpec (DConstructor \"C\" \"\") [(DField \"a\" \"\",DTInt \"\"),"
       "(DField \"b\" \"\",DTRecord (DConstructor \"Pair\" \"\") [DTInt \"\",DTTuple [DTInt \"\","
       "DTBool \"\"] \"\"] \"\")] \"\"] (DProg (DFun \"f\" \"\") [] (DGVar (DVar \"g\" \"\") \"\") "
       "\"\") \"\"]"},
      {"data Q = Q { s :: String, x :: (Double), r :: R, p :: Pair (Pair Int Int) B } deriving Show\n"
       "f g = g",
       "[DProgramSpec [DRecordSpec (DConstructor \"Q\" \"\") [(DField \"s\" \"\",DTString \"\"),"
       "(DField \"x\" \"\",DTDouble \"\"),(DField \"r\" \"\",DTRecord (DConstructor \"R\" \"\") [] "
       "\"\"),(DField \"p\" \"\",DTRecord (DConstructor \"Pair\" \"\") [DTRecord (DConstructor "
       "\"Pair\" \"\") [DTInt \"\",DTInt \"\"] \"\",DTRecord (DConstructor \"B\" \"\") [] \"\"] "
       "\"\")] \"\"] (DProg (DFun \"f\" \"\") [] (DGVar (DVar \"g\" \"\") \"\") \"\") \"\"]"},
      // Comments, a tuple definition, nested lets, a step count and the other combinators.
      {"{- a {- nested -} comment -}\n"
       "p g = let (a, b) = (1, 2) ;\n"
       "          k = let m = 3 ; n = 4 in m ;\n"
       "          x = giter i s ((Iter a + 1)) g ;\n"
       "          y = gmap f x\n"
       "      in gzip x y",
       "[DProgramSpec [] (DProg (DFun \"p\" \"\") "
       "[DGDefSmpl (DDefTuple [DVar \"a\" \"\",DVar \"b\" \"\"] [] (DTuple [DCExp (DCInt 1 \"\") "
       "\"\",DCExp (DCInt 2 \"\") \"\"] \"\") \"\") \"\","
       "DGDefSmpl (DDefVar (DVar \"k\" \"\") [DDefVar (DVar \"m\" \"\") [] (DCExp (DCInt 3 \"\") "
       "\"\") \"\",DDefVar (DVar \"n\" \"\") [] (DCExp (DCInt 4 \"\") \"\") \"\"] (DVExp (DVar "
       "\"m\" \"\") \"\") \"\") \"\","
       "DGDefGV (DDefGraphVar (DVar \"x\" \"\") (DGIter (DFun \"i\" \"\") (DFun \"s\" \"\") "
       "(DTermI (DFunAp (DBinOp \"+\" \"\") [DVExp (DVar \"a\" \"\") \"\",DCExp (DCInt 1 \"\") "
       "\"\"] \"\") \"\") (DGVar (DVar \"g\" \"\") \"\") \"\") \"\") \"\","
       "DGDefGV (DDefGraphVar (DVar \"y\" \"\") (DGMap (DFun \"f\" \"\") (DGVar (DVar \"x\" \"\") "
       "\"\") \"\") \"\") \"\"] "
       "(DGZip (DGVar (DVar \"x\" \"\") \"\") (DGVar (DVar \"y\" \"\") \"\") \"\") \"\") \"\"]"},
  };
  // EXPECT does not leave the test, so the loop goes on after a failed row, and the streamed
  // source tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(show(parseString(c.source)), c.expected) << c.source;
}

TEST(Parser, WhileIsUntilOfTheNegation) {
  const std::string agg = "and [ val u .^ a | u <- g ]";
  EXPECT_EQ(show(parseString("p g = lumbra i s (While (\\g -> " + agg + ")) g")),
            show(parseString("p g = lumbra i s (Until (\\g -> not (" + agg + "))) g")));
  // The comparison above would also pass if both forms were wrong in the same way, so one tree is
  // spelled out in full.
  EXPECT_EQ(
      show(parseString("p g = lumbra i s (While (\\g -> x)) g").at(0).prog.result),
      "DPregel (DFun \"i\" \"\") (DFun \"s\" \"\") (DTermU (DFunAp (DFun \"not\" \"\") [DVExp (DVar "
      "\"x\" \"\") \"\"] \"\") \"\") (DGVar (DVar \"g\" \"\") \"\") \"\"");
}

// The rows fix the binding order: || is loosest, then &&, comparisons, + and -, and last * and /.
// So a || b && c is a || (b && c), and a `h` b + c is (a `h` b) + c. Equal operators group to the
// left, which makes a - b - c mean (a - b) - c. The source operator /= is printed as !=.
TEST(Parser, Expressions) {
  // In -(-3) the brackets leave no node, so the inner literal -3 is folded a second time and gives
  // 3. After an operand a minus is subtraction: f -1 takes 1 from f, and passing a negative
  // argument needs f (-1). The form a - -b is accepted, while RejectedInputs refuses - -3 and a *
  // -b.
  const std::vector<Case> cases = {
      // Unary minus: folded into numeric literals, neg otherwise.
      {"-3", "DCExp (DCInt (-3) \"\") \"\""},
      {"-(3)", "DCExp (DCInt (-3) \"\") \"\""},
      {"-(-3)", "DCExp (DCInt 3 \"\") \"\""},
      {"- (2.5)", "DCExp (DCDouble (-2.5) \"\") \"\""},
      {"-x", "DFunAp (DFun \"neg\" \"\") [DVExp (DVar \"x\" \"\") \"\"] \"\""},
      {"a - -b",
       "DFunAp (DBinOp \"-\" \"\") [DVExp (DVar \"a\" \"\") \"\",DFunAp (DFun \"neg\" \"\") "
       "[DVExp (DVar \"b\" \"\") \"\"] \"\"] \"\""},
      {"-a * b",
       "DFunAp (DBinOp \"*\" \"\") [DFunAp (DFun \"neg\" \"\") [DVExp (DVar \"a\" \"\") \"\"] \"\","
       "DVExp (DVar \"b\" \"\") \"\"] \"\""},
      {"f -1",
       "DFunAp (DBinOp \"-\" \"\") [DVExp (DVar \"f\" \"\") \"\",DCExp (DCInt 1 \"\") \"\"] \"\""},
      {"f (-1)", "DFunAp (DFun \"f\" \"\") [DCExp (DCInt (-1) \"\") \"\"] \"\""},
      // Layers and associativity.
      {"a `h` b + c",
       "DFunAp (DBinOp \"+\" \"\") [DFunAp (DFun \"h\" \"\") [DVExp (DVar \"a\" \"\") \"\","
       "DVExp (DVar \"b\" \"\") \"\"] \"\",DVExp (DVar \"c\" \"\") \"\"] \"\""},
      {"a == b && c",
       "DFunAp (DBinOp \"&&\" \"\") [DFunAp (DBinOp \"==\" \"\") [DVExp (DVar \"a\" \"\") \"\","
       "DVExp (DVar \"b\" \"\") \"\"] \"\",DVExp (DVar \"c\" \"\") \"\"] \"\""},
      {"a || b && c",
       "DFunAp (DBinOp \"||\" \"\") [DVExp (DVar \"a\" \"\") \"\",DFunAp (DBinOp \"&&\" \"\") "
       "[DVExp (DVar \"b\" \"\") \"\",DVExp (DVar \"c\" \"\") \"\"] \"\"] \"\""},
      {"a /= b",
       "DFunAp (DBinOp \"!=\" \"\") [DVExp (DVar \"a\" \"\") \"\",DVExp (DVar \"b\" \"\") \"\"] "
       "\"\""},
      {"a - b - c",
       "DFunAp (DBinOp \"-\" \"\") [DFunAp (DBinOp \"-\" \"\") [DVExp (DVar \"a\" \"\") \"\","
       "DVExp (DVar \"b\" \"\") \"\"] \"\",DVExp (DVar \"c\" \"\") \"\"] \"\""},
      {"a * b + c / d <= 1",
       "DFunAp (DBinOp \"<=\" \"\") [DFunAp (DBinOp \"+\" \"\") [DFunAp (DBinOp \"*\" \"\") "
       "[DVExp (DVar \"a\" \"\") \"\",DVExp (DVar \"b\" \"\") \"\"] \"\",DFunAp (DBinOp \"/\" \"\") "
       "[DVExp (DVar \"c\" \"\") \"\",DVExp (DVar \"d\" \"\") \"\"] \"\"] \"\",DCExp (DCInt 1 \"\") "
       "\"\"] \"\""},
      {"if a then (if b then c else d) else e",
       "DIf (DVExp (DVar \"a\" \"\") \"\") (DIf (DVExp (DVar \"b\" \"\") \"\") (DVExp (DVar \"c\" "
       "\"\") \"\") (DVExp (DVar \"d\" \"\") \"\") \"\") (DFieldAccE (DEdge \"\") [] \"\") \"\""},
      // Applications, tuples, constructors.
      {"f (a, b + 1, c) x",
       "DFunAp (DFun \"f\" \"\") [DTuple [DVExp (DVar \"a\" \"\") \"\",DFunAp (DBinOp \"+\" \"\") "
       "[DVExp (DVar \"b\" \"\") \"\",DCExp (DCInt 1 \"\") \"\"] \"\",DVExp (DVar \"c\" \"\") \"\"] "
       "\"\",DVExp (DVar \"x\" \"\") \"\"] \"\""},
      {"R 1 True \"ab\"",
       "DConsAp (DConstructor \"R\" \"\") [DCExp (DCInt 1 \"\") \"\",DCExp (DCBool True \"\") \"\","
       "DCExp (DCString \"\\\"ab\\\"\" \"\") \"\"] \"\""},
      // Literals.
      {"1.", "DCExp (DCDouble 1.0 \"\") \"\""},
      {"2.E-3", "DCExp (DCDouble 2.0e-3 \"\") \"\""},
      {"1e5", "DCExp (DCDouble 100000.0 \"\") \"\""},
      {"1e400", "DCExp (DCDouble Infinity \"\") \"\""},
      {"007", "DCExp (DCInt 7 \"\") \"\""},
      {"9223372036854775807", "DCExp (DCInt 9223372036854775807 \"\") \"\""},
      {"-9223372036854775807", "DCExp (DCInt (-9223372036854775807) \"\") \"\""},
      {"False", "DCExp (DCBool False \"\") \"\""},
      // Tables, the edge and its fields.
      {"curr x .^ a .^ b",
       "DFieldAcc (DCurr (DVar \"x\" \"\") \"\") [DField \"a\" \"\",DField \"b\" \"\"] \"\""},
      {"val u", "DFieldAcc (DVal (DVar \"u\" \"\") \"\") [] \"\""},
      {"e .^ w", "DFieldAccE (DEdge \"\") [DField \"w\" \"\"] \"\""},
      // Aggregations and their generators.
      {"sum [ 1 | u <- gof v, a > 0 ]",
       "DAggr (DAggSum \"\") (DCExp (DCInt 1 \"\") \"\") (DGenG \"\") [DFunAp (DBinOp \">\" \"\") "
       "[DVExp (DVar \"a\" \"\") \"\",DCExp (DCInt 0 \"\") \"\"] \"\"] \"\""},
      {"random 0 [ prev u .^ d | (e, u) <- rs v ]",
       "DAggr (DAggChoice (DCExp (DCInt 0 \"\") \"\") \"\") (DFieldAcc (DPrev (DVar \"u\" \"\") "
       "\"\") [DField \"d\" \"\"] \"\") (DGenO \"\") [] \"\""},
      {"(maximum [1 | u <- g], prod [1 | u <- g], or [True | u <- g, b, c])",
       "DTuple [DAggr (DAggMax \"\") (DCExp (DCInt 1 \"\") \"\") (DGenG \"\") [] \"\",DAggr "
       "(DAggProd \"\") (DCExp (DCInt 1 \"\") \"\") (DGenG \"\") [] \"\",DAggr (DAggOr \"\") (DCExp "
       "(DCBool True \"\") \"\") (DGenG \"\") [DVExp (DVar \"b\" \"\") \"\",DVExp (DVar \"c\" \"\") "
       "\"\"] \"\"] \"\""},
  };
  // Some results are easy to misread. A lone e is the edge with an empty field list and not a
  // variable, as in the last branch of the if. Both u <- g and u <- gof v give DGenG, while is
  // gives DGenI and rs gives DGenO; conditions after the generator keep their source order. String
  // constants keep their quotes, and 1e400 overflows to Infinity without an error.
  for (const Case& c : cases) EXPECT_EQ(bodyOf(c.source), c.expected) << c.source;
}

// AlexPn prints the offset, counted from 0, then the line and the column, both counted from 1. In
// (x) the bracket is at offset 6 and x at offset 7, hence AlexPn 7 1 8.
TEST(Parser, NodePositions) {
  // The call node is at its left operand for either group of operators: a || b has the operator at
  // 8 and the call at 6, while a * b reports 6 for both. A backquoted name is at the name itself,
  // one past the backquote. A generator is at the start of its pattern, so (e, u) <- is v gives 15
  // and not the place of is.
  const std::vector<Case> cases = {
      // Parentheses leave the inner node, position included.
      {"(x)", "DVExp0 (DVar \"x\" (AlexPn 7 1 8)) (AlexPn 7 1 8)"},
      // A folded literal keeps its own positions; neg is at the minus sign.
      {"-3", "DCExp0 (DCInt (-3) (AlexPn 7 1 8)) (AlexPn 7 1 8)"},
      {"-x",
       "DFunAp0 (DFun \"neg\" (AlexPn 6 1 7)) [DVExp0 (DVar \"x\" (AlexPn 7 1 8)) (AlexPn 7 1 8)] "
       "(AlexPn 6 1 7)"},
      // "||", "&&" and comparisons are at the operator; "+" "-" "*" "/" at the left operand.
      {"a || b",
       "DFunAp0 (DBinOp \"||\" (AlexPn 8 1 9)) [DVExp0 (DVar \"a\" (AlexPn 6 1 7)) (AlexPn 6 1 7),"
       "DVExp0 (DVar \"b\" (AlexPn 11 1 12)) (AlexPn 11 1 12)] (AlexPn 6 1 7)"},
      {"a * b",
       "DFunAp0 (DBinOp \"*\" (AlexPn 6 1 7)) [DVExp0 (DVar \"a\" (AlexPn 6 1 7)) (AlexPn 6 1 7),"
       "DVExp0 (DVar \"b\" (AlexPn 10 1 11)) (AlexPn 10 1 11)] (AlexPn 6 1 7)"},
      {"a `h` b",
       "DFunAp0 (DFun \"h\" (AlexPn 9 1 10)) [DVExp0 (DVar \"a\" (AlexPn 6 1 7)) (AlexPn 6 1 7),"
       "DVExp0 (DVar \"b\" (AlexPn 12 1 13)) (AlexPn 12 1 13)] (AlexPn 6 1 7)"},
      {"e .^ w", "DFieldAccE0 (DEdge (AlexPn 6 1 7)) [DField \"w\" (AlexPn 11 1 12)] (AlexPn 6 1 7)"},
      {"prev u .^ d",
       "DFieldAcc0 (DPrev (DVar \"u\" (AlexPn 11 1 12)) (AlexPn 6 1 7)) [DField \"d\" (AlexPn 16 1 "
       "17)] (AlexPn 6 1 7)"},
      {"(a, 1)",
       "DTuple0 [DVExp0 (DVar \"a\" (AlexPn 7 1 8)) (AlexPn 7 1 8),DCExp0 (DCInt 1 (AlexPn 10 1 "
       "11)) (AlexPn 10 1 11)] (AlexPn 6 1 7)"},
      {"if a then b else c",
       "DIf0 (DVExp0 (DVar \"a\" (AlexPn 9 1 10)) (AlexPn 9 1 10)) (DVExp0 (DVar \"b\" (AlexPn 16 1 "
       "17)) (AlexPn 16 1 17)) (DVExp0 (DVar \"c\" (AlexPn 23 1 24)) (AlexPn 23 1 24)) (AlexPn 6 1 "
       "7)"},
      {"R x",
       "DConsAp0 (DConstructor \"R\" (AlexPn 6 1 7)) [DVExp0 (DVar \"x\" (AlexPn 8 1 9)) (AlexPn 8 1 "
       "9)] (AlexPn 6 1 7)"},
      {"sum [1 | u <- g]",
       "DAggr0 (DAggSum0 (AlexPn 6 1 7)) (DCExp0 (DCInt 1 (AlexPn 11 1 12)) (AlexPn 11 1 12)) "
       "(DGenG (AlexPn 15 1 16)) [] (AlexPn 6 1 7)"},
      {"sum [1 | (e, u) <- is v]",
       "DAggr0 (DAggSum0 (AlexPn 6 1 7)) (DCExp0 (DCInt 1 (AlexPn 11 1 12)) (AlexPn 11 1 12)) "
       "(DGenI (AlexPn 15 1 16)) [] (AlexPn 6 1 7)"},
      // While: the Until, the not call and its name are all at "(".
      {"lumbra i s (While (\\g -> x)) g",
       "DPregel0 (DVar \"i\" (AlexPn 13 1 14)) (DVar \"s\" (AlexPn 15 1 16)) (DTermU0 (DFunAp0 "
       "(DFun \"not\" (AlexPn 17 1 18)) [DVExp0 (DVar \"x\" (AlexPn 31 1 32)) (AlexPn 31 1 32)] "
       "(AlexPn 17 1 18)) (AlexPn 17 1 18)) (DVar \"g\" (AlexPn 35 1 36)) (AlexPn 6 1 7)"},
  };
  for (const Case& c : cases) EXPECT_EQ(body0Of(c.source), c.expected) << c.source;
}

TEST(Parser, ProgramAndDefinitionPositions) {
  // A program is at its last record's "data", or at its definition without records.
  const auto withRecords = parseString0("data A = A { x :: Int }\ndata B = B { y :: Int }\np g = g");
  EXPECT_EQ(show(withRecords.at(0).pos), "AlexPn 24 2 1");
  EXPECT_EQ(show(withRecords.at(0).records.at(1).ann), "AlexPn 24 2 1");
  const auto plain = parseString0("\n  p g = g");
  EXPECT_EQ(show(plain.at(0).pos), "AlexPn 3 2 3");
  // A tuple definition is at "(".
  const auto tuple = parseString0("(a, b) = g");
  // The first stage lets a tuple definition stand where a program's function would be, which is
  // why this uses parseString0.
  EXPECT_EQ(show(getData(tuple.at(0).def)), "AlexPn 0 1 1");
}

// A syntax error names the token at which parsing stopped, which can lie after the cause: in let x
// = R in g the constructor lacks an argument, but the error is at in, column 17. When the tokens
// run out, the message has no position.
TEST(Parser, RejectedInputs) {
  // The rows also mark limits of the grammar: comparisons do not chain, a nested if needs
  // brackets, a record needs at least one field, and neither sum nor Int can be given a new
  // meaning.
  const std::vector<Case> cases = {
      {"f g = a == b == c", "Parse error: == at 1:14"},
      {"", "Parse error: unexpected end of input"},
      {"f g = g ;", "Parse error: unexpected end of input"},
      {"p g = R", "Parse error: unexpected end of input"},
      {"p g = let x = R in g", "Parse error: in at 1:17"},
      {"data R = R { } f g = g", "Parse error: } at 1:14"},
      {"p g = let x = a + b `h` c in g", "Parse error: ` at 1:21"},
      {"p g = let x = a `h` b `k` c in g", "Parse error: ` at 1:23"},
      {"p g = let x = if a then if b then c else d else e in g", "Parse error: if at 1:25"},
      {"p g = let x = Pair a b in g", "Parse error: Pair at 1:15"},
      {"p g = let x = - -3 in g", "Parse error: - at 1:17"},
      {"p g = let x = a * -b in g", "Parse error: - at 1:19"},
      {"p g = let x = 1 in let y = 2 in g", "Parse error: let at 1:20"},
      {"p g = let sum = 1 in g", "Parse error: sum at 1:11"},
      {"data Int = Int { a :: Int } p g = g", "Parse error: Int at 1:6"},
      {"p g = \"s\" \"t\"", "Parse error: \"t\" at 1:11"},
      {"p g = (a, b, )", "Parse error: ) at 1:14"},
      // Fixed names.
      {"p g = let f w prev curr = w in g", "Parse error: variable name must be v at 1:13"},
      {"p g = let x = a .^ f in g", "Parse error: variable name must be e at 1:15"},
      {"p g = lumbra i s (Until (\\h -> True)) g", "Parse error: variable name must be g at 1:27"},
      {"p g = let x = sum [ 1 | (x, u) <- is v ] in g",
       "Parse error: variable name must be e at 1:26"},
      {"p g = let x = sum [ 1 | (e, w) <- rs v ] in g",
       "Parse error: variable name must be u at 1:29"},
      {"p g = let x = sum [ 1 | (e, u) <- is w ] in g",
       "Parse error: variable name must be v at 1:38"},
      {"p g = let\n  x =\n    1 +\n  sum [1 | (x, u) <- is v] in g",
       "Parse error: variable name must be e at 4:13"},
      {"p g = let x = sum [ 1 | w <- gof v ] in g", "Parse error: variable name must be u at 1:25"},
      {"p g = let x = sum [ 1 | u <- gof w ] in g", "Parse error: variable name must be v at 1:34"},
      {"p g = let x = sum [ 1 | w <- g ] in g", "Parse error: variable name must be u at 1:25"},
      {"p g = let x = sum [ 1 | u <- h ] in g", "Parse error: variable name must be g at 1:30"},
      // The whole text is scanned first: a lexical error wins over an earlier syntax error.
      {"f g = ) ;\n  x #", "\"lexical error at line 2, column 5\""},
      // Literals beyond the 64-bit range are refused instead of wrapping.
      {"p g = let x = 9223372036854775808 in g",
       "integer literal 9223372036854775808 does not fit in a signed 64-bit integer (at 1:15)"},
      {"p g = let x = -99999999999999999999 in g",
       "integer literal 99999999999999999999 does not fit in a signed 64-bit integer (at 1:16)"},
  };
  // Whole messages are compared, so each row checks the position too. For -99999999999999999999
  // the error is at column 16, just past the minus at 15, and quotes the digits without a sign:
  // the range check applies to the bare literal, before the minus is folded in. Errors about fixed
  // names point at the wrong name itself, even on a later line, as in the row that ends at 4:13.
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace lumbra
