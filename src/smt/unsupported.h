#pragma once
// The one failure of building a solver script that is no fault of the compiler: the
// program is valid but uses something the scripts cannot express. The solver check then
// counts as not proved instead of ending the run.
#include <stdexcept>
#include <string>

namespace lumbra {

struct ScriptUnsupported : std::runtime_error {
  explicit ScriptUnsupported(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace lumbra
