#pragma once
// How a fuzz target judges one input: a user error is a correct answer to a bad program,
// everything else that escapes the compiler is a fault worth a crash report.
#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <new>

#include "ast/error.h"

namespace lumbra::fuzz {

// One thread with a stack as large as the compiler's main gives itself, kept for every
// input: a new thread per input would cost more than most inputs.
class LargeStackThread {
 public:
  // Runs `body` on the thread; its exception reaches the caller.
  void run(const std::function<void()>& body) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &body;
    error_ = nullptr;
    changed_.notify_all();
    changed_.wait(lock, [&] { return job_ == nullptr; });
    if (error_) std::rethrow_exception(error_);
  }

  static LargeStackThread& instance() {
    static LargeStackThread* thread = new LargeStackThread();  // never joined
    return *thread;
  }

 private:
  LargeStackThread() {
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, size_t{1} << 30) != 0 ||
        pthread_create(&thread, &attr, &LargeStackThread::serve, this) != 0) {
      std::fprintf(stderr, "cannot start the large-stack thread\n");
      std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_detach(thread);
  }

  static void* serve(void* self) {
    auto* t = static_cast<LargeStackThread*>(self);
    std::unique_lock<std::mutex> lock(t->mutex_);
    for (;;) {
      t->changed_.wait(lock, [&] { return t->job_ != nullptr; });
      try {
        (*t->job_)();
      } catch (...) {
        t->error_ = std::current_exception();
      }
      t->job_ = nullptr;
      t->changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr error_;
};

[[noreturn]] inline void finding(const char* kind, const char* message) {
  std::fprintf(stderr, "fuzz finding (%s): %s\n", kind, message);
  std::fflush(stderr);
  std::abort();
}

// Runs `body` on a large stack, as the compiler's main does, and aborts on any outcome but
// success or a UserError.
inline void runJudged(const std::function<void()>& body) {
  try {
    LargeStackThread::instance().run(body);
  } catch (const UserError&) {
  } catch (const InternalError& e) {
    finding("internal error", e.what());
  } catch (const std::bad_alloc&) {
    finding("out of memory", "std::bad_alloc");
  } catch (const std::exception& e) {
    finding("unexpected exception", e.what());
  } catch (...) {
    finding("unexpected exception", "not a std::exception");
  }
}

// Inside runJudged: a UserError ends only this part of the work.
inline void userErrorEnds(const std::function<void()>& body) {
  try {
    body();
  } catch (const UserError&) {
  }
}

}  // namespace lumbra::fuzz
