#pragma once
// How a fuzz target judges one input: a user error is a correct answer to a bad program,
// everything else that escapes the compiler is a fault worth a crash report.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>

#include "ast/error.h"
#include "ast/stack_guard.h"

namespace lumbra::fuzz {

[[noreturn]] inline void finding(const char* kind, const char* message) {
  std::fprintf(stderr, "fuzz finding (%s): %s\n", kind, message);
  std::fflush(stderr);
  std::abort();
}

// Runs `body` on the large stack, as the compiler's main does, and aborts on any outcome but
// success or a UserError.
inline void runJudged(const std::function<void()>& body) {
  try {
    runOnLargeStack([&] {
      body();
      return 0;
    });
  } catch (const UserError&) {
  } catch (const InternalError& e) {
    finding("internal error", e.what());
  } catch (const std::bad_alloc&) {
    finding("out of memory", "std::bad_alloc");
  } catch (const std::exception& e) {
    finding("unexpected exception", e.what());
  } catch (...) {
    finding("unexpected exception", "not a std::exception");
  }
}

// Inside runJudged: a UserError ends only this part of the work.
inline void userErrorEnds(const std::function<void()>& body) {
  try {
    body();
  } catch (const UserError&) {
  }
}

}  // namespace lumbra::fuzz
