#include "ast/stack_guard.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <exception>

#include "ast/error.h"
#include "ast/sanitizers.h"

namespace lumbra {
namespace {

// 1 GiB of address space; pages are only committed as the recursion reaches them.
constexpr size_t kLargeStack = size_t{1} << 30;
// What must stay free below the deepest check: one more pass's frames between two checks,
// and the sanitizers' larger frames.
constexpr uintptr_t kReserve = uintptr_t{2} << 20;

// AddressSanitizer follows threads but not stacks switched under it, so there the body
// runs on a thread of its own; elsewhere the calling thread switches to the large stack,
// which saves starting a thread, a good part of a short run.
#if LUMBRA_ASAN
#define LUMBRA_STACK_THREAD 1
#endif

// The lowest usable address of the large stack while a body runs on it, else 0.
thread_local uintptr_t largeStackLow = 0;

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

#ifndef LUMBRA_STACK_THREAD
thread_local Job* switchedJob = nullptr;  // makecontext passes no pointer portably
void runSwitchedJob() { runJob(switchedJob); }
#endif

}  // namespace

// The stack is mapped here rather than by the thread library, which would hand the whole
// range back to the kernel page by page when a thread ends; a short run would spend a
// good part of its time on that. It is reserved, not committed, so only the pages the
// recursion reaches cost memory. The lowest page stays inaccessible, so an overrun faults.
int runOnLargeStack(const std::function<int()>& body) {
  // Only one thread allocates at a time (a caller waits for its body's thread), so both
  // can share the main heap instead of growing an arena of its own in small steps.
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
  char* const low = static_cast<char*>(mapped) + page;
#ifdef LUMBRA_STACK_THREAD
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 &&
                 pthread_attr_setstack(&attr, low, kLargeStack - page) == 0 &&
                 pthread_create(&thread, &attr, runJob, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    munmap(mapped, kLargeStack);
    return body();
  }
  pthread_join(thread, nullptr);
#else
  ucontext_t caller;
  ucontext_t callee;
  if (getcontext(&callee) != 0) {
    munmap(mapped, kLargeStack);
    return body();
  }
  callee.uc_stack.ss_sp = low;
  callee.uc_stack.ss_size = kLargeStack - page;
  callee.uc_link = &caller;
  makecontext(&callee, runSwitchedJob, 0);
  Job* const outerJob = switchedJob;
  const uintptr_t outerLow = largeStackLow;
  switchedJob = &job;
  largeStackLow = reinterpret_cast<uintptr_t>(low);
  const bool switched = swapcontext(&caller, &callee) == 0;
  switchedJob = outerJob;
  largeStackLow = outerLow;
  if (!switched) {
    munmap(mapped, kLargeStack);
    return body();
  }
#endif
  munmap(mapped, kLargeStack);
  if (job.error) std::rethrow_exception(job.error);
  return job.result;
}

void checkStackDepth() {
  uintptr_t low = largeStackLow;
  if (low == 0) {
    thread_local const StackBounds bounds = currentBounds();
    low = bounds.low;
  }
  if (low == 0) return;
  char here;
  const auto at = reinterpret_cast<uintptr_t>(&here);
  if (at < low + kReserve)
    throw UserError("the program is nested too deeply to compile");
}

}  // namespace lumbra
