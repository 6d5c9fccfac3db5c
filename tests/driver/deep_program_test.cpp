// Deep but valid programs compile on the compiler's large stack, and a recursion that
// would exhaust a stack ends with a clear error instead of a crash.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ast/error.h"
#include "ast/stack_guard.h"
#include "driver/run.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

std::string header() { return "data D = D { a :: Int } deriving (Eq, Show)\n"; }

// h_i x = h_{i-1} (h_{i-1} x): each level doubles the chain that instantiation follows.
std::string doublingCalls(int levels) {
  std::string s = header() + "prog g = let h0 x = x + 1 ;\n";
  for (int i = 1; i <= levels; ++i)
    s += "             h" + std::to_string(i) + " x = h" + std::to_string(i - 1) + " (h" +
         std::to_string(i - 1) + " x) ;\n";
  return s + "             f v = D (h" + std::to_string(levels) + " (vid v))\n         in gmap f g\n";
}

// One flat let whose every definition reads the one before.
std::string flatChain(int n) {
  std::string s = header() + "prog g = let f v = let a0 = vid v ;\n";
  for (int i = 1; i < n; ++i)
    s += "      a" + std::to_string(i) + " = a" + std::to_string(i - 1) + " + 1 ;\n";
  return s + "      a" + std::to_string(n) + " = a" + std::to_string(n - 1) + " + 1 in D a" +
         std::to_string(n) + "\n         in gmap f g\n";
}

// Calls nested inside one another, as deep as the parser accepts.
std::string nestedCalls(int depth) {
  std::string call;
  for (int i = 0; i < depth; ++i) call += "h (";
  call += "vid v";
  call += std::string(static_cast<size_t>(depth), ')');
  return header() + "prog g = let h x = x + 1 ;\n f v = D (" + call + ")\n in gmap f g\n";
}

struct DeepCase {
  const char* name;
  std::string source;
};

class DeepProgram : public ::testing::TestWithParam<int> {};

std::vector<DeepCase> deepCases() {
  return {{"doubling_calls", doublingCalls(10)},
          {"flat_chain", flatChain(3000)},
          {"nested_calls", nestedCalls(990)}};
}

TEST_P(DeepProgram, NormalizesOnTheLargeStack) {
  const DeepCase c = deepCases()[static_cast<size_t>(GetParam())];
  const fs::path previous = fs::current_path();
  const fs::path dir = fs::temp_directory_path() /
                       ("lumbra-deep-" + std::to_string(::getpid()) + "-" + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("deep.lmb", std::ios::binary) << c.source;
  std::string outcome = "no error";
  runOnLargeStack([&] {
    std::ostringstream out, err;
    std::optional<std::string> file;
    try {
      runLumbra({"-n", "10", "deep.lmb"}, out, err, file);
    } catch (const std::exception& e) {
      outcome = e.what();
    }
    return 0;
  });
  const bool written = fs::exists("prog__N10.lmb");
  fs::current_path(previous);
  fs::remove_all(dir);
  EXPECT_EQ(outcome, "no error") << c.name;
  EXPECT_TRUE(written) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepProgram, ::testing::Range(0, 3),
                         [](const auto& info) { return std::string(deepCases()[static_cast<size_t>(info.param)].name); });

int descend(int n) {
  checkStackDepth();
  volatile char frame[512] = {};
  return n == 0 ? frame[0] : descend(n - 1) + frame[1];
}

// On a small stack the check fires long before the stack runs out.
TEST(StackGuard, EndsAnExhaustingRecursionWithAUserError) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{8} << 20), 0);
  std::string outcome = "no error";
  auto body = [](void* arg) -> void* {
    auto* result = static_cast<std::string*>(arg);
    try {
      descend(1 << 30);
    } catch (const UserError& e) {
      *result = e.what();
    }
    return nullptr;
  };
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, &outcome), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(outcome, "the program is nested too deeply to compile");
}

}  // namespace
}  // namespace lumbra
