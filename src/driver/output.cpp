#include "driver/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ast/error.h"

namespace lumbra {

namespace {

std::string reason() { return std::strerror(errno); }

void writeAll(int fd, const std::string& text, const std::string& tmp) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = reason();
      ::close(fd);
      ::unlink(tmp.c_str());
      throw UserError("cannot write " + tmp + ": " + why);
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

InputFiles::InputFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ids_.push_back({st.st_dev, st.st_ino});
  }
}

bool InputFiles::contains(const std::string& path) const {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  for (const Id& id : ids_)
    if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
  return false;
}

void writeOutputFile(const std::string& path, const std::string& text, const InputFiles& inputs) {
  if (inputs.contains(path))
    throw UserError("refusing to write the output file " + path + ": it is one of the input files");
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string tmp = (folder / ".lumbra-XXXXXX").string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw UserError("cannot create an output file in " + folder.string() + ": " + reason());
  writeAll(fd, text, tmp);
  // mkstemp creates the file readable by its owner only; give it the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = reason();
    ::unlink(tmp.c_str());
    throw UserError("cannot write " + path + ": " + why);
  }
}

}  // namespace lumbra
