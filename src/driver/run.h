#pragma once
// One run of the compiler, as main performs it.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lumbra {

// Reads the options from the command-line words (no words means "-h") and
// compiles each file in command-line order. While a file is being compiled,
// `currentFile` names it, so that main can frame an error that ends the run.
void runLumbra(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
               std::optional<std::string>& currentFile);

// Reports the error that ends the run: flushes `out`, then writes
// "lumbra: FILE: MESSAGE" (or "lumbra: MESSAGE" outside a file) to `err`.
// Returns the failure status, 1.
int reportFailure(const std::optional<std::string>& currentFile, const std::string& message,
                  std::ostream& out, std::ostream& err);

}  // namespace lumbra
