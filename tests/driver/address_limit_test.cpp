// The compiler's own allocator and large stack reserve address space up front; under a
// tight limit on address space (ulimit -v) it must fall back to what the limit allows and
// compile as before, not end with "out of memory".
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ast/sanitizers.h"
#include "spawn_to_files.h"

namespace fs = std::filesystem;

namespace {

// The sanitizer's shadow memory alone passes any such limit.
constexpr bool kSanitized = LUMBRA_ASAN;

TEST(AddressLimit, CompilesAnExampleWithin64MiB) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
  const fs::path dir = fs::temp_directory_path() / ("lumbra-limit-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(LUMBRA_SOURCE_DIR) / "examples" / "sssp.lmb", dir / "sssp.lmb");
  const pid_t pid = lumbra::child_process::spawnToFiles(
      {"prlimit", "--as=" + std::to_string(64 << 20), "--", LUMBRA_BINARY, "sssp.lmb"},
      dir.string(), (dir / "out.txt").string(), (dir / "err.txt").string());
  ASSERT_GT(pid, 0) << "prlimit could not be started";
  const int status = lumbra::child_process::waitForExit(pid);
  const bool written = fs::exists(dir / "Sssp.java");
  std::string err;
  if (FILE* f = std::fopen((dir / "err.txt").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) err += buf;
    std::fclose(f);
  }
  fs::remove_all(dir);
  EXPECT_EQ(status, 0) << err;
  EXPECT_TRUE(written);
}

}  // namespace
