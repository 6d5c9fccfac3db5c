#pragma once
// The user errors of code generation: constructs of a valid program that no target can print.
#include <string>

namespace lumbra {

// A String type or constant reached the generated code; `what` names it.
[[noreturn]] void failStrings(const std::string& what);

}  // namespace lumbra
