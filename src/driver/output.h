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

// Writes `text` to `path`: a regular file (or a new one) is replaced atomically by a
// temporary file in its folder renamed over it; a symbolic link is followed and the file
// it names replaced; a device or FIFO is written in place. A folder, a missing folder or
// any failure is a UserError and leaves no partial file.
// Refuses (UserError) a path that is one of `inputs`.
void writeOutputFile(const std::string& path, const std::string& text, const InputFiles& inputs);

}  // namespace lumbra
