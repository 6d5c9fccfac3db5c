#pragma once
// An immutable, shared list of child nodes. Copying a node copies a pointer, never the
// children; a change to a list made from a copy (push_back, element assignment) first
// detaches it, so no other tree sees the change. It reads like a const std::vector. The
// empty list holds nothing at all, so that leaves (types without parameters, nodes without
// dependencies) cost no allocation.
#include <initializer_list>
#include <utility>
#include <vector>

#include "ast/counted.h"

namespace lumbra {

template <class T>
class List {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = typename std::vector<T>::iterator;

  List() = default;
  List(std::vector<T> items) : p_(made(std::move(items))) {}  // NOLINT
  List(std::initializer_list<T> items) : p_(made(std::vector<T>(items))) {}
  template <class It>
  List(It first, It last) : p_(made(std::vector<T>(first, last))) {}

  operator const std::vector<T>&() const { return vec(); }  // NOLINT: reads as a vector
  const std::vector<T>& vec() const { return p_ ? *p_ : kEmpty; }

  size_t size() const { return vec().size(); }
  bool empty() const { return vec().empty(); }
  const T& operator[](size_t i) const { return vec()[i]; }
  const T& at(size_t i) const { return vec().at(i); }
  const T& front() const { return vec().front(); }
  const T& back() const { return vec().back(); }
  const_iterator begin() const { return vec().cbegin(); }
  const_iterator end() const { return vec().cend(); }
  const_iterator cbegin() const { return vec().cbegin(); }
  const_iterator cend() const { return vec().cend(); }
  auto rbegin() const { return vec().crbegin(); }
  auto rend() const { return vec().crend(); }

  // Changes detach the list from every other node that shares it.
  T& operator[](size_t i) { return own()[i]; }
  T& front() { return own().front(); }
  T& back() { return own().back(); }
  iterator begin() { return own().begin(); }
  iterator end() { return own().end(); }
  void push_back(T x) { own().push_back(std::move(x)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return own().emplace_back(std::forward<A>(a)...);
  }
  template <class... A>
  auto insert(A&&... a) {
    return own().insert(std::forward<A>(a)...);
  }
  template <class... A>
  auto erase(A&&... a) {
    return own().erase(std::forward<A>(a)...);
  }
  void pop_back() { own().pop_back(); }
  void clear() { p_.reset(); }
  void reserve(size_t n) { own().reserve(n); }

  friend bool operator==(const List& a, const List& b) { return a.p_ == b.p_ || a.vec() == b.vec(); }
  friend bool operator==(const List& a, const std::vector<T>& b) { return a.vec() == b; }

 private:
  static inline const std::vector<T> kEmpty{};
  using Items = Counted<std::vector<T>>;
  static Items made(std::vector<T> items) {
    if (items.empty()) return Items();
    return Items::make(std::move(items));
  }
  std::vector<T>& own() {
    if (!p_)
      p_ = Items::make();
    else if (p_.useCount() > 1)
      p_ = Items::make(*p_);
    return *p_;
  }
  Items p_;
};

}  // namespace lumbra
