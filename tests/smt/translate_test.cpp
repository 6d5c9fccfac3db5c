// The SMT-LIB texts of the prelude, records, top-level definitions and expressions.
#include "smt/translate.h"

#include <gtest/gtest.h>

#include "ast/builders.h"
#include "smt/smt_text.h"
#include "smt/unsupported.h"
#include "smt_helpers.h"

namespace lumbra::testing {
namespace {

// The step function's one local definition `t`, typed, of a program over V.
DExpr typedLocal(const std::string& expr) {
  // The step returns a constant record and ignores t, so the expression under test may have a type
  // that is no record, such as a number, a tuple or a string.
  const DProgramSpec p = typedProgram(
      "data V = V { d :: Int, f :: Bool } deriving (Eq, Show)\n"
      "p g = let init v = V 0 True ;\n"
      "          step v prev curr = let t = " + expr + " in V 0 True\n"
      "      in lumbra init step Fix g\n");
  // t has to stay the first local definition and a plain variable, since it is picked by position
  // and read as a DDefVar.
  return stepNamed(p, "step").defs.front().as<DDefVar>().body;
}

TEST(SmtTranslate, ExpressionTerms) {
  // prev, curr and val all read the same vertex constant |vx|. Equality depends on the operand
  // type, = for Bool and _eq for numbers, which is why the expressions are typed first.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"prev v .^ d - 1", "(- (d |vx|) (_rv 1))"},
      {"max (prev v .^ d) (curr v .^ d)", "(_max (d |vx|) (d |vx|))"},
      {"min (val v .^ d) 2", "(_min (d |vx|) (_rv 2))"},
      {"neg (prev v .^ d)", "(_neg (d |vx|))"},
      {"prev v .^ d * 2 + prev v .^ d / 4", "(_add (_mult (d |vx|) (_rv 2)) (_div (d |vx|) (_rv 4)))"},
      {"prev v .^ d == 0", "(_eq (d |vx|) (_rv 0))"},
      {"prev v .^ f == True", "(= (f |vx|) true)"},
      {"prev v .^ f != False", "(xor (f |vx|) false)"},
      {"prev v .^ d != 2", "(_neq (d |vx|) (_rv 2))"},
      {"prev v .^ d < 1 && prev v .^ d > 0", "(and (_lt (d |vx|) (_rv 1)) (_gt (d |vx|) (_rv 0)))"},
      {"prev v .^ d <= 3 || not (prev v .^ f)", "(or (<= (d |vx|) (_rv 3)) (not (f |vx|)))"},
      {"mod (prev v .^ d) 2", "(mod (d |vx|) (_rv 2))"},
      {"if prev v .^ f then 1.5 else 2.0", "(ite (f |vx|) (_rv 1.5) (_rv 2.0))"},
      {"V (prev v .^ d) False", "(v (d |vx|) false)"},
  };
  for (const auto& [expr, term] : cases) {
    // None of these expressions holds an aggregation, so an empty list of names is enough.
    const Translated t = genExpr({}, typedLocal(expr));
    EXPECT_EQ(t.text, term) << expr;
    EXPECT_TRUE(t.namesLeft.empty());
  }
}

TEST(SmtTranslate, AggregationsTakeNamesFromTheFront) {
  const DExpr e = typedLocal(
      "minimum [ prev u .^ d | (e, u) <- is v ] + sum [ prev u .^ d + e | (e, u) <- rs v ]");
  // Each aggregation is replaced as a whole by the next name, left to right, so the + e inside the
  // sum leaves no trace in the text. The unused |m3| is handed back.
  const Translated t = genExpr({"|m1|", "|m2|", "|m3|"}, e);
  EXPECT_EQ(t.text, "(_add |m1| |m2|)");
  EXPECT_EQ(t.namesLeft, std::vector<std::string>{"|m3|"});
  // Without aggregations the names stay untouched.
  EXPECT_EQ(genExpr({"|m1|"}, typedLocal("prev v .^ d")).namesLeft,
            std::vector<std::string>{"|m1|"});
  // The edge value.
  EXPECT_EQ(genExpr({}, *typedLocal("minimum [ e | (e, u) <- is v ]").as<DAggr>().body).text,
            "|e|");
}

TEST(SmtTranslate, WhatTheScriptsCannotExpress) {
  // The first case fails for want of a name, not because of its form: with names supplied, a
  // minimum translates, as the test before this one shows.
  for (const std::string expr : {
           "minimum [ prev u .^ d | (e, u) <- is v ]",  // an aggregation with no name left
           "(1, 2)",                                    // a tuple
           "\"text\"",                                  // a string
           "V 1 True != V 2 True",                      // != between records
       })
    EXPECT_THROW(genExpr({}, typedLocal(expr)), ScriptUnsupported) << expr;
}

TEST(SmtTranslate, Constants) {
  // SMT-LIB decimals have no exponent, so large and small doubles are written out in full: 1.25e-5
  // becomes 0.0000125. A whole double keeps its .0, while an Int has no point. 0.1 + 0.2 needs all
  // 17 significant digits to stay distinct from 0.3.
  const std::vector<std::pair<DConst, std::string>> cases{
      {DCInt{0, ""}, "(_rv 0)"},
      {DCInt{99999999, ""}, "(_rv 99999999)"},
      {DCBool{true, ""}, "true"},
      {DCBool{false, ""}, "false"},
      {DCDouble{1.0, ""}, "(_rv 1.0)"},
      {DCDouble{0.5, ""}, "(_rv 0.5)"},
      {DCDouble{0.05, ""}, "(_rv 0.05)"},
      {DCDouble{1.5e7, ""}, "(_rv 15000000.0)"},
      {DCDouble{0.0, ""}, "(_rv 0.0)"},
      {DCDouble{1.25e-5, ""}, "(_rv 0.0000125)"},
      {DCDouble{1e22, ""}, "(_rv 10000000000000000000000.0)"},
      {DCDouble{0.1 + 0.2, ""}, "(_rv 0.30000000000000004)"},
  };
  for (const auto& [c, text] : cases) EXPECT_EQ(genConst(c), text) << text;
  EXPECT_THROW(genConst(DCString{"\"s\"", ""}), ScriptUnsupported);
}

TEST(SmtTranslate, OperatorHeads) {
  // The second argument is the operand type. It decides the head of ==; the other operators here
  // are asked with an empty type, and a name such as f passes through unchanged.
  EXPECT_EQ(genOp("==", "Bool"), "=");
  EXPECT_EQ(genOp("==", "Int"), "_eq");
  EXPECT_EQ(genOp("==", "Double"), "_eq");
  EXPECT_EQ(genOp("-", ""), "-");
  EXPECT_EQ(genOp(">=", ""), ">=");
  EXPECT_EQ(genOp("f", ""), "f");
  // Despite its name, genEqOp gives the head for !=. For Bool that is xor, which is true exactly
  // when the two sides differ.
  EXPECT_EQ(genEqOp("Bool"), "xor");
  EXPECT_EQ(genEqOp("Int"), "_neq");
  EXPECT_EQ(genEqOp("Double"), "_neq");
  EXPECT_THROW(genEqOp("String"), ScriptUnsupported);
  EXPECT_EQ(toHL("Dist"), "dist");
  EXPECT_EQ(toHL("V"), "v");
}

TEST(SmtTranslate, RecordDatatype) {
  const DRecordSpec v{DConstructor{"V", ""},
                      {{DField{"d", ""}, DTInt{""}}, {DField{"f", ""}, DTBool{""}},
                       {DField{"k", ""}, DTInt{""}}, {DField{"r", ""}, DTDouble{""}}},
                      ""};
  // Int and Double fields share the sort _RP, and Bool stays Bool. The record name is the sort,
  // and its lower-case form v is the constructor.
  EXPECT_EQ(genRecord(v), "(declare-datatypes () ((V (v (d _RP) (f Bool) (k _RP) (r _RP)))))\n");
  // Only the Int fields d and k get an assertion; the Bool f and the Double r get none, though r
  // also has the sort _RP.
  EXPECT_EQ(assertRealFields("|vx|", v.fieldTypes),
            "(assert (_isReal (d |vx|)))(assert (_isReal (k |vx|)))");
  const DRecordSpec s{DConstructor{"S", ""}, {{DField{"name", ""}, DTString{""}}}, ""};
  EXPECT_THROW(genRecord(s), ScriptUnsupported);
}

TEST(SmtTranslate, Declarations) {
  // _RP also contains _pinf, _ninf and _nan, so a constant of that sort is declared together with
  // an _isReal assertion. Other sorts get the declaration alone. The trailing space is part of the
  // expected text.
  EXPECT_EQ(declareValue("|e|", "_RP"), "(declare-const |e| _RP) (assert (_isReal |e|)) ");
  EXPECT_EQ(declareValue("|w|", "D"), "(declare-const |w| D) ");
  EXPECT_EQ(declareValue("|m2|", "Bool"), "(declare-const |m2| Bool) ");
}

TEST(SmtTranslate, TopLevelDefinitions) {
  const DSmplDef noParams = DDefFun{DFunName{"f", ""}, {}, {}, expInt(1), ""};
  // A function without parameters stays a define-fun with an empty list, unlike a variable, which
  // becomes a constant and an assertion that fixes its value.
  EXPECT_EQ(genSmplDef(noParams), "(define-fun |f| () _RP (_rv 1))\n");
  EXPECT_EQ(genSmplDef(defFun("f", {"p1", "p2"}, {}, expBin("+", expVar("p1"), expVar("p2")))),
            "(define-fun |f| ((|p1| _RP) (|p2| _RP)) _RP (_add |p1| |p2|))\n");
  // The local j turns into a let inside the equation, so it is not visible to later definitions.
  EXPECT_EQ(genSmplDef(defVar("k", {defVar("j", {}, expInt(2))}, expVar("j"))),
            "(declare-const |k| _RP)\n(assert (= |k| (let ((|j| (_rv 2))) |j|)))\n");
  const DSmplDef tuple = DDefTuple{{DVar{"a", ""}, DVar{"b", ""}}, {}, expInt(1), ""};
  EXPECT_THROW(genSmplDef(tuple), ScriptUnsupported);
}

TEST(SmtTranslate, DeclarationBlocksAreTheRecordThenTheSimpleDefinitions) {
  const DProgramSpec p = typedProgram(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "p g = let k = 3 ;\n"
      "          init v = D k ;\n"
      "          step v prev curr = D (prev v .^ x) ;\n"
      "          h x = x + k\n"
      "      in lumbra init step Fix g\n");
  // init and step leave no block. The order matters because SMT-LIB needs a name declared before
  // its use: the record's sort comes first, and k precedes h, which refers to it.
  EXPECT_EQ(genDecls(p.records.front(), p.prog.defs),
            (std::vector<std::string>{"(declare-datatypes () ((D (d (x _RP)))))\n",
                                      "(declare-const |k| _RP)\n(assert (= |k| (_rv 3)))\n",
                                      "(define-fun |h| ((|x| _RP)) _RP (_add |x| |k|))\n"}));
}

TEST(SmtTranslate, LocalDefinitionsNestInDependencyOrder) {
  // a uses b, x uses neither: x, b, a.
  const std::vector<DSmplDef> defs{defVar("a", {}, expBin("+", expVar("b"), expInt(1))),
                                   defVar("x", {}, expInt(2)), defVar("b", {}, expInt(3))};
  // An SMT-LIB let binds its variables in parallel, so one cannot see another of the same let.
  // Hence each definition gets its own let, with b outside a.
  EXPECT_EQ(genBody({}, defs, expVar("a")).text,
            "(let ((|x| (_rv 2))) (let ((|b| (_rv 3))) (let ((|a| (_add |b| (_rv 1)))) |a|)))");
  // Already in dependency order: kept.
  const std::vector<DSmplDef> ordered{defVar("b", {}, expInt(3)),
                                      defVar("a", {}, expBin("+", expVar("b"), expInt(1)))};
  EXPECT_EQ(genBody({}, ordered, expVar("a")).text,
            "(let ((|b| (_rv 3))) (let ((|a| (_add |b| (_rv 1)))) |a|))");
  // A cycle still gives every definition once.
  const std::vector<DSmplDef> cycle{defVar("a", {}, expVar("b")), defVar("b", {}, expVar("a"))};
  // a and b need each other, so no order can satisfy both. Only the count is checked: sorting has
  // to end and drop nothing.
  EXPECT_EQ(sortLocalDefs(cycle).size(), 2u);
  // A local function cannot be expressed.
  EXPECT_THROW(genBody({}, {defFun("f", {"y"}, {}, expVar("y"))}, expInt(1)), ScriptUnsupported);
}

TEST(SmtTranslate, PreludeIsTwentyFourLinesAndAnEmptyOne) {
  const std::string& text = smtPrelude();
  std::vector<std::string> lines;
  size_t start = 0;
  // Each turn cuts one line and moves start just past its line feed. After the loop start equals
  // the text size only if nothing follows the last line feed.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  ASSERT_EQ(start, text.size()) << "the prelude ends with a line feed";
  // 24 lines and the empty one make 25. The fixed indices below rely on this count.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "(declare-datatypes () ((_RP _pinf _ninf _nan (_rv (_val Real)))))");
  EXPECT_EQ(lines[23], "(define-fun _max ((x _RP) (y _RP)) _RP (ite (_gt x y) x y))");
  EXPECT_EQ(lines[24], "");
  // Each definition (its first line and the continuation lines) balances its parentheses.
  int depth = 0;
  // depth carries over from line to line. A line has to begin with two spaces exactly when the
  // definition before it is still open, so a missing or extra parenthesis shows up at the next
  // line.
  for (size_t i = 0; i < 24; ++i) {
    const bool continuation = lines[i].rfind("  ", 0) == 0;
    EXPECT_EQ(continuation, depth != 0) << "line " << i + 1;
    for (char c : lines[i]) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
  }
  EXPECT_EQ(depth, 0);
}

}  // namespace
}  // namespace lumbra::testing
