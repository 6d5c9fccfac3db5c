#pragma once
// The command line: options and file names, and the help text.
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "ast/options.h"

namespace lumbra {

// Scans the command-line words (without the program name) from left to right,
// starting from defaultOpt(). Returns the options and the file names in
// command-line order. Writes the help text to `out` when it meets "-h" (which
// ends the scan and drops every file name) and a line for each unknown option
// to `err`. Throws UserError when an option's argument is missing.
std::pair<Option, std::vector<std::string>> getOpts(const std::vector<std::string>& words,
                                                    std::ostream& out, std::ostream& err);

// Writes the 23 lines of the help text, each followed by a newline.
void printHelp(std::ostream& out);

}  // namespace lumbra
