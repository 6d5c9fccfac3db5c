#pragma once
// A shared pointer with a plain count, for the nodes of syntax trees. A tree belongs to one
// compilation and so to one thread at a time, and std::shared_ptr's atomic count was a
// tenth of the time on large programs.
#include <cstddef>
#include <utility>

namespace lumbra {

template <class T>
class Counted {
 public:
  Counted() = default;
  template <class... A>
  static Counted make(A&&... args) {
    Counted c;
    c.cell_ = new Cell(std::forward<A>(args)...);
    return c;
  }
  Counted(const Counted& o) noexcept : cell_(o.cell_) {
    if (cell_ != nullptr) ++cell_->count;
  }
  Counted(Counted&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
  Counted& operator=(Counted o) noexcept {
    std::swap(cell_, o.cell_);
    return *this;
  }
  ~Counted() { reset(); }

  void reset() noexcept {
    if (cell_ != nullptr && --cell_->count == 0) delete cell_;
    cell_ = nullptr;
  }
  T& operator*() const { return cell_->value; }
  T* operator->() const { return &cell_->value; }
  explicit operator bool() const { return cell_ != nullptr; }
  std::size_t useCount() const { return cell_ == nullptr ? 0 : cell_->count; }
  friend bool operator==(const Counted& a, const Counted& b) { return a.cell_ == b.cell_; }

 private:
  struct Cell {
    template <class... A>
    explicit Cell(A&&... args) : value(std::forward<A>(args)...) {}
    std::size_t count = 1;
    T value;
  };
  Cell* cell_ = nullptr;
};

}  // namespace lumbra
