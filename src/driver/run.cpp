/*
 * Parses the options once, then compiles the files one after another, leaving in the caller's
 * currentFile the name that an error report needs.
 */
#include "driver/run.h"

#include <ostream>

#include "driver/cli.h"
#include "driver/process_file.h"

namespace lumbra {

void runLumbra(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
               std::optional<std::string>& currentFile) {
  const std::vector<std::string> help{"-h"};
  const auto [options, files] = getOpts(words.empty() ? help : words, out, err);
  // Built from the whole list before the first compile, so that files later in the order are
  // covered too.
  const InputFiles inputs(files);
  for (const std::string& file : files) {
    currentFile = file;
    processFile(options, file, inputs);
  }
  // Reached only when no file threw; an exception leaves the name set for reportFailure.
  currentFile.reset();
}

int reportFailure(const std::optional<std::string>& currentFile, const std::string& message,
                  std::ostream& out, std::ostream& err) {
  out.flush();
  err << "lumbra: ";
  if (currentFile) err << *currentFile << ": ";
  err << message << '\n';
  err.flush();
  return 1;
}

}  // namespace lumbra
