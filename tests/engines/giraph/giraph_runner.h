#pragma once
// Runs Giraph programs in tests: compiles a .java file against the engine
// stand-in under tests/engines/giraph/ and runs it on graphs, through
// run-giraph.sh. Needs javac, java, Guava and org.json (tools/dev installs
// them); when one is missing the run fails, it is never skipped.
//
//   GiraphRun run = runGiraph("/path/Sssp.java", {graphText1, graphText2});
//   ASSERT_TRUE(run.compiled()) << run.diagnostics;
//   EXPECT_EQ(run.jobs[0].sortedLines(), expected) << run.jobs[0].log;
//
// Each call works in a fresh scratch folder below the build folder (kept
// when something failed, for a look at the classes and logs). The stand-in
// itself is compiled once into the build folder and shared by parallel tests.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spawn_to_files.h"

extern char** environ;

namespace lumbra::testing {

struct GiraphJob {
  int status = -1;                 // the job's exit status; 0 when it succeeded
  std::string output;              // the text of part-m-00000, byte for byte
  std::vector<std::string> lines;  // the output lines, in the order written
  std::string log;                 // the job's standard error

  std::vector<std::string> sortedLines() const {
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
};

struct GiraphRun {
  int status = -1;           // run-giraph.sh's exit status: 0, 3 (no compile), 4 (a job failed)
  std::string diagnostics;   // javac's messages and the script's complaints
  std::vector<GiraphJob> jobs;  // one per graph, when the program compiled
  std::filesystem::path scratch;

  bool compiled() const { return status == 0 || status == 4; }
};

namespace giraph_detail {

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::filesystem::path buildDir() {
  return std::filesystem::path(LUMBRA_BINARY).parent_path();
}

inline std::filesystem::path makeScratch() {
  const std::filesystem::path root = buildDir() / "giraph-scratch";
  std::filesystem::create_directories(root);
  std::string pattern = (root / "run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder in " + root.string() + ": " +
                             std::strerror(errno));
  }
  return pattern;
}

// Runs the words in the folder `dir` (empty: this process's) with standard output and error
// going to files; waits for the end.
inline int runTo(const std::vector<std::string>& words, const std::filesystem::path& out,
                 const std::filesystem::path& err, const std::filesystem::path& dir = {}) {
  const pid_t pid =
      lumbra::child_process::spawnToFiles(words, dir.string(), out.string(), err.string());
  return pid < 0 ? -1 : lumbra::child_process::waitForExit(pid);
}

}  // namespace giraph_detail

// The stand-in's folder in the source tree.
inline std::filesystem::path giraphStandinDir() {
  return std::filesystem::path(LUMBRA_SOURCE_DIR) / "tests" / "engines" / "giraph";
}

// Compiles the Java file and runs it on each graph (the text of an input file).
inline GiraphRun runGiraph(const std::filesystem::path& javaFile,
                           const std::vector<std::string>& graphs) {
  namespace fs = std::filesystem;
  using namespace giraph_detail;
  GiraphRun run;
  run.scratch = makeScratch();
  std::vector<std::string> words = {"/bin/bash", (giraphStandinDir() / "run-giraph.sh").string(),
                                    "-c", (buildDir() / "giraph-standin").string(),
                                    "-w", run.scratch.string(), fs::absolute(javaFile).string()};
  for (std::size_t i = 0; i < graphs.size(); ++i) {
    const fs::path input = run.scratch / ("graph-" + std::to_string(i + 1) + ".txt");
    std::ofstream(input, std::ios::binary) << graphs[i];
    words.push_back(input.string());
  }
  const fs::path out = run.scratch / "run.out";
  const fs::path err = run.scratch / "run.err";
  run.status = runTo(words, out, err);
  run.diagnostics = readAll(err);
  if (run.status == -1) run.diagnostics += "cannot start run-giraph.sh";
  if (run.compiled()) {
    for (std::size_t i = 0; i < graphs.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      GiraphJob job;
      const fs::path statusFile = run.scratch / ("status-" + n);
      job.status = fs::exists(statusFile) ? std::atoi(readAll(statusFile).c_str()) : -1;
      job.log = readAll(run.scratch / ("log-" + n));
      if (job.status == 0) {
        job.output = readAll(run.scratch / ("out-" + n) / "part-m-00000");
        job.lines = splitLines(job.output);
      }
      run.jobs.push_back(job);
    }
  }
  if (run.status == 0) fs::remove_all(run.scratch);
  return run;
}

// The same for Java source text, written to a file of the given name first.
inline GiraphRun runGiraphSource(const std::string& fileName, const std::string& source,
                                 const std::vector<std::string>& graphs) {
  const std::filesystem::path dir = giraph_detail::makeScratch();
  const std::filesystem::path file = dir / fileName;
  std::ofstream(file, std::ios::binary) << source;
  GiraphRun run = runGiraph(file, graphs);
  if (run.status == 0) std::filesystem::remove_all(dir);
  return run;
}

}  // namespace lumbra::testing
