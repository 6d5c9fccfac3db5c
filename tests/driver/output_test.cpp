/*
 * Tests writeOutputFile on the real file system: replacing files, refusing inputs, and handling
 * folders, devices, pipes, links and a write that breaks off. Each test works in a folder of its
 * own from the fixture, and counting the entries there reveals a temporary file left behind.
 * Expected failures are UserErrors, whose text errorOf returns for comparison.
 */
#include "driver/output.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

#include "ast/error.h"
#include "user_error.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

// Returns an empty string for a file that cannot be opened, so a missing file and an empty one
// look alike. On a pipe it blocks until a writer has come and closed its end.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test an empty folder and removes it afterwards, even when an ASSERT ended the test
// early.
class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("lumbra-output-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended abruptly may have left under the same name, which
    // would upset the entry counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The old text is longer than the new one, so overwriting without truncation would leave a visible
// tail.
TEST_F(OutputTest, ReplacesTheFileAndLeavesNoTemporary) {
  const fs::path out = dir_ / "p__N1.lmb";
  std::ofstream(out) << "old contents that are longer";
  writeOutputFile(out.string(), "new\n", InputFiles({}));
  EXPECT_EQ(readFile(out), "new\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(OutputTest, RefusesAnInputFileEvenUnderAnotherName) {
  const fs::path src = dir_ / "prog.lmb";
  std::ofstream(src) << "source";
  fs::create_hard_link(src, dir_ / "alias.lmb");
  const InputFiles inputs({src.string()});
  // The same file by its own path, by a hard link and by a path with a "." part: comparing path
  // strings would miss the last two.
  for (const fs::path& p : {src, dir_ / "alias.lmb", dir_ / "." / "prog.lmb"}) {
    EXPECT_THROW(writeOutputFile(p.string(), "x", inputs), UserError) << p;
  }
  EXPECT_EQ(readFile(src), "source");
  // The same inputs do not block a path that names a different file.
  writeOutputFile((dir_ / "other.lmb").string(), "x", inputs);
  EXPECT_EQ(readFile(dir_ / "other.lmb"), "x");
}

TEST_F(OutputTest, MissingFolderIsAUserError) {
  EXPECT_THROW(writeOutputFile((dir_ / "no" / "such" / "f.lmb").string(), "x", InputFiles({})),
               UserError);
}

// Counts direct children only, so a subfolder counts as one whatever it holds.
size_t entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

std::string errorOf(const fs::path& p, const std::string& text) {
  return lumbra::testing::userErrorOf([&] { writeOutputFile(p.string(), text, InputFiles({})); });
}

TEST_F(OutputTest, FolderProblemsAreNamed) {
  const fs::path missing = dir_ / "no" / "f.java";
  // The message names the direct parent of the output file as the folder that does not exist.
  EXPECT_EQ(errorOf(missing, "x"), "cannot write the output file " + missing.string() +
                                       ": the folder " + (dir_ / "no").string() + " does not exist");
  fs::create_directory(dir_ / "sub");
  std::ofstream(dir_ / "sub" / "keep") << "k";
  EXPECT_EQ(errorOf(dir_ / "sub", "x"),
            "cannot write the output file " + (dir_ / "sub").string() + ": it is a folder");
  // The folder must survive the refused write with its contents.
  EXPECT_EQ(readFile(dir_ / "sub" / "keep"), "k");
  // A plain file standing where a folder is needed.
  std::ofstream(dir_ / "plain") << "p";
  EXPECT_NE(errorOf(dir_ / "plain" / "f", "x"), "no error");
  EXPECT_EQ(readFile(dir_ / "plain"), "p");
  // Only sub and plain remain: the folder "no" was not created and no temporary file was left.
  EXPECT_EQ(entries(dir_), 2u);
}

// Renaming a temporary file over /dev/null would turn it into a plain file (as root).
TEST_F(OutputTest, DevicesAreWrittenInPlace) {
  writeOutputFile("/dev/null", "discarded\n", InputFiles({}));
  struct stat st;
  // ASSERT, because st holds nothing usable if stat fails.
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // A failing device write is reported.
  EXPECT_NE(errorOf("/dev/full", "x"), "no error");
}

TEST_F(OutputTest, FifoIsWrittenInPlace) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader must run beside the writer: opening a pipe for writing normally waits for a reader,
  // and a text larger than the pipe's buffer needs someone draining it.
  std::thread reader([&] { received = readFile(fifo); });
  const std::string text(100000, 'f');
  writeOutputFile(fifo.string(), text, InputFiles({}));
  // The join must come before received is read, since the other thread writes it.
  reader.join();
  EXPECT_EQ(received, text);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_EQ(entries(dir_), 1u);
}

// The link stays; the file it names (in another folder) is replaced, its temporary file
// made beside it.
TEST_F(OutputTest, SymbolicLinksAreFollowed) {
  fs::create_directory(dir_ / "real");
  fs::create_directory(dir_ / "links");
  std::ofstream(dir_ / "real" / "target.java") << "old";
  // A relative link target is resolved from the folder holding the link, so two leads to one and
  // from there to real/target.java, whatever the working directory is.
  fs::create_symlink("../real/target.java", dir_ / "links" / "one");
  fs::create_symlink("one", dir_ / "links" / "two");
  writeOutputFile((dir_ / "links" / "two").string(), "new", InputFiles({}));
  EXPECT_EQ(readFile(dir_ / "real" / "target.java"), "new");
  EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "one"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "two"));
  // One entry is the target alone, so no temporary file stayed beside it.
  EXPECT_EQ(entries(dir_ / "real"), 1u);
  EXPECT_EQ(entries(dir_ / "links"), 2u);
  // A dangling link names the file to create.
  fs::create_symlink(dir_ / "real" / "fresh.java", dir_ / "links" / "dangling");
  writeOutputFile((dir_ / "links" / "dangling").string(), "made", InputFiles({}));
  EXPECT_EQ(readFile(dir_ / "real" / "fresh.java"), "made");
  EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "dangling"));
  // A link to a folder is a folder; a loop of links is an error.
  fs::create_directory_symlink(dir_ / "real", dir_ / "links" / "folder");
  EXPECT_NE(errorOf(dir_ / "links" / "folder", "x"), "no error");
  fs::create_symlink("loop2", dir_ / "links" / "loop1");
  fs::create_symlink("loop1", dir_ / "links" / "loop2");
  EXPECT_NE(errorOf(dir_ / "links" / "loop1", "x"), "no error");
  // Just target.java and fresh.java: the refused writes to the folder link and the loop added
  // nothing.
  EXPECT_EQ(entries(dir_ / "real"), 2u);
}

// A write that fails half-way keeps the old file and leaves no temporary file behind.
TEST_F(OutputTest, FailedWriteLeavesNoPartialFile) {
  const fs::path out = dir_ / "Out.java";
  std::ofstream(out) << "old";
  struct rlimit previous;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Exceeding the file size limit raises SIGXFSZ, which by default kills the process. With the
  // signal ignored, the write fails with an error instead.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  // Only the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The 100000 bytes run past the 4096 allowed. The message is kept and checked after the limit is
  // restored, because the limit covers the whole process, including files the test runner may
  // write.
  const std::string message = errorOf(out, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, oldHandler);
  // Only the beginning is compared, leaving the reason after the colon open.
  EXPECT_EQ(message.rfind("cannot write the output file " + out.string() + ": ", 0), 0u) << message;
  EXPECT_EQ(readFile(out), "old");
  EXPECT_EQ(entries(dir_), 1u);
}

}  // namespace
}  // namespace lumbra
