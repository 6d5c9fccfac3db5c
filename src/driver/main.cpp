#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ast/stack_guard.h"
#include "driver/run.h"

namespace {

// The only place that catches: any error ends the run with its message on
// standard error and status 1. UserError and InternalError are std::exceptions
// whose message is shown as it stands.
int runMain(int argc, char** argv) {
  std::optional<std::string> currentFile;
  try {
    lumbra::runLumbra(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                      currentFile);
  } catch (const std::bad_alloc&) {
    return lumbra::reportFailure(currentFile, "out of memory", std::cout, std::cerr);
  } catch (const std::exception& e) {
    return lumbra::reportFailure(currentFile, e.what(), std::cout, std::cerr);
  } catch (...) {
    return lumbra::reportFailure(currentFile, "unexpected failure", std::cout, std::cerr);
  }
  return 0;
}

}  // namespace

// The compiler runs on a large stack so that deep but valid programs compile; the
// recursive passes check what is left of it and end with a clear error before it runs out.
int main(int argc, char** argv) {
  return lumbra::runOnLargeStack([&] { return runMain(argc, argv); });
}
