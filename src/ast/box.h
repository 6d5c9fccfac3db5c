#pragma once
// An immutable, shared child node. Copying a tree copies pointers, never subtrees,
// and equality compares what the boxes hold, so trees compare as values.
#include <utility>

#include "ast/counted.h"

namespace lumbra {

template <class T>
class Box {
 public:
  Box(T value) : p_(Counted<const T>::make(std::move(value))) {}  // NOLINT: implicit by design

  const T& operator*() const { return *p_; }
  const T* operator->() const { return &*p_; }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

 private:
  Counted<const T> p_;
};

}  // namespace lumbra
