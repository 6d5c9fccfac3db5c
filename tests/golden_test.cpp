// Whole runs of the lumbra binary against the cases in tests/golden/.
//
// Every folder tests/golden/<case>/ is one case:
//   args      the command-line words, one per line (an empty file: no words;
//             an empty line: an empty word)
//   stdout    the expected standard output  (absent: must be empty)
//   stderr    the expected standard error   (absent: must be empty)
//   status    the expected exit status      (absent: 0)
//   expected/ every file the run must create or replace, byte for byte
//   unlayout  names of expected/ files (one per line) that hold the one-line text of a
//             dump: the run's file is compared after its layout is removed
// Everything else in the folder is input: it is copied into a fresh
// temporary folder in which lumbra runs. Afterwards that folder must hold
// exactly the inputs plus the files of expected/; an input the run does not
// replace must be unchanged.
//
// The cases are found when the tests run, so a new folder needs no rebuild.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "spawn_to_files.h"

#include "codegen/layout.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path goldenRoot = fs::path(LUMBRA_SOURCE_DIR) / "tests" / "golden";
constexpr auto runTimeLimit = std::chrono::seconds(60);

bool describesTheCase(const fs::path& name) {
  return name == "args" || name == "stdout" || name == "stderr" || name == "status" ||
         name == "expected" || name == "unlayout";
}

std::vector<fs::path> discoverCases() {
  std::vector<fs::path> cases;
  if (!fs::is_directory(goldenRoot)) return cases;
  for (const fs::directory_entry& entry : fs::directory_iterator(goldenRoot))
    if (entry.is_directory()) cases.push_back(entry.path());
  std::sort(cases.begin(), cases.end());
  return cases;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string readFileOrEmpty(const fs::path& path) {
  return fs::exists(path) ? readFile(path) : std::string();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// One word per line; the newline after the last word is optional.
std::vector<std::string> readWords(const fs::path& path) {
  const std::string text = readFile(path);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Every regular file below `dir`, by path relative to it, with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
    if (!entry.is_directory())
      files[fs::relative(entry.path(), dir).string()] = readFile(entry.path());
  return files;
}

// Runs `words` (the first is the program) in `dir`, with standard input from
// /dev/null and the output streams into the given files. Returns the exit
// status, or -1 with `problem` set when the program could not run or did not end.
int runProgram(const std::vector<std::string>& words, const fs::path& dir, const fs::path& outFile,
               const fs::path& errFile, std::string& problem) {
  const pid_t pid =
      lumbra::child_process::spawnToFiles(words, dir.string(), outFile.string(), errFile.string());
  if (pid < 0) {
    problem = "cannot start " + words[0] + ": " + std::strerror(-pid);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + runTimeLimit;
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &waitStatus, 0);
      problem = words[0] + " did not finish within the time limit";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  problem = words[0] + " was killed by signal " + std::to_string(WTERMSIG(waitStatus));
  return -1;
}

// A unified diff of two texts, made by diff(1) in the folder `scratch`.
std::string unifiedDiff(const std::string& name, const std::string& expected,
                        const std::string& actual, const fs::path& scratch) {
  const fs::path expectedFile = scratch / "expected", actualFile = scratch / "actual";
  const fs::path diffFile = scratch / "diff", diffErrors = scratch / "diff-errors";
  writeFile(expectedFile, expected);
  writeFile(actualFile, actual);
  std::string problem;
  const int status = runProgram({"diff", "-u", "--label", "expected " + name, "--label",
                                 "actual " + name, expectedFile.string(), actualFile.string()},
                                {}, diffFile, diffErrors, problem);
  if (status == 1) return readFile(diffFile);
  return "(no diff: " + problem + readFileOrEmpty(diffErrors) + ")\nexpected:\n" + expected +
         "\nactual:\n" + actual;
}

// A fresh temporary folder, removed at the end unless the test failed.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::string name = (fs::temp_directory_path() / "lumbra-golden-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path = name;
  }
  ~ScratchFolder() {
    if (testing::Test::HasFailure()) {
      std::cout << "the files of this case are kept in " << path << '\n';
      return;
    }
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

class Golden : public testing::TestWithParam<fs::path> {};

TEST_P(Golden, Run) {
  const fs::path caseDir = GetParam();
  ASSERT_TRUE(fs::exists(caseDir / "args")) << caseDir << " has no args file";

  const ScratchFolder scratch;
  const fs::path work = scratch.path / "work", streams = scratch.path / "streams";
  fs::create_directory(work);
  fs::create_directory(streams);
  for (const fs::directory_entry& entry : fs::directory_iterator(caseDir))
    if (!describesTheCase(entry.path().filename()))
      fs::copy(entry.path(), work / entry.path().filename(), fs::copy_options::recursive);
  const std::map<std::string, std::string> inputs = snapshot(work);

  std::vector<std::string> words{LUMBRA_BINARY};
  for (const std::string& word : readWords(caseDir / "args")) words.push_back(word);
  std::string problem;
  const int status = runProgram(words, work, streams / "stdout", streams / "stderr", problem);
  ASSERT_NE(status, -1) << problem;

  const std::string statusText = readFileOrEmpty(caseDir / "status");
  const int expectedStatus = statusText.empty() ? 0 : std::stoi(statusText);
  EXPECT_EQ(status, expectedStatus) << "exit status";
  for (const char* stream : {"stdout", "stderr"}) {
    const std::string expected = readFileOrEmpty(caseDir / stream);
    const std::string actual = readFile(streams / stream);
    EXPECT_TRUE(expected == actual) << unifiedDiff(stream, expected, actual, streams);
  }

  const std::map<std::string, std::string> expectedOutputs = snapshot(caseDir / "expected");
  const std::map<std::string, std::string> after = snapshot(work);
  std::vector<std::string> oneLine;
  if (fs::exists(caseDir / "unlayout")) oneLine = readWords(caseDir / "unlayout");
  for (const auto& [name, expected] : expectedOutputs) {
    const auto found = after.find(name);
    if (found == after.end()) {
      ADD_FAILURE() << "the run did not create " << name;
      continue;
    }
    if (std::find(oneLine.begin(), oneLine.end(), name) != oneLine.end()) {
      // The diff shows both texts laid out, which keeps it readable.
      EXPECT_TRUE(expected == lumbra::removeLayout(found->second))
          << unifiedDiff(name, lumbra::layoutText(expected), found->second, streams);
      continue;
    }
    EXPECT_TRUE(expected == found->second) << unifiedDiff(name, expected, found->second, streams);
  }
  for (const auto& [name, content] : after) {
    if (expectedOutputs.count(name)) continue;
    const auto input = inputs.find(name);
    if (input == inputs.end())
      ADD_FAILURE() << "the run created the unexpected file " << name;
    else
      EXPECT_TRUE(input->second == content)
          << "the run changed the input " << name << '\n'
          << unifiedDiff(name, input->second, content, streams);
  }
  for (const auto& [name, content] : inputs)
    if (!after.count(name)) ADD_FAILURE() << "the run removed the input " << name;
}

// Test names allow only letters, digits and '_'.
std::string caseName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, Golden, testing::ValuesIn(discoverCases()), caseName);

TEST(GoldenCases, Exist) { EXPECT_FALSE(discoverCases().empty()) << "no case in " << goldenRoot; }

}  // namespace
