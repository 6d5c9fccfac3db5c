/*
 * Checks the last step from a checked program to output text: the choice of file name, the options
 * turned into translation flags, the rendering of indented lines, the tree dumps and the refusal
 * of unusable program names. Tests with a source text parse, type-check and normalize it first,
 * because genCode takes both the typed and the normalized form, and the two tree dumps each show a
 * different one. Errors are compared through userErrorOf, which gives "no error" when nothing is
 * thrown.
 */
#include "codegen/gen_code.h"

#include <gtest/gtest.h>

#include <string>

#include "ast/error.h"
#include "ast/show.h"
#include "check/typecheck.h"
#include "codegen/layout.h"
#include "front/parse.h"
#include "user_error.h"

namespace lumbra {
namespace {

using lumbra::testing::userErrorOf;

Option withMode(TargetSystem mode, std::optional<std::string> output = std::nullopt) {
  Option o = defaultOpt();
  o.genMode = mode;
  o.outputFile = std::move(output);
  return o;
}

TEST(GenCode, OutputFileNames) {
  const struct {
    std::string prog;
    TargetSystem mode;
    std::optional<std::string> output;
    std::string expected;
  } cases[] = {
      {"pagerank", TargetSystem::Giraph, std::nullopt, "Pagerank.java"},
      {"sssp", TargetSystem::PregelPlus, std::nullopt, "sssp.cpp"},
      {"_bfs", TargetSystem::Giraph, std::nullopt, "_bfs.java"},
      {"_bfs", TargetSystem::PregelPlus, std::nullopt, "_bfs.cpp"},
      {"Big", TargetSystem::Giraph, std::nullopt, "Big.java"},
      {"sssp", TargetSystem::PregelPlus, "out.txt", "out.txt"},
      {"sssp", TargetSystem::ASTOnly, "dir/tree", "dir/tree"},
      {"sssp", TargetSystem::IROnly, "-h", "-h"},
  };
  // Without an output name, the Giraph mode raises the first letter and adds .java, so pagerank
  // gives Pagerank.java, while _bfs has no letter there to raise. The PregelPlus mode keeps the
  // name and adds .cpp. A given name is taken as it stands, with no ending added, even when it
  // looks like an option.
  for (const auto& c : cases)
    EXPECT_EQ(genCodeFileName(c.prog, withMode(c.mode, c.output)), c.expected) << c.prog;
}

TEST(GenCode, DumpWithoutOutputNameIsAnError) {
  const struct {
    TargetSystem mode;
    std::string option;
  } cases[] = {{TargetSystem::IROnly, "-i"}, {TargetSystem::ASTOnly, "-a"},
               {TargetSystem::NASTOnly, "-na"}};
  for (const auto& c : cases) {
    const std::string expected =
        "the dump " + c.option + " has no default file name: give the output file with -o";
    EXPECT_EQ(userErrorOf([&] { genCodeFileName("p", withMode(c.mode)); }), expected);
    EXPECT_EQ(userErrorOf([&] { requireDumpOutputName(withMode(c.mode)); }), expected);
  }
  EXPECT_EQ(userErrorOf([] { requireDumpOutputName(withMode(TargetSystem::Giraph)); }), "no error");
}

TEST(GenCode, TranslationFlags) {
  const struct {
    bool oec, ovh, omc, smt;
    GenIRFlags expected;
  } cases[] = {
      {false, false, false, false, {false, false, false}},
      {true, false, false, false, {true, false, false}},
      {true, true, true, false, {true, true, true}},
      {true, true, false, true, {false, false, false}},
      {false, false, true, true, {false, false, true}},
      {false, true, false, false, {false, true, false}},
  };
  // useSmt turns off the first two flags but not the third: oec, ovh and smt together give three
  // times false, while omc with smt still gives true for the third flag.
  for (const auto& c : cases) {
    Option o = defaultOpt();
    o.elimCommOpt = c.oec;
    o.useV2HOpt = c.ovh;
    o.useMsgCombOpt = c.omc;
    o.useSmt = c.smt;
    EXPECT_EQ(genIRFlags(o), c.expected) << c.oec << c.ovh << c.omc << c.smt;
  }
}

TEST(GenCode, RenderingCodeLines) {
  EXPECT_EQ(renderCodeLines({}), "");
  // Each depth adds two blanks, also before an empty text, which is why the third line is two
  // blanks and a line end.
  EXPECT_EQ(renderCodeLines({{0, "class A"}, {2, "break;"}, {1, ""}, {0, "}"}}),
            "class A\n    break;\n  \n}\n");
}

struct Program {
  DProgramSpec typed;
  DNormalized normalized;
};

Program program(const std::string& source) {
  // Normalization reads the typed tree, so typing has to come first. The call of front() needs a
  // source that holds at least one program.
  const DProgramSpec typed = typing0(parseString(source).front()).first;
  return {typed, normalizationAllP(typed, defaultOpt())};
}

const char* const kSssp =
    "data D = D { dist :: Int } deriving (Eq, Show)\n"
    "sssp g = let init v = D (if vid v == 0 then 0 else 99999999) ;\n"
    "             step v prev curr = D (min (prev v .^ dist) (minimum [ prev u .^ dist + e | "
    "(e, u) <- is v ]))\n"
    "         in lumbra init step Fix g\n";

// The tree dumps never translate the program, so they work for programs the translation
// rejects; their text is the value's one-line text, laid out.
TEST(GenCode, TreeDumpsAreTheLaidOutValues) {
  const Program p = program(kSssp);
  const std::string tree = genCode(p.typed, p.normalized, withMode(TargetSystem::ASTOnly, "o"), {});
  // Comparing after removeLayout keeps the test independent of where the lines break, while show
  // still fixes the content exactly.
  EXPECT_EQ(removeLayout(tree), show(p.typed));
  EXPECT_EQ(tree.rfind("DProgramSpec [", 0), 0u) << tree.substr(0, 100);
  EXPECT_NE(tree.find("(DTypeTerm \"Int\" [],\"\")"), std::string::npos);

  const std::string normalized =
      genCode(p.typed, p.normalized, withMode(TargetSystem::NASTOnly, "o"), {});
  EXPECT_EQ(removeLayout(normalized), show(p.normalized));
  EXPECT_EQ(normalized.rfind("DNormalized \"sssp\" [] [", 0), 0u) << normalized.substr(0, 100);
  EXPECT_NE(normalized.find("DASTData {typeOf = DTypeTerm \"Int\" [], depOf = "), std::string::npos);
}

// A class cannot be named after a program whose name holds a prime; the dumps still work.
TEST(GenCode, ProgramNameWithPrimeHasNoTargetCode) {
  // The name occurs once in the source, so replacing the first match is enough to rename the
  // program.
  const std::string source = std::string(kSssp).replace(std::string(kSssp).find("sssp"), 4, "ss'");
  const Program p = program(source);
  // If the prime were lost in parsing or normalizing, the error checks below would fail for a
  // misleading reason, so the test stops here first.
  ASSERT_EQ(p.normalized.progName, "ss'");
  const std::string expected =
      "the program name ss' contains ', which cannot stand in a Java or C++ class name; rename "
      "the program to generate code (the dumps -a, -na and -i accept it)";
  for (TargetSystem mode : {TargetSystem::Giraph, TargetSystem::PregelPlus})
    EXPECT_EQ(userErrorOf([&] { genCodeP(p.typed, p.normalized, withMode(mode), {}); }), expected);
  EXPECT_EQ(userErrorOf([&] { genCode(p.typed, p.normalized, withMode(TargetSystem::ASTOnly, "o"), {}); }),
            "no error");
}

}  // namespace
}  // namespace lumbra
