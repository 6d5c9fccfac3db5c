#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ast/error.h"
#include "driver/run.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

// Runs in a fresh folder that is also the working directory, where the outputs land.
class ProcessFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("lumbra-process-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static void source(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // Runs the words; returns the message of the error that ends the run, or "no error".
  std::string run(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    currentFile_.reset();
    try {
      runLumbra(words, out, err, currentFile_);
    } catch (const UserError& e) {
      return e.what();
    }
    return "no error";
  }

  // The files of the folder other than the sources, sorted.
  std::vector<std::string> outputs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".src") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::optional<std::string> currentFile_;

 private:
  fs::path previous_;
  fs::path dir_;
};

// The program written first is the last one worked on; its conversion error surfaces only
// after the two programs written after it have produced their files.
TEST_F(ProcessFileTest, ConversionErrorWaitsForItsProgram) {
  source("three.src", "pa g = let x = 1 + gmap f g in g ;\npb g = g ;\npc g = g\n");
  EXPECT_EQ(run({"-n", "1", "three.src"}), "graph expression is not allowed here (at 1:20)");
  EXPECT_EQ(outputs(), (std::vector<std::string>{"pb__N1.lmb", "pc__N1.lmb"}));
}

// The level is read once the file is parsed and before its first program is converted.
TEST_F(ProcessFileTest, LevelIsReadAfterParsingAndBeforeTheFirstProgram) {
  source("conv.src", "pa g = g ;\npb g = let x = 1 + gmap f g in g\n");
  source("syntax.src", "pa g = g ;\npb g = )\n");
  source("lexical.src", "pa g = ) ;\npb g = g #\n");
  const std::string badLevel = "the argument \"abc\" of option -n is not a decimal integer";
  EXPECT_EQ(run({"-n", "abc", "conv.src"}), badLevel);
  EXPECT_EQ(run({"-n", "abc", "syntax.src"}), "Parse error: ) at 2:8");
  EXPECT_EQ(run({"-n", "abc", "lexical.src"}), "\"lexical error at line 2, column 10\"");
  EXPECT_EQ(run({"-n", "abc"}), "no error");
  EXPECT_EQ(run({"-n", "0", "syntax.src"}), "Parse error: ) at 2:8");
  EXPECT_NE(run({"-n", "0", "conv.src"}), "no error");
  EXPECT_EQ(outputs(), std::vector<std::string>{});
}

// Files are done one after another: an error in a later file leaves the earlier outputs.
TEST_F(ProcessFileTest, FilesInCommandLineOrder) {
  source("one.src", "pa g = g\n");
  source("two.src", "pb g = g ;\npc g = let s w prev curr = 1 in g\n");
  EXPECT_EQ(run({"one.src", "-n", "-1", "two.src"}), "Parse error: variable name must be v at 2:14");
  EXPECT_EQ(currentFile_, "two.src");
  EXPECT_EQ(outputs(), std::vector<std::string>{"pa__N1.tlmb"});

  const std::string missing = run({"-n", "2", "one.src", "none.src", "two.src"});
  EXPECT_NE(missing.find("none.src"), std::string::npos) << missing;
  EXPECT_EQ(currentFile_, "none.src");
  EXPECT_EQ(outputs(), (std::vector<std::string>{"pa__N1.tlmb", "pa__N2.lmb"}));
}

}  // namespace
}  // namespace lumbra
