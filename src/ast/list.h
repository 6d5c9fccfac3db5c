#pragma once
// An immutable, shared list of child nodes. Copying a node copies a pointer, never the
// children; a change to a list made from a copy (push_back, element assignment) first
// detaches it, so no other tree sees the change. It reads like a const std::vector.
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace lumbra {

template <class T>
class List {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = typename std::vector<T>::iterator;

  List() : p_(makeEmpty()) {}
  List(std::vector<T> items) : p_(std::make_shared<std::vector<T>>(std::move(items))) {}  // NOLINT
  List(std::initializer_list<T> items) : p_(std::make_shared<std::vector<T>>(items)) {}
  template <class It>
  List(It first, It last) : p_(std::make_shared<std::vector<T>>(first, last)) {}

  operator const std::vector<T>&() const { return *p_; }  // NOLINT: reads as a vector
  const std::vector<T>& vec() const { return *p_; }

  size_t size() const { return p_->size(); }
  bool empty() const { return p_->empty(); }
  const T& operator[](size_t i) const { return (*p_)[i]; }
  const T& at(size_t i) const { return p_->at(i); }
  const T& front() const { return p_->front(); }
  const T& back() const { return p_->back(); }
  const_iterator begin() const { return p_->cbegin(); }
  const_iterator end() const { return p_->cend(); }
  const_iterator cbegin() const { return p_->cbegin(); }
  const_iterator cend() const { return p_->cend(); }
  auto rbegin() const { return p_->crbegin(); }
  auto rend() const { return p_->crend(); }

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
  void clear() { p_ = makeEmpty(); }
  void reserve(size_t n) { own().reserve(n); }

  friend bool operator==(const List& a, const List& b) { return *a.p_ == *b.p_; }
  friend bool operator==(const List& a, const std::vector<T>& b) { return *a.p_ == b; }

 private:
  static std::shared_ptr<std::vector<T>> makeEmpty() { return std::make_shared<std::vector<T>>(); }
  std::vector<T>& own() {
    if (p_.use_count() > 1) p_ = std::make_shared<std::vector<T>>(*p_);
    return *p_;
  }
  std::shared_ptr<std::vector<T>> p_;
};

}  // namespace lumbra
