#pragma once
// Writing output files so that a failed or interrupted run never leaves a half-written
// file, and the compiler never replaces one of its own input files.
#include <string>
#include <vector>

namespace lumbra {

// The files named on the command line, identified by device and inode.
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& paths);
  // True when `path` names an existing file that is one of the inputs.
  bool contains(const std::string& path) const;

 private:
  struct Id {
    unsigned long long dev;
    unsigned long long ino;
  };
  std::vector<Id> ids_;
};

// Writes `text` to a temporary file in the folder of `path` and renames it into place.
// Refuses (UserError) a path that is one of `inputs`.
void writeOutputFile(const std::string& path, const std::string& text, const InputFiles& inputs);

}  // namespace lumbra
