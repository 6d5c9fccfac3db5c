#pragma once
// The message of the UserError a piece of code throws, for tests of error texts.
#include <string>

#include "ast/error.h"

namespace lumbra::testing {

// The message of the UserError that f throws, or "no error" when it throws none.
template <class F>
std::string userErrorOf(F f) {
  try {
    f();
  } catch (const UserError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace lumbra::testing
