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

// Writes the whole text to `fd`; false with errno set on failure.
bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The path a chain of symbolic links ends in (the path itself when it is no link). The end
// need not exist: a dangling link names the file to create.
std::filesystem::path followLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) throw UserError("cannot write the output file " + path + ": " + reason());
    target.resize(static_cast<size_t>(n));
    const fs::path next(target);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw UserError("cannot write the output file " + path +
                  ": too many levels of symbolic links");
}

// A device or a FIFO is written where it is: replacing it by a renamed file would destroy it.
void writeInPlace(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw UserError("cannot write the output file " + path + ": " + reason());
  if (!writeAll(fd, text)) {
    const std::string why = reason();
    ::close(fd);
    throw UserError("cannot write the output file " + path + ": " + why);
  }
  if (::close(fd) != 0) throw UserError("cannot write the output file " + path + ": " + reason());
}

// A regular file is replaced at once: a temporary file in its folder, renamed over it.
void replaceAtomically(const std::string& shown, const std::filesystem::path& target,
                       const std::string& text) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw UserError("cannot write the output file " + shown + ": the folder " + folder.string() +
                    " does not exist");
  std::string tmp = (folder / ".lumbra-XXXXXX").string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0)
    throw UserError("cannot write the output file " + shown + ": cannot create a file in " +
                    folder.string() + ": " + reason());
  // mkstemp creates the file readable by its owner only; give it the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool written = writeAll(fd, text) && ::fchmod(fd, 0666 & ~mask) == 0;
  const std::string why = reason();
  if (::close(fd) != 0 || !written || ::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string because = written ? reason() : why;
    ::unlink(tmp.c_str());
    throw UserError("cannot write the output file " + shown + ": " + because);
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
  if (path.empty()) throw UserError("the output file name is empty");
  const std::filesystem::path target = followLinks(path);
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      throw UserError("cannot write the output file " + path + ": it is a folder");
    if (!S_ISREG(st.st_mode)) return writeInPlace(path, text);
  }
  replaceAtomically(path, target, text);
}

}  // namespace lumbra
