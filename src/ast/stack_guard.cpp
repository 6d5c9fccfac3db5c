#include "ast/stack_guard.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <exception>

#include "ast/error.h"

namespace lumbra {
namespace {

// 1 GiB of address space; pages are only committed as the recursion reaches them.
constexpr size_t kLargeStack = size_t{1} << 30;
// What must stay free below the deepest check: one more pass's frames between two checks,
// and the sanitizers' larger frames.
constexpr uintptr_t kReserve = uintptr_t{2} << 20;

struct StackBounds {
  uintptr_t low = 0;  // the lowest usable address; 0 when unknown
};

StackBounds currentBounds() {
  StackBounds b;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0) b.low = reinterpret_cast<uintptr_t>(addr);
  pthread_attr_destroy(&attr);
  return b;
}

struct Job {
  const std::function<int()>* body;
  int result = 1;
  std::exception_ptr error;
};

void* runJob(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    job->result = (*job->body)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

// The stack is mapped here rather than by the thread library, which would hand the whole
// range back to the kernel page by page when the thread ends; a short run would spend a
// good part of its time on that. It is reserved, not committed, so only the pages the
// recursion reaches cost memory. The lowest page stays inaccessible, so an overrun faults.
int runOnLargeStack(const std::function<int()>& body) {
  // Only one thread allocates at a time (this one waits), so it can share the main heap
  // instead of growing an arena of its own in small steps.
  mallopt(M_ARENA_MAX, 1);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, kLargeStack, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapped == MAP_FAILED) return body();  // no large stack to be had: the checks still guard the default one
  if (mprotect(mapped, page, PROT_NONE) != 0) {
    munmap(mapped, kLargeStack);
    return body();
  }
  Job job{&body, 1, nullptr};
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 &&
                 pthread_attr_setstack(&attr, static_cast<char*>(mapped) + page, kLargeStack - page) == 0 &&
                 pthread_create(&thread, &attr, runJob, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    munmap(mapped, kLargeStack);
    return body();
  }
  pthread_join(thread, nullptr);
  munmap(mapped, kLargeStack);
  if (job.error) std::rethrow_exception(job.error);
  return job.result;
}

void checkStackDepth() {
  thread_local const StackBounds bounds = currentBounds();
  if (bounds.low == 0) return;
  char here;
  const auto at = reinterpret_cast<uintptr_t>(&here);
  if (at < bounds.low + kReserve)
    throw UserError("the program is nested too deeply to compile");
}

}  // namespace lumbra
