/*
 * Checks the text printed for trees, from single expressions up to whole program files. ppt gives
 * typed text as a list of lines, which enclosing constructs indent or join, while pptprintStrP and
 * ppprintStrP return a file name with the complete typed or plain text. Types and dependencies are
 * printed from the annotations, so the helpers annotate the nodes they build. The expected strings
 * fix the spacing exactly, including blanks at line ends.
 */
#include "normalize/program_text.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/types.h"

namespace lumbra {
namespace {

using Deps = std::vector<std::string>;

// With no dependencies given, a definition's header still prints the words for them and ends in a
// blank.
Ann at(const DTypeTerm& t, Deps deps = {}) { return DASTData{t, std::move(deps)}; }
const DTypeTerm& intT() { return typeDTInt(); }
const DTypeTerm& boolT() { return typeDTBool(); }
DTypeTerm graphT() { return typeGraph({typeDTInt(), typeDTInt()}); }

DVar v(const std::string& n, const DTypeTerm& t) { return DVar{n, at(t)}; }
// A reference lists its own name as a dependency, but the text of an expression shows only its
// type.
DExpr ref(const std::string& n, const DTypeTerm& t) { return DVExp{v(n, t), at(t, {n})}; }
DExpr num(int64_t n) { return DCExp{DCInt{n, at(intT())}, at(intT())}; }
// The operator carries its own function type, Int to Int to Int, yet prints as a bare (+) in front
// of its arguments.
DExpr add(DExpr a, DExpr b) {
  return DFunAp{DBinOp{"+", at(typeFunction({intT(), intT(), intT()}))}, {std::move(a), std::move(b)},
                at(intT())};
}
DFun fn(const std::string& n, const DTypeTerm& t) { return DFunName{n, at(t)}; }
DGraphExpr gv(const std::string& n) { return DGVar{v(n, graphT()), at(graphT())}; }
// Dependencies are given by hand because the printer shows them as annotated and does not collect
// them. The init case with ifABC, for example, reads a, b and c but is annotated with c alone, and
// its header names only c.
DSmplDef value(const std::string& n, std::vector<DSmplDef> defs, DExpr body, Deps deps = {}) {
  return DDefVar{v(n, intT()), std::move(defs), std::move(body), at(intT(), std::move(deps))};
}
DExpr ifABC() {
  return DIf{ref("c", boolT()), ref("a", intT()), ref("b", intT()), at(intT())};
}

// Typed text repeats the type at each nested expression. Conditions of an aggregation follow the
// generator, each after a comma without a blank. The first argument of random is an exception to
// the typing: it prints as (0), while the value inside the brackets has its type.
TEST(TypedText, Expressions) {
  // The application case puts this type on the tuple of 2 and 3 as well, and its expected text
  // still says (Int, Bool). The type is taken from the annotation, not worked out from the
  // elements.
  const DTypeTerm pairT = typeTuple({intT(), boolT()});
  const struct {
    const char* name;
    DExpr expr;
    // A tuple or an if spreads over several lines when printed alone. As an argument of an
    // application its lines are joined with one blank, so the indent of three before the second
    // element shows up as four blanks between 2 and 3.
    Lines lines;
  } cases[] = {
      {"variable", ref("a", intT()), {"(a::Int)"}},
      {"constant", num(1), {"(1::Int)"}},
      {"operator", add(ref("a", intT()), ref("b", intT())), {"(((+) (a::Int) (b::Int))::Int)"}},
      {"tuple", DTuple{{ref("a", intT()), ref("b", boolT())}, at(pairT)},
       {"((((a::Int),", "   (b::Bool)))::(Int, Bool))"}},
      {"empty tuple", DTuple{{}, at(typeTuple({}))}, {"(()::())"}},
      {"if", ifABC(), {"((if (c::Bool)", "  then (a::Int)", "  else (b::Int))::Int)"}},
      {"application without arguments", DFunAp{fn("f", intT()), {}, at(intT())}, {"((f)::Int)"}},
      {"application", DFunAp{fn("f", intT()), {num(1), DTuple{{num(2), num(3)}, at(pairT)}}, at(intT())},
       {"((f (1::Int) ((((2::Int),    (3::Int)))::(Int, Bool)))::Int)"}},
      {"constructor", DConsAp{DConstructor{"P", at(typeSolid("P"))}, {num(1)}, at(typeSolid("P"))},
       {"((P (1::Int))::P)"}},
      {"field access", DFieldAcc{DPrev{v("u", intT()), at(intT())}, {DField{"d", at(intT())}}, at(intT())},
       {"((prev u.^d)::Int)"}},
      {"edge access", DFieldAccE{DEdge{at(intT())}, {DField{"w", at(intT())}, DField{"x", at(intT())}},
                                 at(intT())},
       {"((e.^w.^x)::Int)"}},
      {"aggregation without conditions",
       DAggr{DAggMin{at(intT())}, ref("x", intT()), DGenI{at(intT())}, {}, at(intT())},
       {"((minimum [ (x::Int) | (e, u) <- is v ] )::Int)"}},
      {"aggregation with conditions",
       DAggr{DAggOr{at(boolT())}, ref("x", boolT()), DGenTermG{at(intT())},
             {ref("c", boolT()), ref("d", boolT())}, at(boolT())},
       {"((or [ (x::Bool) | u <- g,(c::Bool),(d::Bool) ] )::Bool)"}},
      {"random", DAggr{DAggChoice{num(0), at(intT())}, num(5), DGenO{at(intT())}, {}, at(intT())},
       {"((random (0) [ (5::Int) | (e, u) <- rs v ] )::Int)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ppt(c.expr), c.lines) << c.name;
}

// Iter adds parentheses around an expression that already has its own, hence the double pair
// around 10::Int. A graph expression has a single pair around text and type together, and the
// function names inside it print without the types they carry.
TEST(TypedText, TerminationsAndGraphs) {
  EXPECT_EQ(ppt(DTermination{DTermF{at(intT())}}), Lines{"Fixpoint"});
  EXPECT_EQ(ppt(DTermination{DTermI{num(10), at(intT())}}), Lines{"(Iter ((10::Int)))"});
  EXPECT_EQ(ppt(DTermination{DTermU{ref("p", boolT()), at(boolT())}}), Lines{"(Until (\\g->(p::Bool)))"});

  const DTypeTerm fT = typeFunction({intT(), intT()});
  const struct {
    DGraphExpr graph;
    const char* text;
  } cases[] = {
      {gv("g"), "(g::(Graph Int Int))"},
      {DGMap{fn("inc", fT), gv("g"), at(graphT())}, "(gmap inc (g::(Graph Int Int))::(Graph Int Int))"},
      {DPregel{fn("i", fT), fn("s", fT), DTermF{at(intT())}, gv("g"), at(graphT())},
       "(pregel i s Fixpoint (g::(Graph Int Int))::(Graph Int Int))"},
      {DGIter{fn("f1", fT), fn("f2", fT), DTermI{num(3), at(intT())}, gv("g"), at(graphT())},
       "(iter f1 f2 (Iter ((3::Int))) (g::(Graph Int Int))::(Graph Int Int))"},
      {DGZip{gv("a"), gv("b"), at(graphT())},
       "(gzip (a::(Graph Int Int)) (b::(Graph Int Int))::(Graph Int Int))"},
  };
  for (const auto& c : cases) EXPECT_EQ(ppt(c.graph), Lines{c.text});
}

// Each definition opens with a line of name, type and dependencies. What follows depends on the
// kind: values and functions start the body on a new line, while graph variables, and steps or
// inits without locals, keep it behind the equals sign.
TEST(TypedText, Definitions) {
  const DTypeTerm fT = typeFunction({intT(), intT()});
  // The same two locals go into a simple definition and into a step. In the step the first one
  // ends in a semicolon, in the simple definition neither does. The word let with its blanks takes
  // six characters, so the second local is indented by six to line up with the first.
  const std::vector<DSmplDef> locals{value("a", {}, num(1)), value("b", {}, num(2))};
  const DDefGraphVar r{v("r", graphT()), DGMap{fn("inc", fT), gv("g"), at(graphT())},
                       at(graphT(), {"inc", "g"})};
  const DDefGraphVar q{v("q", graphT()), gv("p"), at(graphT(), {"p"})};
  const struct {
    const char* name;
    // When a body behind the equals sign has several lines, the later ones hang under its start.
    // The head of init f with its last blank is six characters long, so a then line that has its
    // own indent of two ends up eight deep.
    Lines lines;
    Lines expected;
  } cases[] = {
      {"simple value", ppt(value("x", {}, add(ref("y", intT()), num(1)), {"y"})),
       {"x::Int  -- depends on y", "x = ", "  (((+) (y::Int) (1::Int))::Int)"}},
      {"graph variable", ppt(r),
       {"r::(Graph Int Int)  -- depends on inc,g", "r = (gmap inc (g::(Graph Int Int))::(Graph Int Int))"}},
      {"locals of a simple definition have no separator", ppt(value("x", locals, ref("a", intT()), {"a"})),
       {"x::Int  -- depends on a", "x = ", "  let a::Int  -- depends on ", "      a = ",
        "        (1::Int)", "      b::Int  -- depends on ", "      b = ", "        (2::Int)",
        "  in (a::Int)"}},
      {"function", ppt(DSmplDef{DDefFun{fn("f", fT), {v("p", intT()), v("q", intT())}, {}, ref("p", intT()),
                                        at(fT, {"p"})}}),
       {"f::(Int -> Int)  -- depends on p", "f p q = ", "  (p::Int)"}},
      {"tuple binding",
       ppt(DSmplDef{DDefTuple{{v("a", intT()), v("b", boolT())}, {}, ref("t", typeTuple({intT(), boolT()})),
                              at(typeTuple({intT(), boolT()}), {"t"})}}),
       {"(a, b)::(Int, Bool)  -- depends on t", "(a, b) = ", "  (t::(Int, Bool))"}},
      {"step without locals",
       ppt(DDefVertComp{fn("s", fT), {}, add(ref("a", intT()), num(1)), at(fT, {"a", "+"})}),
       {"s::(Int -> Int)  -- depends on a,+", "s v prev curr = (((+) (a::Int) (1::Int))::Int)"}},
      {"init with a multi-line body", ppt(DDefVertInit{fn("f", fT), {}, ifABC(), at(fT, {"c"})}),
       {"f::(Int -> Int)  -- depends on c", "f v = ((if (c::Bool)", "        then (a::Int)",
        "        else (b::Int))::Int)"}},
      {"step with locals", ppt(DDefVertComp{fn("s", fT), locals, ref("a", intT()), at(fT)}),
       {"s::(Int -> Int)  -- depends on ", "s v prev curr = ", "  let a::Int  -- depends on ",
        "      a = ", "        (1::Int);", "      b::Int  -- depends on ", "      b = ",
        "        (2::Int)", "  in (a::Int)"}},
      {"init with locals", ppt(DDefVertInit{fn("i", fT), {locals[0]}, ref("a", intT()), at(fT)}),
       {"i::(Int -> Int)  -- depends on ", "i v = ", "  let a::Int  -- depends on ", "      a = ",
        "        (1::Int)", "  in (a::Int)"}},
      {"graph function", ppt(DDefGraphFun{fn("gf", fT), v("p", graphT()), {q, r}, gv("r"), at(fT)}),
       {"gf::(Int -> Int)  -- depends on ", "gf p = ",
        "  let q::(Graph Int Int)  -- depends on p", "      q = (p::(Graph Int Int));",
        "      r::(Graph Int Int)  -- depends on inc,g",
        "      r = (gmap inc (g::(Graph Int Int))::(Graph Int Int))", "  in (r::(Graph Int Int))"}},
      {"graph function without locals", ppt(DDefGraphFun{fn("gf", fT), v("p", graphT()), {}, gv("p"), at(fT)}),
       {"gf::(Int -> Int)  -- depends on ", "gf p = ", "  (p::(Graph Int Int))"}},
      {"variable", ppt(DVar{"z", at(intT(), {"w", "u"})}), {"z::Int  -- depends on w,u"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, c.expected) << c.name;
}

// Used for both the plain and the typed file, so the two expected texts can be compared line by
// line. The tree stores no parameter for main; the g on the printed head line comes from the
// printer.
DProgramSpec sampleProgram() {
  const DTypeTerm fT = typeFunction({intT(), intT()});
  const DTypeTerm progT = typeFunction({graphT(), graphT()});
  const DSmplDef inc{DDefFun{fn("inc", fT), {v("x", intT())}, {}, add(ref("x", intT()), num(1)),
                             at(fT, {"x", "+"})}};
  const DDefGraphVar r{v("r", graphT()), DGMap{fn("inc", fT), gv("g"), at(graphT())},
                       at(graphT(), {"inc", "g"})};
  const DProg prog{fn("main", progT),
                   {DGDefSmpl{inc, at(fT)}, DGDefGV{r, at(graphT())}},
                   gv("r"),
                   at(progT, {"inc", "r"})};
  const DRecordSpec rec{DConstructor{"N", at(intT())}, {{DField{"d", at(intT())}, DTInt{at(intT())}}},
                        at(intT())};
  return DProgramSpec{{rec}, prog, at(progT)};
}

// The file name joins the program name, __N and the number passed in, so 3 gives main__N3.lmb.
// Plain text leaves out the header lines and type annotations and writes operators infix, as in
// (x) + (1).
TEST(ProgramText, PlainFile) {
  const auto [name, text] = ppprintStrP(3, sampleProgram());
  EXPECT_EQ(name, "main__N3.lmb");
  EXPECT_EQ(text,
            "data N = N{d::Int} deriving (Eq, Show)\n"
            "main g = \n"
            "  let inc x = \n"
            "        (x) + (1);\n"
            "      r = gmap inc (g)\n"
            "  in r\n");
}

// The data declaration is the same as in the plain file. The typed text adds a header above main
// and above each definition, and the semicolon still goes after the last line of inc, which
// separates it from r.
TEST(ProgramText, TypedFile) {
  const auto [name, text] = pptprintStrP(3, sampleProgram());
  EXPECT_EQ(name, "main__N3.tlmb");
  EXPECT_EQ(text,
            "data N = N{d::Int} deriving (Eq, Show)\n"
            "main::((Graph Int Int) -> (Graph Int Int))  -- depends on inc,r\n"
            "main g = \n"
            "  let inc::(Int -> Int)  -- depends on x,+\n"
            "      inc x = \n"
            "        (((+) (x::Int) (1::Int))::Int);\n"
            "      r::(Graph Int Int)  -- depends on inc,g\n"
            "      r = (gmap inc (g::(Graph Int Int))::(Graph Int Int))\n"
            "  in (r::(Graph Int Int))\n");
  EXPECT_EQ(pptprintStrP(9, sampleProgram()).first, "main__N9.tlmb");
}

// Without definitions there is no let or in, and the result stands alone under the head line,
// indented by two. Without records the text starts directly with the program.
TEST(ProgramText, ProgramWithoutDefinitions) {
  const DTypeTerm progT = typeFunction({graphT(), graphT()});
  const DProgramSpec programSpec{{}, DProg{fn("p", progT), {}, gv("g"), at(progT, {"g"})}, at(progT)};
  EXPECT_EQ(pptprintStrP(1, programSpec).second,
            "p::((Graph Int Int) -> (Graph Int Int))  -- depends on g\n"
            "p g = \n"
            "  (g::(Graph Int Int))\n");
  EXPECT_EQ(ppprintStrP(1, programSpec), (std::pair<std::string, std::string>{"p__N1.lmb", "p g = \n  g\n"}));
  EXPECT_EQ(getPName(programSpec), "p");
}

// The check term, the DTermV2H termination and the tupled aggregator are refused for their kind,
// although their nodes are fully annotated. The variable x is of a printable kind and fails for
// its string annotations.
TEST(ProgramText, InternalErrors) {
  EXPECT_THROW(ppt(DExpr{DCheckTerm{num(1), at(intT())}}), InternalError);
  EXPECT_THROW(ppt(DTermination{DTermV2H{at(intT())}}), InternalError);
  // Only typed trees reach the typed printer.
  EXPECT_THROW(ppt(DExpr{DVExp{DVar{"x", ""}, ""}}), InternalError);
  EXPECT_THROW(ppt(DExpr{DAggr{DTupledAgg{{}, at(intT())}, num(1), DGenG{at(intT())}, {}, at(intT())}}),
               InternalError);
}

}  // namespace
}  // namespace lumbra
