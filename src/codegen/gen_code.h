#pragma once
// The one door into code generation: names a program's output file and makes its text,
// target code or one of the three dumps.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ast/options.h"
#include "ast/tree.h"
#include "codegen/code_lines.h"
#include "ir/flags.h"
#include "normalize/normalized.h"

namespace lumbra {

// The output file name of program `progName`: "-o" when given, else for Giraph the name
// with its first character upper-cased and ".java", for Pregel+ the name and ".cpp". A dump
// without "-o" has no name: UserError naming the missing option.
std::string genCodeFileName(const std::string& progName, const Option& options);

// Throws the error of a dump without "-o"; nothing otherwise. The driver asks before it
// produces anything of a file.
void requireDumpOutputName(const Option& options);

// The flags the translation obeys: (-oec and not -smt, -ovh and not -smt, -omc).
GenIRFlags genIRFlags(const Option& options);

// The file text: the laid-out dump, or the target code rendered from its lines.
// `typed` is the type-checked program annotated with (type, "") pairs.
std::string genCode(const DProgramSpec& typed, const DNormalized& prog, const Option& options,
                    const std::vector<SolverResult>& results);

// The one (file name, text) pair of a program; the name is computed first and does not
// depend on the text.
std::vector<std::pair<std::string, std::string>> genCodeP(const DProgramSpec& typed,
                                                          const DNormalized& prog,
                                                          const Option& options,
                                                          const std::vector<SolverResult>& results);

// The same with the normalized program made only when it is needed, at most once: the tree
// dump "-a" with "-o" never needs it, so a program that does not normalize can be dumped.
std::vector<std::pair<std::string, std::string>> genCodeP(
    const DProgramSpec& typed, const std::function<DNormalized()>& normalize,
    const Option& options, const std::vector<SolverResult>& results);

// Two blanks per depth, the text, and a line feed after every line.
std::string renderCodeLines(const CodeLines& lines);

}  // namespace lumbra
