#pragma once
// Starting a test's child process: the compiler, a script, a compiled program. Standard
// input comes from /dev/null and both output streams go to files, so a test can read them
// after the child has ended.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace lumbra::child_process {

// Starts `words` (the first one looked up along PATH) in the folder `dir` (empty: this
// process's), with `envp` as its environment (null: this process's). Returns the child's
// pid, or minus the error number when it could not be started.
inline pid_t spawnToFiles(const std::vector<std::string>& words, const std::string& dir,
                          const std::string& outFile, const std::string& errFile,
                          char* const* envp = nullptr) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int spawnError =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp ? envp : environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawnError == 0 ? pid : -spawnError;
}

// Waits for the child: its exit status, 128 + the signal that killed it, or -1 when it
// cannot be waited for.
inline int waitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace lumbra::child_process
