#pragma once
// The two ways a run ends early. Only main catches them.
#include <stdexcept>
#include <string>

namespace lumbra {

// An error in the user's input or command line; the message is shown as it stands.
struct UserError : std::runtime_error {
  explicit UserError(const std::string& message) : std::runtime_error(message) {}
};

// An inconsistency inside the compiler: a tree shape that no earlier stage produces.
struct InternalError : std::logic_error {
  explicit InternalError(const std::string& message)
      : std::logic_error("internal error: " + message) {}
};

}  // namespace lumbra
