#include "ast/stack_guard.h"

#include <pthread.h>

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

int runOnLargeStack(const std::function<int()>& body) {
  Job job{&body, 1, nullptr};
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kLargeStack) == 0 &&
                 pthread_create(&thread, &attr, runJob, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return body();  // no large stack to be had: the checks still guard the default one
  pthread_join(thread, nullptr);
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
