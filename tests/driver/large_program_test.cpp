// Programs that stress the compiler's size limits and the checks that run only when the
// phases are built: each compiles completely at level 10 or ends with a clear user error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ast/stack_guard.h"
#include "driver/run.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

// The outcome of compiling `source` with `-n 10`: the error message, or "no error", and
// the normalized text written for the program `prog` (empty when none was written).
struct Outcome {
  std::string error = "no error";
  std::string written;
};

Outcome compileAtLevel10(const std::string& tag, const std::string& source,
                         const std::string& prog = "prog") {
  const fs::path previous = fs::current_path();
  const fs::path dir =
      fs::temp_directory_path() / ("lumbra-large-" + std::to_string(::getpid()) + "-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("large.lmb", std::ios::binary) << source;
  Outcome outcome;
  runOnLargeStack([&] {
    std::ostringstream out, err;
    std::optional<std::string> file;
    try {
      runLumbra({"-n", "10", "large.lmb"}, out, err, file);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    return 0;
  });
  if (std::ifstream in(prog + "__N10.lmb", std::ios::binary); in) {
    std::ostringstream text;
    text << in.rdbuf();
    outcome.written = text.str();
  }
  fs::current_path(previous);
  fs::remove_all(dir);
  return outcome;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char* kRecord = "data D = D { a :: Int, b :: Int } deriving (Eq, Show)\n";

struct FunctionValueCase {
  const char* name;
  const char* program;
  const char* maker;
};

// A constructor applied to too few arguments types as a function; a vertex cannot hold one.
TEST(FunctionVertexValue, IsAUserErrorNamingTheComputation) {
  const std::vector<FunctionValueCase> cases = {
      {"gmap", "prog g = let f v = D 1\n         in gmap f g\n", "from the vertex function f"},
      {"loop",
       "prog g = let init v = D 1 ;\n             step v prev curr = D 2\n"
       "         in lumbra init step Fix g\n",
       "from the vertex functions init"},
  };
  for (const FunctionValueCase& c : cases) {
    const Outcome o = compileAtLevel10(c.name, std::string(kRecord) + c.program);
    EXPECT_EQ(o.error.rfind("the graph variable g", 0), 0u) << o.error;
    EXPECT_TRUE(contains(o.error, " gets vertex values of the type (Int -> D")) << o.error;
    EXPECT_TRUE(contains(o.error, c.maker)) << o.error;
    EXPECT_TRUE(contains(o.error, "; a vertex value cannot be a function")) << o.error;
    EXPECT_EQ(o.written, "") << c.name;
  }
}

// h_i x = h_(i-1) x + h_(i-1) x: the inlined program doubles with every level.
std::string doublingSums(int levels) {
  std::string s = "data E = E { a :: Int } deriving (Eq, Show)\nprog g = let h0 x = x + 1 ;\n";
  for (int i = 1; i <= levels; ++i)
    s += "             h" + std::to_string(i) + " x = h" + std::to_string(i - 1) + " x + h" +
         std::to_string(i - 1) + " x ;\n";
  return s + "             f v = E (h" + std::to_string(levels) + " (vid v))\n         in gmap f g\n";
}

TEST(ExponentialInlining, CompletesBelowTheSizeLimit) {
  const Outcome o = compileAtLevel10("doubling-small", doublingSums(8));
  EXPECT_EQ(o.error, "no error");
  EXPECT_TRUE(contains(o.written, "prog g = ")) << o.written.substr(0, 200);
  // Every call is gone: no function of the chain is left to call.
  EXPECT_FALSE(contains(o.written, "h7_")) << o.written.substr(0, 200);
}

// Twenty levels would copy about a million times the body of h0; the run stops at the size
// limit and names the call that crossed it.
TEST(ExponentialInlining, EndsAtTheSizeLimitNamingTheFunction) {
  const Outcome o = compileAtLevel10("doubling-large", doublingSums(20));
  EXPECT_EQ(o.error.rfind("inlining the call of user function h", 0), 0u) << o.error;
  EXPECT_TRUE(contains(o.error, " in function h")) << o.error;
  EXPECT_TRUE(contains(o.error, "makes the program larger than 1000000 expression nodes"))
      << o.error;
  EXPECT_EQ(o.written, "");
}

}  // namespace
}  // namespace lumbra
