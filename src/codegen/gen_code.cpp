/*
 * Chooses the output file name and produces the file's text for the selected output kind. genCodeP
 * ties the steps together: it checks the dump options, settles the name, then gets the text from
 * genCode, which either lays out a tree or translates to IR, has the target's generator print code
 * lines and renders them. Normalization is put off until a step asks for it. Option errors are
 * raised before any text is made.
 */
#include "codegen/gen_code.h"

#include <iostream>
#include <optional>

#include "ast/error.h"
#include "ast/show.h"
#include "codegen/assembly.h"
#include "codegen/giraph_generator.h"
#include "codegen/layout.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/pregelplus_parts.h"
#include "ir/gen_ir.h"

namespace lumbra {

namespace {

// The option that selects a dump, or null for target code.
const char* dumpOption(TargetSystem mode) {
  switch (mode) {
    case TargetSystem::IROnly:
      return "-i";
    case TargetSystem::ASTOnly:
      return "-a";
    case TargetSystem::NASTOnly:
      return "-na";
    default:
      return nullptr;
  }
}

// Only ASCII a to z change, whatever the locale; other characters pass through.
char upperFirst(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Both targets turn the program name into class and function names.
void requireIdentifierName(const std::string& progName) {
  if (progName.find('\'') != std::string::npos)
    throw UserError("the program name " + progName +
                    " contains ', which cannot stand in a Java or C++ class name; rename the "
                    "program to generate code (the dumps -a, -na and -i accept it)");
}

}  // namespace

void requireDumpOutputName(const Option& options) {
  if (options.outputFile) return;
  // NoSystem gets past this check, since dumpOption returns null for it too; genCodeFileName and
  // genCode reject it themselves.
  if (const char* option = dumpOption(options.genMode))
    throw UserError(std::string("the dump ") + option +
                    " has no default file name: give the output file with -o");
}

std::string genCodeFileName(const std::string& progName, const Option& options) {
  if (options.outputFile) return *options.outputFile;
  // Dumps without an output file end here with a UserError, so the InternalError at the end is
  // left for kinds that have neither a default name nor a dump option.
  requireDumpOutputName(options);
  if (options.genMode == TargetSystem::Giraph) {
    std::string name = progName;
    if (!name.empty()) name[0] = upperFirst(name[0]);
    return name + ".java";
  }
  if (options.genMode == TargetSystem::PregelPlus) return progName + ".cpp";
  throw InternalError("no output file name for the output kind " +
                      targetSystemName(options.genMode));
}

GenIRFlags genIRFlags(const Option& options) {
  // The first two optimizations are switched off by useSmt, while message combining is independent
  // of it: with all four options set the result is false, false, true.
  return GenIRFlags{options.elimCommOpt && !options.useSmt, options.useV2HOpt && !options.useSmt,
                    options.useMsgCombOpt};
}

std::string genCode(const DProgramSpec& typed, const DNormalized& prog, const Option& options,
                    const std::vector<SolverResult>& results) {
  switch (options.genMode) {
    case TargetSystem::IROnly:
      return layoutText(show(genIR(genIRFlags(options), results, prog)));
    case TargetSystem::ASTOnly:
      return layoutText(show(typed));
    case TargetSystem::NASTOnly:
      return layoutText(show(prog));
    case TargetSystem::Giraph:
    case TargetSystem::PregelPlus: {
      // Checked before the translation, so a bad name fails at once. The dumps skip the check
      // because they form no class name.
      requireIdentifierName(prog.progName);
      const IRProg ir = genIR(genIRFlags(options), results, prog);
      if (options.genMode == TargetSystem::Giraph)
        return renderCodeLines(ggIRProg(GiraphGenerator(), 0, options, ir));
      // The options for the printer are what prepareForPregelPlus returns, not the caller's. It is
      // handed the error stream, which keeps its messages out of the returned text.
      return renderCodeLines(
          ggIRProg(PregelPlusGenerator(), 0, prepareForPregelPlus(ir, options, std::cerr), ir));
    }
    case TargetSystem::NoSystem:
      break;
  }
  throw InternalError("code generation for the output kind " +
                      targetSystemName(options.genMode));
}

std::vector<std::pair<std::string, std::string>> genCodeP(const DProgramSpec& typed,
                                                          const DNormalized& prog,
                                                          const Option& options,
                                                          const std::vector<SolverResult>& results) {
  // The lambda copies prog when called and holds it by reference, which is fine because it does
  // not outlive this call.
  return genCodeP(typed, [&] { return prog; }, options, results);
}

std::vector<std::pair<std::string, std::string>> genCodeP(
    const DProgramSpec& typed, const std::function<DNormalized()>& normalize,
    const Option& options, const std::vector<SolverResult>& results) {
  std::optional<DNormalized> normalized;
  // Normalizes on the first call and returns a reference into the optional afterwards, so name and
  // text share one result. An exception from normalize leaves the optional empty and reaches the
  // caller.
  const auto prog = [&]() -> const DNormalized& {
    if (!normalized) normalized = normalize();
    return *normalized;
  };
  // Must come before the first prog() call: a missing output file is then reported even for a
  // program that fails to normalize.
  requireDumpOutputName(options);
  std::string name = options.outputFile ? *options.outputFile
                                        : genCodeFileName(prog().progName, options);
  // The tree dump goes straight to layoutText, since calling genCode would need prog() as an
  // argument and force normalization.
  std::string text = options.genMode == TargetSystem::ASTOnly
                         ? layoutText(show(typed))
                         : genCode(typed, prog(), options, results);
  return {{std::move(name), std::move(text)}};
}

std::string renderCodeLines(const CodeLines& lines) {
  // The first pass adds up the exact length and checks every depth, the second only appends. A
  // line "x;" at depth 2 takes 4 + 2 + 1 = 7 bytes. A negative depth must not reach the casts,
  // where it would become a huge blank count.
  size_t size = 0;
  for (const CodeLine& line : lines) {
    if (line.depth < 0) throw InternalError("a code line at depth " + std::to_string(line.depth));
    size += 2 * static_cast<size_t>(line.depth) + line.text.size() + 1;
  }
  std::string out;
  out.reserve(size);
  for (const CodeLine& line : lines) {
    out.append(2 * static_cast<size_t>(line.depth), ' ');
    out += line.text;
    out += '\n';
  }
  return out;
}

}  // namespace lumbra
