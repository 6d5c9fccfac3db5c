/*
 * Tests the entry points of the front end, from source text or a file on disk to converted program
 * trees. parseString and parseFile return finished specs, while parseFilePP returns a list of
 * parsed programs that convertParsed turns into specs one at a time. Programs come back in reverse
 * source order, so index 0 is the one written last, and many expected values rest on that.
 * SourceFile puts the text on disk, errorOf captures the message of a user error, and the later
 * tests push random, deeply nested and very large inputs through the same calls.
 */
#include "front/parse.h"

#include <gtest/gtest.h>

#include "user_error.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

// A source file in a fresh temporary folder, removed with the test.
class SourceFile {
 public:
  // The random suffix makes a clash between tests that run at once unlikely. Binary mode writes
  // line breaks unchanged, and the unnamed stream is closed at the end of its statement, so the
  // text is on disk before a test parses it.
  explicit SourceFile(const std::string& text) {
    dir_ = fs::temp_directory_path() /
           ("lumbra_parse_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    path_ = (dir_ / "input.lmb").string();
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~SourceFile() { fs::remove_all(dir_); }
  const std::string& path() const { return path_; }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
  std::string path_;
};

std::vector<std::string> recordNames(const std::vector<DRecordSpec>& records) {
  std::vector<std::string> names;
  for (const DRecordSpec& r : records) names.push_back(r.name.name);
  return names;
}

template <class F>
std::string errorOf(F run) {
  return testing::userErrorOf(run);
}

TEST(ParseEntry, EveryProgramGetsTheRecordsOfTheFile) {
  const SourceFile file(
      "data R1 = R1 { a :: Int } data R2 = R2 { b :: Int } pa g = g ;\n"
      "data R3 = R3 { c :: Int } pb g = g ;\n"
      "data R1 = R1 { z :: Bool } pc g = g");
  const std::vector<ParsedProgram> parsed = parseFilePP(file.path());
  ASSERT_EQ(parsed.size(), 3u);
  // The groups run from the last program to the first, with source order inside a group: R1 of pc,
  // R3 of pb, then R1 and R2 of pa. The repeated name R1 is kept, not merged.
  const std::vector<std::string> all = {"R1", "R3", "R1", "R2"};
  std::vector<std::string> programNames;
  for (const ParsedProgram& p : parsed) {
    EXPECT_EQ(recordNames(p.records), all);
    const DProgramSpec programSpec = convertParsed(p);
    EXPECT_EQ(programSpec.records, p.records);
    programNames.push_back(programSpec.prog.name.as<DFunName>().name);
  }
  EXPECT_EQ(programNames, (std::vector<std::string>{"pc", "pb", "pa"}));
  // Annotations are empty throughout, records included.
  EXPECT_EQ(show(parsed[0].records[0]),
            "DRecordSpec (DConstructor \"R1\" \"\") [(DField \"z\" \"\",DTBool \"\")] \"\"");
  // parsed[2] is pa, written first. AlexPn is how positions print in a first-stage tree, so its
  // absence shows that conversion dropped them.
  EXPECT_EQ(show(convertParsed(parsed[2])).find("AlexPn"), std::string::npos);
}

TEST(ParseEntry, OwnRecordsOnlyWithoutTheFile) {
  // A record goes to the program it precedes, and the order is reversed: specs[0] is q without
  // records, specs[1] is p with A.
  const std::vector<DProgramSpec> specs =
      parseString("data A = A { a :: Int } p g = g ; q g = g");
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_TRUE(specs[0].records.empty());
  EXPECT_EQ(recordNames(specs[1].records), std::vector<std::string>{"A"});

  const SourceFile file("q g = g");
  EXPECT_TRUE(parseFilePP(file.path()).at(0).records.empty());
  EXPECT_EQ(parseFile(file.path()), parseString("q g = g"));
}

// A program is converted only when it is asked for, so its conversion error waits until
// then, while syntax errors anywhere end the parse of the whole file.
TEST(ParseEntry, ConversionWaitsUntilAProgramIsNeeded) {
  const SourceFile file("a g = let x = 1 + gmap f g in g ; b g = g ; c g = g");
  const std::vector<ParsedProgram> parsed = parseFilePP(file.path());
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(convertParsed(parsed[0]).prog.name.as<DFunName>().name, "c");
  EXPECT_EQ(convertParsed(parsed[1]).prog.name.as<DFunName>().name, "b");
  // The program a is at index 2 because of the reversed order, and column 19 is where gmap stands,
  // a graph expression used as an operand of +.
  EXPECT_EQ(errorOf([&] { convertParsed(parsed[2]); }),
            "graph expression is not allowed here (at 1:19)");

  const SourceFile broken("a g = g ; b g = ) ; c g = g");
  EXPECT_EQ(errorOf([&] { parseFilePP(broken.path()); }), "Parse error: ) at 1:17");
}

TEST(ParseEntry, FilesThatCannotBeRead) {
  // The folder is new, so missing.lmb is not in it, and the folder itself serves as a path that
  // exists but is no regular file. Only the path is looked for in the messages, which leaves their
  // wording free.
  const SourceFile file("p g = g");
  const std::string missing = file.dir() + "/missing.lmb";
  const std::string message = errorOf([&] { parseFilePP(missing); });
  EXPECT_NE(message.find(missing), std::string::npos) << message;
  const std::string dirMessage = errorOf([&] { parseFilePP(file.dir()); });
  EXPECT_NE(dirMessage.find(file.dir()), std::string::npos) << dirMessage;
  EXPECT_NE(errorOf([&] { parseFile(missing); }).find(missing), std::string::npos);

  const SourceFile empty("");
  EXPECT_EQ(errorOf([&] { parseFilePP(empty.path()); }), "Parse error: unexpected end of input");
}

TEST(ParseEntry, ExamplePrograms) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(LUMBRA_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".lmb") continue;
    ++seen;
    const std::vector<ParsedProgram> parsed = parseFilePP(entry.path().string());
    ASSERT_EQ(parsed.size(), 1u) << entry.path();
    const DProgramSpec programSpec = convertParsed(parsed[0]);
    EXPECT_EQ(programSpec.prog.name.as<DFunName>().name, entry.path().stem().string());
    EXPECT_FALSE(programSpec.records.empty()) << entry.path();
  }
  // Without this check a folder with no examples would pass, since the loop would have nothing to
  // test.
  EXPECT_GT(seen, 0);
}

// Whatever the input, the front end ends with trees or with a user error.
void expectTreesOrUserError(const std::string& text) {
  try {
    parseString(text);
  } catch (const UserError&) {
  }
}

TEST(ParseEntry, RandomInputsEndInTreesOrUserErrors) {
  // The fixed seed with plain modulo gives the same inputs on each run, so a failure can be
  // repeated; the standard distributions may differ between libraries.
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    std::string bytes(random() % 80, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    expectTreesOrUserError(bytes);
  }
  // Token soups and mutations of a valid program reach deeper into the grammar.
  const std::vector<std::string> words = {
      "p", "g", "v", "e", "u", "x", "f", "(", ")", "[", "]", "{", "}", "=", ";", ",", "let", "in",
      "if", "then", "else", "+", "-", "*", "/", "==", "&&", "||", "<", "`", ".^", "|", "<-", "is",
      "rs", "gof", "prev", "curr", "val", "sum", "random", "lumbra", "gmap", "gzip", "giter", "Fix",
      "Iter", "Until", "While", "\\", "->", "data", "deriving", "::", "Int", "Pair", "R", "1", "2.5",
      "True", "\"s\""};
  const std::vector<std::string> program = {
      "data", "R", "=", "R", "{", "d", "::", "Int", "}", "p", "g", "=", "let", "i", "v", "=", "R",
      "0", ";", "s", "v", "prev", "curr", "=", "R", "(", "minimum", "[", "prev", "u", ".^", "d",
      "+", "e", ".^", "w", "|", "(", "e", ",", "u", ")", "<-", "is", "v", "]", ")", "in", "lumbra",
      "i", "s", "Fix", "g"};
  const auto join = [](const std::vector<std::string>& tokens) {
    std::string text;
    // The space keeps neighbours apart: without it the words 1 and 2.5 would read as 12.5.
    for (const std::string& t : tokens) text += t + " ";
    return text;
  };
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::string> soup(1 + random() % 30);
    for (std::string& w : soup) w = words[random() % words.size()];
    expectTreesOrUserError(join(soup));

    std::vector<std::string> mutated = program;
    // The index is below the size, so erase and overwrite hit an existing token and an insert
    // lands before one. With a single edit the rest of the program stays intact.
    const std::size_t at = random() % mutated.size();
    switch (random() % 3) {
      case 0: mutated.erase(mutated.begin() + at); break;
      case 1: mutated.insert(mutated.begin() + at, words[random() % words.size()]); break;
      default: mutated[at] = words[random() % words.size()]; break;
    }
    expectTreesOrUserError(join(mutated));
  }
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  // n must not be negative, as it would turn into a huge unsigned size here. Zero gives an empty
  // string.
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ParseEntry, DeepNestingIsRefused) {
  const int n = 100000;
  // Operator chains need no brackets to be deep, since each operator adds a level to the tree. n
  // Pairs with two arguments each need n + 1 Int leaves. The last text never closes its brackets,
  // yet it must report the depth and not the end of input.
  const std::vector<std::string> deep = {
      "p g = " + repeat("(", n) + "g" + repeat(")", n),
      "p g = let x = " + repeat("f (", n) + "1" + repeat(")", n) + " in g",
      "p g = let x = " + repeat("-(", n) + "y" + repeat(")", n) + " in g",
      "p g = let x = " + repeat("1 + ", n) + "1 in g",
      "p g = let x = " + repeat("a || ", n) + "b in g",
      "p g = let x = " + repeat("random ", n) + "0" + repeat(" [1 | u <- g]", n) + " in g",
      "p g = let " + repeat("x = let ", n) + "y = 1" + repeat(" in y", n) + " in g",
      "data R = R { a :: " + repeat("Pair ", n) + repeat("Int ", n + 1) + "} p g = g",
      "data R = R { a :: " + repeat("(", n) + "Int" + repeat(")", n) + "} p g = g",
      "p g = " + repeat("(", n),
  };
  for (const std::string& text : deep) {
    const std::string message = errorOf([&] { parseString(text); });
    EXPECT_EQ(message.rfind("program nested too deeply (at ", 0), 0u)
        << message << " for " << text.substr(0, 40);
  }
}

TEST(ParseEntry, NestingWithinTheLimitsParses) {
  const std::vector<DProgramSpec> parens = parseString("p g = " + repeat("(", 3000) + "g" +
                                                       repeat(")", 3000));
  EXPECT_EQ(show(parens.at(0).prog.result), "DGVar (DVar \"g\" \"\") \"\"");

  // A long chain of operators is a deep tree: the recursive walks over it stay within the
  // C++ stack.
  const std::string chain = "p g = let x = " + repeat("1 + ", 900) + "1 in g";
  EXPECT_EQ(parseString0(chain), parseString0(chain));
  const std::vector<DProgramSpec> specs = parseString(chain);
  const std::string text = show(specs);
  std::size_t plusses = 0;
  for (std::size_t at = text.find("DBinOp \"+\""); at != std::string::npos;
       at = text.find("DBinOp \"+\"", at + 1)) {
    ++plusses;
  }
  EXPECT_EQ(plusses, 900u);
}

TEST(ParseEntry, LargeFile) {
  // About 10 MB: a long comment, then definitions up to the size.
  std::string text = "{- " + repeat("a comment line {- nested -} with words\n", 200000) + "-}\n";
  text += "p g = let\n";
  const std::string literal = "\"" + repeat("a long literal ", 6) + "\"";
  for (int i = 0; text.size() < 10'000'000; ++i) {
    text += "  name" + std::to_string(i) + " = f " + literal + " (a, b) + 1 ;\n";
  }
  text += "  last = 0\n  in g\n";
  const SourceFile file(text);
  const std::vector<ParsedProgram> parsed = parseFilePP(file.path());
  ASSERT_EQ(parsed.size(), 1u);
  const DProgramSpec programSpec = convertParsed(parsed[0]);
  // The comment takes 200000 times 39 bytes, or 7.8 MB, which leaves about 2.2 MB for definitions
  // of some 120 bytes each. That makes around 18,000 of them, well over the bound.
  EXPECT_GT(programSpec.prog.defs.size(), 10000u);
}

}  // namespace
}  // namespace lumbra
