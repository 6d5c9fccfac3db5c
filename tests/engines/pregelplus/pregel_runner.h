// Compiles a Pregel+ program against the test-only engine stand-in in this
// folder and runs it on input files in a scratch folder.
//
//   std::string pregeltest::makeScratchDir(const std::string& label);
//       a new empty folder under the system's temporary folder
//   pregeltest::CompileResult pregeltest::compileProgram(
//       const std::string& cppFile, const std::string& exeFile,
//       const std::vector<std::string>& extraFlags = {});
//       runs "g++ -std=c++11 -Wall -I<this folder> <extraFlags> -o exeFile cppFile";
//       ok is true when g++ exits with 0; log holds its messages
//   pregeltest::RunResult pregeltest::runProgram(
//       const std::string& exeFile, const std::string& progName,
//       const std::vector<std::string>& inputFiles, int workers,
//       const std::string& scratchDir);
//       writes inputFiles as <scratch>/root/<progName>/input/part-<k>, runs the
//       program with PREGELPLUS_ROOT=<scratch>/root and PREGELPLUS_WORKERS=workers
//       (the generated main reads "/<progName>/input", writes "/<progName>/output")
//       and collects every file of the output folder
//
// RunResult::lines are the output lines of all part files without their line
// ends, sorted by the vertex id that starts each line (then by text); parts
// maps each part file's name to its exact bytes.
#ifndef LUMBRA_TESTS_PREGEL_RUNNER_H
#define LUMBRA_TESTS_PREGEL_RUNNER_H

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spawn_to_files.h"

extern char** environ;

namespace lumbra::pregeltest {

struct CompileResult {
  bool ok = false;
  std::string log;
};

struct RunResult {
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  std::string errText;
  std::vector<std::string> lines;
  std::map<std::string, std::string> parts;
};

inline std::string standinIncludeDir() { return std::string(LUMBRA_SOURCE_DIR) + "/tests/engines/pregelplus"; }

namespace detail {

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv with extra environment entries, standard output and error going
// to the named files; returns the exit status (128 + signal when killed).
inline int spawnAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                        const std::string& outFile, const std::string& errFile) {
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const std::string& x : extraEnv)
      if (x.compare(0, key.size(), key) == 0) overridden = true;
    if (!overridden) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = lumbra::child_process::spawnToFiles(argv, "", outFile, errFile, envp.data());
  return pid < 0 ? 127 : lumbra::child_process::waitForExit(pid);
}

inline long long leadingId(const std::string& line) {
  return std::strtoll(line.c_str(), nullptr, 10);
}

}  // namespace detail

inline std::string makeScratchDir(const std::string& label) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("lumbra-pregel-" + label + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return std::string();
  return std::string(buf.data());
}

inline CompileResult compileProgram(const std::string& cppFile, const std::string& exeFile,
                                    const std::vector<std::string>& extraFlags = {}) {
  std::vector<std::string> argv = {"g++", "-std=c++11", "-Wall", "-I" + standinIncludeDir()};
  argv.insert(argv.end(), extraFlags.begin(), extraFlags.end());
  argv.insert(argv.end(), {"-o", exeFile, cppFile});
  const std::string log = exeFile + ".compile.log";
  CompileResult result;
  result.ok = detail::spawnAndWait(argv, {}, log, log) == 0;
  result.log = detail::readAll(log);
  return result;
}

inline RunResult runProgram(const std::string& exeFile, const std::string& progName,
                            const std::vector<std::string>& inputFiles, int workers,
                            const std::string& scratchDir) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(scratchDir) / "root";
  const fs::path input = root / progName / "input";
  const fs::path output = root / progName / "output";
  fs::remove_all(root);
  fs::create_directories(input);
  for (size_t k = 0; k < inputFiles.size(); ++k) {
    std::ofstream out(input / ("part-" + std::to_string(k)), std::ios::binary);
    out << inputFiles[k];
  }
  RunResult result;
  const std::string outFile = (fs::path(scratchDir) / "run.stdout").string();
  const std::string errFile = (fs::path(scratchDir) / "run.stderr").string();
  result.status = detail::spawnAndWait({exeFile}, {"PREGELPLUS_ROOT=" + root.string(),
                                                   "PREGELPLUS_WORKERS=" + std::to_string(workers)},
                                       outFile, errFile);
  result.errText = detail::readAll(errFile);
  if (fs::is_directory(output)) {
    for (const fs::directory_entry& e : fs::directory_iterator(output)) {
      const std::string bytes = detail::readAll(e.path());
      result.parts[e.path().filename().string()] = bytes;
      std::istringstream lines(bytes);
      std::string line;
      while (std::getline(lines, line)) result.lines.push_back(line);
    }
  }
  std::sort(result.lines.begin(), result.lines.end(), [](const std::string& a, const std::string& b) {
    const long long ia = detail::leadingId(a), ib = detail::leadingId(b);
    return ia != ib ? ia < ib : a < b;
  });
  return result;
}

inline RunResult runProgram(const std::string& exeFile, const std::string& progName, const std::string& inputText,
                            int workers, const std::string& scratchDir) {
  return runProgram(exeFile, progName, std::vector<std::string>{inputText}, workers, scratchDir);
}

}  // namespace lumbra::pregeltest

#endif
