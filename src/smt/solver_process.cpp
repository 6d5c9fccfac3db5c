#include "smt/solver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>

#include "ast/error.h"
#include "ast/utf8.h"

extern char** environ;

namespace lumbra {

namespace {

using Clock = std::chrono::steady_clock;

// How long a solver that was sent SIGTERM may take to end before it gets SIGKILL.
constexpr auto kTermGrace = std::chrono::milliseconds(200);
// How often the end of a child is looked for when its output is already closed.
constexpr auto kExitPollStep = std::chrono::milliseconds(5);
// Bytes moved per read or write call.
constexpr std::size_t kChunk = 64 * 1024;
// A limit beyond this (about 35 years) is no limit; it also keeps the clock arithmetic in range.
constexpr int64_t kLongestLimitMicros = int64_t{1} << 50;

std::string systemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Owns one file descriptor and closes it when done.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

// Moves a descriptor above the three standard ones. When the compiler runs with a standard
// stream closed, a new pipe end can be 0, 1 or 2, and mapping the child's streams onto it
// would then clobber it or keep its close-on-exec flag.
void liftAboveStandardStreams(Fd& fd, const std::string& executable) {
  if (fd.get() > STDERR_FILENO) return;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) throw UserError(systemError("cannot start the solver " + executable, errno));
  fd = Fd(moved);
}

// Both ends close-on-exec: the child gets its ends only as its standard streams.
Pipe makePipe(const std::string& executable) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw UserError(systemError("cannot start the solver " + executable, errno));
  Pipe pipe{Fd(fds[0]), Fd(fds[1])};
  liftAboveStandardStreams(pipe.read, executable);
  liftAboveStandardStreams(pipe.write, executable);
  return pipe;
}

void makeNonBlocking(const Fd& fd) {
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
}

// The signal dispositions a run needs, restored afterwards. A solver that stops reading its
// input must not kill the compiler: a write to a closed pipe fails with EPIPE instead of
// raising SIGPIPE. And an ignored SIGCHLD (inherited from whoever started the compiler) would
// have the kernel reap the solver by itself, taking its exit status with it.
class RunSignals {
 public:
  RunSignals() {
    set(SIGPIPE, SIG_IGN, previousPipe_);
    set(SIGCHLD, SIG_DFL, previousChild_);
  }
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;
  ~RunSignals() {
    ::sigaction(SIGCHLD, &previousChild_, nullptr);
    ::sigaction(SIGPIPE, &previousPipe_, nullptr);
  }

 private:
  static void set(int signal, void (*handler)(int), struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &previous);
  }

  struct sigaction previousPipe_ {};
  struct sigaction previousChild_ {};
};

// The attributes of the child: a process group of its own (led by the child) so that a time-out
// reaches whatever the solver started, the default action for SIGPIPE (an ignored signal would
// stay ignored across exec) and no blocked signals.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(&attr_,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The started solver. Until it has been reaped its pid also names its process group (the group
// cannot be recycled while its leader exists, even as a zombie), so signals go to the group.
// Whatever way the run is left, the destructor kills and reaps what is still there.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (reaped_) return;
    signalGroup(SIGKILL);
    static_cast<void>(reap());
  }

  void signalGroup(int signal) const {
    if (!reaped_) ::kill(-pid_, signal);
  }

  // Whether the child has ended, without reaping it.
  bool ended() const {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
      if (errno != EINTR) return true;  // nothing to wait for: treat as ended
    return info.si_pid != 0;
  }

  // Waits for the end of the child and returns its wait status; -1 when there was none to
  // be had (the child had been reaped elsewhere).
  int reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

// The wall-clock limit of one run; `unlimited` waits without end.
struct Deadline {
  bool unlimited = true;
  Clock::time_point at{};

  static Deadline after(int64_t timeoutMicros) {
    if (timeoutMicros < 0 || timeoutMicros > kLongestLimitMicros) return {};
    return {false, Clock::now() + std::chrono::microseconds(timeoutMicros)};
  }
  bool passed() const { return !unlimited && Clock::now() >= at; }
  Clock::duration left() const { return unlimited ? Clock::duration::max() : at - Clock::now(); }
  // A poll time-out that wakes up no earlier than the deadline: -1 without a limit.
  int pollMillis() const {
    if (unlimited) return -1;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left()).count();
    if (micros <= 0) return 0;
    return static_cast<int>(std::min<int64_t>((micros + 999) / 1000, INT_MAX));
  }
};

Child spawnSolver(const std::string& executable, const std::vector<std::string>& args,
                  const Pipe& input, const Pipe& output) {
  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), input.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), output.write.get(), STDOUT_FILENO);
  const SpawnAttributes attributes;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // glibc's posix_spawnp waits until the exec has happened and reports its failure here (no
  // such file, not executable, a directory), so a solver that cannot be started is never
  // mistaken for one that exits with status 127.
  const int error =
      ::posix_spawnp(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (error != 0) throw UserError(systemError("cannot start the solver " + executable, error));
  return Child(pid);
}

// Writes what the child's input pipe takes now; closes the pipe when the script is out or the
// solver no longer reads it.
void feedInput(Fd& in, short revents, std::string_view script, std::size_t& written) {
  if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    in.reset();
    return;
  }
  if ((revents & POLLOUT) == 0) return;
  const std::size_t size = std::min(kChunk, script.size() - written);
  const ssize_t n = ::write(in.get(), script.data() + written, size);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) in.reset();  // EPIPE above all
    return;
  }
  written += static_cast<std::size_t>(n);
  if (written == script.size()) in.reset();
}

// Appends what the child's output pipe holds now; closes the pipe at its end.
void drainOutput(Fd& out, short revents, std::string& output) {
  if ((revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return;
  char buffer[kChunk];
  const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) out.reset();
    return;
  }
  if (n == 0) {
    out.reset();
    return;
  }
  output.append(buffer, static_cast<std::size_t>(n));
}

// Exchanges script and answer until both pipes are closed; false when the deadline came first.
bool exchange(Fd& in, Fd& out, std::string_view script, std::string& output,
              const Deadline& deadline) {
  std::size_t written = 0;
  if (script.empty()) in.reset();
  while (in.open() || out.open()) {
    if (deadline.passed()) return false;
    pollfd fds[2];
    nfds_t count = 0;
    int inSlot = -1;
    int outSlot = -1;
    if (in.open()) {
      inSlot = static_cast<int>(count);
      fds[count++] = {in.get(), POLLOUT, 0};
    }
    if (out.open()) {
      outSlot = static_cast<int>(count);
      fds[count++] = {out.get(), POLLIN, 0};
    }
    const int ready = ::poll(fds, count, deadline.pollMillis());
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw UserError(systemError("waiting for the solver failed", errno));
    }
    if (ready == 0) continue;
    if (inSlot >= 0) feedInput(in, fds[inSlot].revents, script, written);
    if (outSlot >= 0) drainOutput(out, fds[outSlot].revents, output);
  }
  return true;
}

// Waits for the child to end after its output was closed; false when the deadline came first.
bool awaitEnd(const Child& child, const Deadline& deadline) {
  while (!child.ended()) {
    if (deadline.passed()) return false;
    const auto step = std::min<Clock::duration>(kExitPollStep, deadline.left());
    std::this_thread::sleep_for(step);
  }
  return true;
}

// SIGTERM to the solver's group, SIGKILL after the grace, then the reap.
void terminate(Child& child) {
  child.signalGroup(SIGTERM);
  const Deadline grace{false, Clock::now() + kTermGrace};
  static_cast<void>(awaitEnd(child, grace));
  child.signalGroup(SIGKILL);
  static_cast<void>(child.reap());
}

bool isSolverOptionSpace(char32_t c) {
  // Haskell-style isSpace: ASCII white space, no-break space and the Unicode space separators.
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

SolverRun runSolver(const std::string& executable, const std::vector<std::string>& args,
                    const std::string& script, int64_t timeoutMicros) {
  SolverRun run;
  if (timeoutMicros == 0) return run;  // NotStarted
  // Whatever the compiler has printed so far comes before anything the solver writes to the
  // shared standard error, and is not duplicated into the child.
  std::cout.flush();
  std::fflush(stdout);

  const RunSignals runSignals;
  Pipe input = makePipe(executable);
  Pipe output = makePipe(executable);
  const Deadline deadline = Deadline::after(timeoutMicros);
  Child child = spawnSolver(executable, args, input, output);
  input.read.reset();
  output.write.reset();
  makeNonBlocking(input.write);
  makeNonBlocking(output.read);

  const bool inTime =
      exchange(input.write, output.read, script, run.output, deadline) && awaitEnd(child, deadline);
  if (!inTime) {
    input.write.reset();
    output.read.reset();
    terminate(child);
    run.end = SolverRun::End::TimedOut;
    run.output.clear();
    return run;
  }
  // The solver has ended; anything it left running in its group goes too.
  child.signalGroup(SIGKILL);
  const int status = child.reap();
  if (status == -1)
    throw UserError("cannot learn how the solver " + executable + " ended: no exit status");
  if (WIFSIGNALED(status)) {
    run.end = SolverRun::End::Signalled;
    run.signal = WTERMSIG(status);
  } else {
    run.end = SolverRun::End::Exited;
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

std::vector<std::string> splitSolverOptions(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decodeUtf8(text, at);
    if (isSolverOptionSpace(c.code)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.append(text.substr(at, c.length));
      inWord = true;
    }
    at += c.length;
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace lumbra
