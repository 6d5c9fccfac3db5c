// The "-i" dump of every program the repository holds: the examples and every golden fixture
// that normalizes either translates into balanced constructor syntax or ends with a user
// error, never with an internal error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ast/error.h"
#include "ast/show.h"
#include "check/typecheck.h"
#include "codegen/layout.h"
#include "front/parse.h"
#include "ir/gen_ir.h"
#include "normalize/normalized.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> sourceFiles() {
  std::vector<fs::path> files;
  const fs::path root(LUMBRA_SOURCE_DIR);
  for (const fs::path& dir : {root / "examples", root / "tests" / "golden"})
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() == ".lmb" &&
          entry.path().parent_path().filename() != "expected")
        files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Constructor syntax: brackets balanced and matched outside string literals, every string
// literal closed, no line feed, and the root constructor first.
std::string syntaxProblem(const std::string& text) {
  if (text.rfind("IRProg \"", 0) != 0) return "does not start with IRProg";
  std::vector<char> open;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      if (i >= text.size()) return "unterminated string";
    } else if (c == '(' || c == '[') {
      open.push_back(c == '(' ? ')' : ']');
    } else if (c == ')' || c == ']') {
      if (open.empty() || open.back() != c) return "unmatched " + std::string(1, c);
      open.pop_back();
    } else if (c == '\n') {
      return "line feed";
    }
  }
  return open.empty() ? "" : "unclosed bracket";
}

TEST(IRDumpAll, EveryNormalizingProgramTranslatesOrFailsClearly) {
  const GenIRFlags flagSets[] = {{false, false, false}, {true, true, true}};
  int translated = 0;
  for (const fs::path& file : sourceFiles()) {
    std::vector<DProgramSpec> programs;
    try {
      programs = parseString(readFile(file));
    } catch (const UserError&) {
      continue;  // a fixture of a front-end error
    }
    for (const DProgramSpec& parsed : programs) {
      std::optional<DNormalized> normalized;
      try {
        normalized = normalizationAllP(typing0(parsed).first, defaultOpt());
      } catch (const UserError&) {
        continue;  // does not normalize
      }
      for (const GenIRFlags& flags : flagSets) {
        SCOPED_TRACE(file.string() + " " + normalized->progName + " flags " +
                     std::to_string(flags.elimComm));
        try {
          const std::string text = show(genIR(flags, {}, *normalized));
          EXPECT_EQ(syntaxProblem(text), "");
          EXPECT_EQ(removeLayout(layoutText(text)), text);
          ++translated;
        } catch (const UserError& e) {
          EXPECT_NE(std::string(e.what()), "");
        } catch (const InternalError& e) {
          ADD_FAILURE() << e.what();
        }
      }
    }
  }
  EXPECT_GT(translated, 20);
}

}  // namespace
}  // namespace lumbra
