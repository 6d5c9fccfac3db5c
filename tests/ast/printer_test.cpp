/*
 * Pins the text the printer makes from syntax trees, blank by blank. Small helpers build the
 * nodes, and the tests climb from the layout functions through expressions, leaves and types to
 * graphs, definitions and a whole program. Most compare the lines of a pp function, and some also
 * the single line of prettyShow, which joins those lines and collapses runs of blanks. The last
 * test covers nodes and inputs that must end in an InternalError.
 */
#include "ast/printer.h"

#include <gtest/gtest.h>

#include "ast/builders.h"
#include "ast/error.h"

namespace lumbra {
namespace {

DExpr var(const std::string& n) { return expVar(n); }
DExpr tuple(std::vector<DExpr> items) { return DTuple{std::move(items), ""}; }
// The literal includes its own quotation marks, since the printer writes the text as it is held.
DExpr str(const std::string& literal) { return DCExp{DCString{literal, ""}, ""}; }
DExpr dbl(double d) { return DCExp{DCDouble{d, ""}, ""}; }
DFun fun(const std::string& n) { return DFunName{n, ""}; }
DGraphExpr gvar(const std::string& n) { return DGVar{DVar{n, ""}, ""}; }
DGraphExpr gmap(const std::string& f, DGraphExpr in) { return DGMap{fun(f), std::move(in), ""}; }
DExpr plus(DExpr a, DExpr b) { return expBin("+", std::move(a), std::move(b)); }

TEST(PrinterLayout, IndentWith) {
  // Without lines there is nothing to put the prefix on, so it vanishes. An if with an empty
  // branch relies on this.
  EXPECT_EQ(indentWith("let ", {}), Lines{});
  EXPECT_EQ(indentWith("let ", {"a"}), Lines{"let a"});
  // Later lines are shifted by the width of the prefix, here three blanks, and keep their own
  // indentation: " c" ends up behind four.
  EXPECT_EQ(indentWith("in ", {"a", "b", " c"}), (Lines{"in a", "   b", "    c"}));
  EXPECT_EQ(indent({"x", "y"}), (Lines{"  x", "  y"}));
  // Both parts go through the same shift: "let " is four wide, so the two blanks before 1 become
  // six.
  EXPECT_EQ(let_in({"a = ", "  1"}, {"b"}), (Lines{"let a = ", "      1", "in b"}));
}

// The separator goes on the last line of each item but the final one, which gets the terminator
// instead. An empty list gets neither.
TEST(PrinterLayout, InsList) {
  const struct {
    std::vector<Lines> items;
    std::vector<Lines> expected;
  } cases[] = {
      {{}, {}},
      {{{"a"}}, {{"a)"}}},
      {{{"a", "b"}, {"c"}, {"d", "e"}}, {{"a", "b,"}, {"c,"}, {"d", "e)"}}},
      // A construct without lines keeps its separator or terminator on a line of its own.
      {{{}, {"a"}}, {{","}, {"a)"}}},
      {{{"a"}, {}}, {{"a,"}, {")"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(insList(",", ")", c.items), c.expected);
  // An empty terminator leaves the last item as it was, the form that definitions under a let
  // need.
  EXPECT_EQ(concatLines(insList(";", "", {{"x"}, {"y"}})), (Lines{"x;", "y"}));
}

TEST(PrinterLayout, TextHelpers) {
  EXPECT_EQ(ppList(", ", {}), "");
  EXPECT_EQ(ppList(", ", {"a"}), "a");
  EXPECT_EQ(ppList(", ", {"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(enclose("x"), "(x)");
  EXPECT_EQ(addParen({"g"}), Lines{"(g)"});
  // Only runs of blanks shrink, to one blank and not to none, even at either end. A tab is no
  // blank: in "a \t b" it parts two single blanks, so nothing changes.
  const struct {
    const char* in;
    const char* out;
  } blanks[] = {
      {"", ""}, {"a  b", "a b"}, {"  a", " a"}, {" a", " a"}, {"a   ", "a "}, {"a \t b", "a \t b"},
      {"a    b  c", "a b c"},
  };
  for (const auto& c : blanks) EXPECT_EQ(removeMultiSpace(c.in), c.out) << c.in;
  // The blank between 1 and in comes from joining the lines, as neither has one there; the wide
  // gap after the equals sign collapses.
  EXPECT_EQ(flattening({"let a = ", "      1", "in b"}), "let a = 1 in b");
}

// Follows one program through both forms, by lines and flattened, and then puts a record
// declaration in front of it.
TEST(PrinterLayout, WorkedProgram) {
  const DSmplDef inc = defFun("inc", {"x"}, {}, plus(var("x"), expInt(1)));
  const DDefGraphVar r{DVar{"r", ""}, gmap("inc", gvar("g")), ""};
  const DProg prog{fun("main"), {DGDefSmpl{inc, ""}, DGDefGV{r, ""}}, gvar("r"), ""};
  // The body of inc sits eight blanks in: two for the program, four for the width of "let " and
  // two for the definition itself. The semicolon ends each definition but the last.
  const Lines expected{
      "main g = ",
      "  let inc x = ",
      "        (x) + (1);",
      "      r = gmap inc (g)",
      "  in r",
  };
  EXPECT_EQ(ppProg(prog), expected);
  EXPECT_EQ(prettyShow(prog), "main g = let inc x = (x) + (1); r = gmap inc (g) in r");

  // The second field has a record type with parameters, which is printed in parentheses.
  const DRecordSpec rec{DConstructor{"P", ""},
                        {{DField{"a", ""}, DTInt{""}},
                         {DField{"b", ""}, DTRecord{DConstructor{"Pair", ""}, {DTInt{""}, DTBool{""}}, ""}}},
                        ""};
  Lines withRecord{"data P = P{a::Int, b::(Pair Int Bool)} deriving (Eq, Show)"};
  // The lines of the program are reused unchanged, since record declarations only come before
  // them.
  withRecord.insert(withRecord.end(), expected.begin(), expected.end());
  EXPECT_EQ(ppProgramSpec(DProgramSpec{{rec}, prog, ""}), withRecord);
}

TEST(PrinterExpr, Lines) {
  const DExpr ab = expGt(var("a"), var("b"));
  // Prints as three lines, so that wherever it is nested the shift of its later lines shows. In a
  // tuple they move one blank, after "then " five, and in a tuple within an else branch six.
  const DExpr cond = expIf(var("c"), var("a"), var("b"));
  // An operator is infix with exactly two operands; with one or three it is written in parentheses
  // ahead of them. Operands and arguments are parenthesised even when they are a single name or
  // number.
  const struct {
    const char* name;
    DExpr expr;
    // An empty tuple has no lines at all, so as an item it leaves just its comma or closing
    // parenthesis, and as a then branch it makes the word then disappear. Aggregations end in a
    // blank after the bracket.
    Lines lines;
  } cases[] = {
      {"if", expIf(ab, var("a"), var("b")), {"if (a) > (b)", "then a", "else b"}},
      {"tuple", tuple({var("a"), var("b")}), {"(a,", " b)"}},
      {"tuple of multi-line items", tuple({cond, var("d")}), {"(if c", " then a", " else b,", " d)"}},
      {"if with a multi-line branch", expIf(var("c"), cond, var("d")),
       {"if c", "then if c", "     then a", "     else b", "else d"}},
      {"tuple in an else branch, if in the tuple", expIf(var("c"), var("a"), tuple({var("x"), cond})),
       {"if c", "then a", "else (x,", "      if c", "      then a", "      else b)"}},
      {"branch without lines", tuple({var("a"), expIf(var("c"), tuple({}), var("b"))}),
       {"(a,", " if c", " else b)"}},
      {"empty tuple", tuple({}), {}},
      {"empty tuple first", tuple({tuple({}), var("a")}), {"(,", " a)"}},
      {"empty tuple last", tuple({var("a"), tuple({})}), {"(a,", " )"}},
      {"nested operators", expBin("*", plus(var("a"), var("b")), var("c")), {"((a) + (b)) * (c)"}},
      {"operator of three", DFunAp{DBinOp{"==", ""}, {var("a"), var("b"), var("c")}, ""},
       {"(==) (a) (b) (c)"}},
      {"operator of one", DFunAp{DBinOp{"-", ""}, {var("a")}, ""}, {"(-) (a)"}},
      {"application", expFun("f", {var("a"), expInt(-2)}), {"f (a) (-2)"}},
      {"application without arguments", expFun("f", {}), {"f"}},
      {"tuple argument", expFun("f", {tuple({var("a"), var("b")})}), {"f ((a,  b))"}},
      {"constructor", expConstructor("P", {var("a"), expBool(true)}), {"P (a) (True)"}},
      {"constructor without arguments", expConstructor("Q", {}), {"Q"}},
      {"field access", expFieldAcc("prev", "v", {"f", "g"}), {"prev v.^f.^g"}},
      {"val access", expFieldAcc("val", "u", {"d"}), {"val u.^d"}},
      {"edge access", DFieldAccE{DEdge{""}, {DField{"w", ""}}, ""}, {"e.^w"}},
      {"aggregation", expAggr("minimum", plus(var("x"), expInt(1)), "is", {var("c1"), var("c2")}),
       {"minimum [ (x) + (1) | (e, u) <- is v,(c1),(c2) ] "}},
      {"aggregation without conditions", expAggr("sum", var("x"), "rs", {}),
       {"sum [ x | (e, u) <- rs v ] "}},
      {"aggregation over all vertices", expAggr("or", var("x"), "tg", {}), {"or [ x | u <- g ] "}},
      {"random", DAggr{DAggChoice{expInt(0), ""}, var("x"), DGenG{""}, {}, ""},
       {"random (0) [ x | u <- g ] "}},
      {"string", str("\"a  b\""), {"\"a  b\""}},
      {"negative int", expInt(-3), {"-3"}},
      {"bool", expBool(false), {"False"}},
  };
  // The name is streamed so that a failure tells which row of the table broke.
  for (const auto& c : cases) EXPECT_EQ(ppExpr(c.expr), c.lines) << c.name;
}

// Flattening works on the finished text and does not know string literals, so blanks inside
// quotation marks collapse as well: "a  b" becomes "a b".
TEST(PrinterExpr, OneLine) {
  const struct {
    DExpr expr;
    const char* text;
  } cases[] = {
      {expIf(expGt(var("a"), var("b")), var("a"), var("b")), "if (a) > (b) then a else b"},
      {str("\"a  b\""), "\"a b\""},
      {expFun("f", {tuple({var("a"), var("b")})}), "f ((a, b))"},
      {expFun("f", {str("\"x  y\"")}), "f (\"x y\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(prettyShow(c.expr), c.text);
  // flatE keeps runs of blanks; only the flattening collapses them.
  EXPECT_EQ(flatE(tuple({var("a"), var("b")})), "((a,  b))");
  // One of the two blanks comes from the join, the other begins the second line of the tuple.
  // flatE2 leaves out the outer parentheses that flatE adds.
  EXPECT_EQ(flatE2(tuple({var("a"), var("b")})), "(a,  b)");
}

TEST(PrinterLeaves, Constants) {
  // The rows lie around both limits of the positional form: 0.1 and 1234567.0 still have it, while
  // 0.01 and 10000000.0 take an exponent. The sign plays no part, as -0.05 shows.
  const struct {
    double value;
    const char* text;
  } doubles[] = {
      {0.01, "1.0e-2"}, {10000000.0, "1.0e7"}, {1234567.0, "1234567.0"}, {-2.5, "-2.5"},
      {0.1, "0.1"},     {-0.05, "-5.0e-2"},    {3.0, "3.0"},
  };
  for (const auto& c : doubles) EXPECT_EQ(ppExpr(dbl(c.value)), Lines{c.text}) << c.value;
  // The smallest int64 has no positive counterpart in its type, so a printer that negated the
  // value first would overflow.
  EXPECT_EQ(ppConst(DCInt{INT64_MIN, ""}), "-9223372036854775808");
  EXPECT_EQ(ppConst(DCBool{true, ""}), "True");
}

TEST(PrinterLeaves, NamesTablesGenerators) {
  EXPECT_EQ(ppFun(fun("f")), "f");
  // An operator named as a function, without operands, needs parentheses.
  EXPECT_EQ(ppFun(DBinOp{"&&", ""}), "(&&)");
  EXPECT_EQ(ppEdge(DEdge{""}), "e");
  EXPECT_EQ(ppTableExpr(DCurr{DVar{"u", ""}, ""}), "curr u");
  EXPECT_EQ(ppGen(DGenI{""}), "(e, u) <- is v");
  EXPECT_EQ(ppGen(DGenO{""}), "(e, u) <- rs v");
  EXPECT_EQ(ppGen(DGenG{""}), "u <- g");
  EXPECT_EQ(ppGen(DGenTermG{""}), "u <- g");
  // These aggregations print as the very name that expAggr takes. The random one has an expression
  // to print and is covered by the expression table.
  const char* plain[] = {"minimum", "maximum", "sum", "prod", "and", "or"};
  for (const char* a : plain) EXPECT_EQ(ppAgg(expAggr(a, var("x"), "g", {}).as<DAggr>().agg), a);
}

TEST(PrinterLeaves, TerminationsAndTypes) {
  EXPECT_EQ(ppTermination(DTermF{""}), "Fix");
  // The inner parentheses belong to the expression. The outer ones keep the termination together
  // as one argument, as in giter f1 f2 (Iter (3)) (g).
  EXPECT_EQ(ppTermination(DTermI{expInt(10), ""}), "(Iter (10))");
  // The condition is printed as the body of a function of the graph g.
  EXPECT_EQ(ppTermination(DTermU{expGt(var("a"), var("b")), ""}), "(Until (\\g->(a) > (b)))");
  EXPECT_EQ(ppTermination(DTermV2H{""}), "V2H");
  // A record type is parenthesised only when it has parameters, so Node stands bare while Pair is
  // wrapped, also when one is nested in the other.
  const struct {
    DType type;
    const char* text;
  } types[] = {
      {DTInt{""}, "Int"},
      {DTBool{""}, "Bool"},
      {DTString{""}, "String"},
      {DTDouble{""}, "Double"},
      {DTTuple{{DTInt{""}, DTBool{""}}, ""}, "(Int, Bool)"},
      {DTRecord{DConstructor{"Pair", ""}, {DTInt{""}, DTBool{""}}, ""}, "(Pair Int Bool)"},
      {DTRecord{DConstructor{"Node", ""}, {}, ""}, "Node"},
      {DTRecord{DConstructor{"Pair", ""}, {DTTuple{{DTInt{""}, DTDouble{""}}, ""},
                                           DTRecord{DConstructor{"N", ""}, {}, ""}}, ""},
       "(Pair (Int, Double) N)"},
  };
  for (const auto& c : types) EXPECT_EQ(ppType(c.type), c.text);
}

// Graph operands are parenthesised and function names are not. Nesting stays on one line, so each
// expected value is a single line.
TEST(PrinterGraph, OneLineForms) {
  const DTermination fix = DTermF{""};
  const struct {
    DGraphExpr graph;
    const char* text;
  } cases[] = {
      {gvar("g"), "g"},
      {gmap("f", DPregel{fun("i"), fun("s"), fix, gvar("g"), ""}), "gmap f (lumbra i s Fix (g))"},
      {DGZip{gvar("a"), gmap("f", gvar("b")), ""}, "gzip (a) (gmap f (b))"},
      {DGIter{fun("f1"), fun("f2"), DTermI{expInt(3), ""}, gvar("g"), ""},
       "giter f1 f2 (Iter (3)) (g)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ppGraphExpr(c.graph), Lines{c.text});
}

TEST(PrinterDefs, Layouts) {
  const DExpr body = plus(var("a"), expInt(1));
  // Three lines long, to show that the rest of a vertex function's body lines up behind its head:
  // "f v = " is six wide, hence six blanks.
  const DExpr multi = expIf(var("c"), var("a"), var("b"));
  // With locals a vertex function moves its body below the head, into a let. Simple definitions
  // start on a new line even without locals.
  const std::vector<DSmplDef> locals{defVar("a", {}, expInt(1)), defVar("b", {}, expInt(2))};
  const DDefGraphVar x{DVar{"x", ""}, gmap("f", gvar("p")), ""};
  // Refers to x, so the graph function below has two locals that build on each other, parted by a
  // semicolon.
  const DDefGraphVar y{DVar{"y", ""}, gmap("f", gvar("x")), ""};
  const struct {
    const char* name;
    // Holds lines that are already printed, because the rows call different pp functions on
    // different node types.
    Lines lines;
    Lines expected;
  } cases[] = {
      {"init without locals", ppDefVertInit(DDefVertInit{fun("ini"), {}, body, ""}),
       {"ini v = (a) + (1)"}},
      {"init with a multi-line body", ppDefVertInit(DDefVertInit{fun("f"), {}, multi, ""}),
       {"f v = if c", "      then a", "      else b"}},
      {"step without locals", ppDefVertComp(defVertComp("s", {}, body)),
       {"s v prev curr = (a) + (1)"}},
      {"step with locals", ppDefVertComp(defVertComp("s", locals, plus(var("a"), var("b")))),
       {"s v prev curr = ", "  let a = ", "        1;", "      b = ", "        2", "  in (a) + (b)"}},
      {"value without locals", ppSmplDef(defVar("x", {}, body)), {"x = ", "  (a) + (1)"}},
      {"value with locals", ppSmplDef(defVar("x", locals, var("a"))),
       {"x = ", "  let a = ", "        1;", "      b = ", "        2", "  in a"}},
      {"function without parameters", ppSmplDef(defFun("f", {}, {}, var("a"))), {"f  = ", "  a"}},
      {"function", ppSmplDef(defFun("f", {"p", "q"}, {}, var("p"))), {"f p q = ", "  p"}},
      {"tuple binding", ppSmplDef(DDefTuple{{DVar{"a", ""}, DVar{"b", ""}}, {}, var("t"), ""}),
       {"(a, b) = ", "  t"}},
      {"graph variable", ppDefGraphVar(x), {"x = gmap f (p)"}},
      {"graph function", ppDefGraphFun(DDefGraphFun{fun("gf"), DVar{"p", ""}, {x, y}, gvar("y"), ""}),
       {"gf p = ", "  let x = gmap f (p);", "      y = gmap f (x)", "  in y"}},
      {"graph function without locals",
       ppDefGraphFun(DDefGraphFun{fun("gf"), DVar{"p", ""}, {}, gmap("f", gvar("p")), ""}),
       {"gf p = ", "  gmap f (p)"}},
      {"program without locals", ppProg(DProg{fun("main"), {}, gvar("g"), ""}), {"main g = ", "  g"}},
      {"ground definitions", ppGroundDef(DGDefVI{DDefVertInit{fun("i"), {}, expInt(0), ""}, ""}),
       {"i v = 0"}},
      {"record", ppRecordSpec(DRecordSpec{DConstructor{"N", ""}, {{DField{"d", ""}, DTInt{""}}}, ""}),
       {"data N = N{d::Int} deriving (Eq, Show)"}},
      {"record without fields", ppRecordSpec(DRecordSpec{DConstructor{"E", ""}, {}, ""}),
       {"data E = E{} deriving (Eq, Show)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, c.expected) << c.name;

  // The semicolon is what still parts the two definitions once the line breaks are gone.
  EXPECT_EQ(prettyShow(defVertComp("s", locals, var("a"))), "s v prev curr = let a = 1; b = 2 in a");
  EXPECT_EQ(prettyShow(defVar("x", {}, body)), "x = (a) + (1)");
  EXPECT_EQ(prettyShow(x), "x = gmap f (p)");
}

TEST(PrinterErrors, NodesNeverMadeFromSource) {
  const DExpr check = DCheckTerm{var("a"), ""};
  EXPECT_THROW(ppExpr(check), InternalError);
  // The error has to come through from an argument deep in the tree and through the flattening
  // too.
  EXPECT_THROW(prettyShow(expFun("f", {check})), InternalError);
  const DAgg tupled = DTupledAgg{{DAggMin{""}}, ""};
  EXPECT_THROW(ppAgg(tupled), InternalError);
  // The same aggregation must also fail when it is reached from the expression around it.
  EXPECT_THROW(ppExpr(DAggr{tupled, var("x"), DGenG{""}, {}, ""}), InternalError);
  // addParen takes exactly one line, so two lines and none are both refused.
  EXPECT_THROW(addParen({"a", "b"}), InternalError);
  EXPECT_THROW(addParen({}), InternalError);
}

}  // namespace
}  // namespace lumbra
