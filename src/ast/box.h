#pragma once
// An immutable, shared child node. Copying a tree copies pointers, never subtrees,
// and equality compares what the boxes hold, so trees compare as values.
#include <memory>
#include <utility>

namespace lumbra {

template <class T>
class Box {
 public:
  Box(T value) : p_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design

  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::shared_ptr<const T> p_;
};

}  // namespace lumbra
