#include "driver/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ast/error.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumbra-output-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(OutputTest, ReplacesTheFileAndLeavesNoTemporary) {
  const fs::path out = dir_ / "p__N1.lmb";
  std::ofstream(out) << "old contents that are longer";
  writeOutputFile(out.string(), "new\n", InputFiles({}));
  EXPECT_EQ(readFile(out), "new\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(OutputTest, RefusesAnInputFileEvenUnderAnotherName) {
  const fs::path src = dir_ / "prog.lmb";
  std::ofstream(src) << "source";
  fs::create_hard_link(src, dir_ / "alias.lmb");
  const InputFiles inputs({src.string()});
  for (const fs::path& p : {src, dir_ / "alias.lmb", dir_ / "." / "prog.lmb"}) {
    EXPECT_THROW(writeOutputFile(p.string(), "x", inputs), UserError) << p;
  }
  EXPECT_EQ(readFile(src), "source");
  writeOutputFile((dir_ / "other.lmb").string(), "x", inputs);
  EXPECT_EQ(readFile(dir_ / "other.lmb"), "x");
}

TEST_F(OutputTest, MissingFolderIsAUserError) {
  EXPECT_THROW(writeOutputFile((dir_ / "no" / "such" / "f.lmb").string(), "x", InputFiles({})),
               UserError);
}

}  // namespace
}  // namespace lumbra
