// Test-only stand-in of the engine's byte streams. Scalars are copied as raw
// bytes, a container is its size_t count followed by its elements, and a
// pointer streams what it points to, so a char* member travels as its first
// character only, exactly as in the engine.
#ifndef PREGELPLUS_STANDIN_SERIALIZATION_H
#define PREGELPLUS_STANDIN_SERIALIZATION_H

#include "utils/global.h"

// Flattens values into bytes and rebuilds them. The operator<< overloads append to an ibinstream,
// containers by streaming their elements in turn, and the operator>> overloads consume an
// obinstream's buffer through a moving index. No type tags are stored, so a reader must extract
// the same types in the same order as they were written. standin_copy_bytes links the two by
// making the new[] copy that an obinstream takes over.
class ibinstream {
 public:
  // Points into the vector, so a later write can invalidate it. An empty stream gives NULL.
  char* get_buf() { return buf_.empty() ? NULL : &buf_[0]; }
  size_t size() { return buf_.size(); }
  void raw_byte(char c) { buf_.push_back(c); }
  void raw_bytes(const void* ptr, int size) {
    const char* p = (const char*)ptr;
    buf_.insert(buf_.end(), p, p + size);
  }
  void clear() { buf_.clear(); }

 private:
  vector<char> buf_;
};

inline ibinstream& operator<<(ibinstream& m, size_t i) {
  m.raw_bytes(&i, sizeof(size_t));
  return m;
}
inline ibinstream& operator<<(ibinstream& m, long long i) {
  m.raw_bytes(&i, sizeof(long long));
  return m;
}
inline ibinstream& operator<<(ibinstream& m, bool i) {
  m.raw_bytes(&i, sizeof(bool));
  return m;
}
inline ibinstream& operator<<(ibinstream& m, int i) {
  m.raw_bytes(&i, sizeof(int));
  return m;
}
inline ibinstream& operator<<(ibinstream& m, double i) {
  m.raw_bytes(&i, sizeof(double));
  return m;
}
inline ibinstream& operator<<(ibinstream& m, float i) {
  m.raw_bytes(&i, sizeof(float));
  return m;
}
inline ibinstream& operator<<(ibinstream& m, char c) {
  m.raw_byte(c);
  return m;
}
// Needs a non-null pointer, since nothing in the stream records a null. Without this overload a
// pointer would convert to bool and travel as a truth value.
template <class T>
ibinstream& operator<<(ibinstream& m, const T* p) {
  return m << *p;
}
// The element's operator<< is looked up at instantiation through ibinstream's namespace, so global
// overloads declared after this header also take part.
template <class T>
ibinstream& operator<<(ibinstream& m, const vector<T>& v) {
  m << v.size();
  for (typename vector<T>::const_iterator it = v.begin(); it != v.end(); ++it) m << *it;
  return m;
}
// The length goes first and no terminator is written, so embedded NUL characters survive.
inline ibinstream& operator<<(ibinstream& m, const string& str) {
  m << str.length();
  m.raw_bytes(str.c_str(), (int)str.length());
  return m;
}
template <class T1, class T2>
ibinstream& operator<<(ibinstream& m, const pair<T1, T2>& v) {
  m << v.first;
  m << v.second;
  return m;
}
template <class T>
ibinstream& operator<<(ibinstream& m, const set<T>& v) {
  m << v.size();
  for (typename set<T>::const_iterator it = v.begin(); it != v.end(); ++it) m << *it;
  return m;
}
template <class KeyT, class ValT>
ibinstream& operator<<(ibinstream& m, const map<KeyT, ValT>& v) {
  m << v.size();
  for (typename map<KeyT, ValT>::const_iterator it = v.begin(); it != v.end(); ++it) {
    m << it->first;
    m << it->second;
  }
  return m;
}
// Entries leave in bucket order, so two equal maps may produce different bytes.
template <class KeyT, class ValT>
ibinstream& operator<<(ibinstream& m, const hash_map<KeyT, ValT>& v) {
  m << v.size();
  for (typename hash_map<KeyT, ValT>::const_iterator it = v.begin(); it != v.end(); ++it) {
    m << it->first;
    m << it->second;
  }
  return m;
}
template <class T>
ibinstream& operator<<(ibinstream& m, const hash_set<T>& v) {
  m << v.size();
  for (typename hash_set<T>::const_iterator it = v.begin(); it != v.end(); ++it) m << *it;
  return m;
}

// Reads what an ibinstream wrote. It owns the buffer it is given (allocated
// with new[]) and frees it. Reading past the end would read foreign memory in
// the engine; here it ends the program, so a wrong operator>> shows at once.
class obinstream {
 public:
  obinstream(char* b, size_t s) : buf_(b), size_(s), index_(0) {}
  // Starts reading at idx: with s = 20 and idx = 8, 12 bytes remain.
  obinstream(char* b, size_t s, size_t idx) : buf_(b), size_(s), index_(idx) {}
  ~obinstream() { delete[] buf_; }
  char raw_byte() { return *(char*)raw_bytes(1); }
  // Returns a pointer into the owned buffer, valid only while the stream lives and with no
  // alignment guarantee.
  void* raw_bytes(unsigned int n) {
    // Reading exactly to the end is allowed: at index 4 of 8, n = 4 passes and n = 5 aborts.
    if (index_ + n > size_) {
      fprintf(stderr, "pregel stand-in: obinstream read past the end (%u bytes at %zu of %zu)\n", n,
              index_, size_);
      abort();
    }
    char* ret = buf_ + index_;
    index_ += n;
    return ret;
  }
  bool end() { return index_ >= size_; }

 private:
  // Private and undefined, because a copy would delete[] the same buffer a second time.
  obinstream(const obinstream&);
  obinstream& operator=(const obinstream&);
  char* buf_;
  size_t size_;
  size_t index_;
};

// Copies with memcpy because a value can start at any offset; an int after a char begins at byte
// 1.
template <class T>
inline obinstream& standin_read_raw(obinstream& m, T& x) {
  memcpy(&x, m.raw_bytes(sizeof(T)), sizeof(T));
  return m;
}
inline obinstream& operator>>(obinstream& m, size_t& i) { return standin_read_raw(m, i); }
inline obinstream& operator>>(obinstream& m, long long& i) { return standin_read_raw(m, i); }
inline obinstream& operator>>(obinstream& m, bool& i) { return standin_read_raw(m, i); }
inline obinstream& operator>>(obinstream& m, int& i) { return standin_read_raw(m, i); }
inline obinstream& operator>>(obinstream& m, double& i) { return standin_read_raw(m, i); }
inline obinstream& operator>>(obinstream& m, float& i) { return standin_read_raw(m, i); }
inline obinstream& operator>>(obinstream& m, char& c) { return standin_read_raw(m, c); }
// The new object belongs to the caller. For a char* it is a single character without a terminator,
// not a C string.
template <class T>
obinstream& operator>>(obinstream& m, T*& p) {
  p = new T;
  return m >> *p;
}
template <class T>
obinstream& operator>>(obinstream& m, vector<T>& v) {
  size_t size;
  m >> size;
  // Elements are created first and then filled in place, so T needs a default constructor.
  v.resize(size);
  for (typename vector<T>::iterator it = v.begin(); it != v.end(); ++it) m >> *it;
  return m;
}
inline obinstream& operator>>(obinstream& m, string& str) {
  size_t length;
  m >> length;
  str.clear();
  const char* data = (const char*)m.raw_bytes((unsigned int)length);
  str.append(data, length);
  return m;
}
template <class T1, class T2>
obinstream& operator>>(obinstream& m, pair<T1, T2>& v) {
  m >> v.first;
  m >> v.second;
  return m;
}
template <class T>
obinstream& operator>>(obinstream& m, set<T>& v) {
  size_t size;
  m >> size;
  v.clear();
  for (size_t i = 0; i < size; i++) {
    T tmp;
    m >> tmp;
    // A set is written in ascending order, so hinting at the end makes each insertion cheap. A
    // wrong hint would cost time, not correctness.
    v.insert(v.end(), tmp);
  }
  return m;
}
template <class KeyT, class ValT>
obinstream& operator>>(obinstream& m, map<KeyT, ValT>& v) {
  size_t size;
  m >> size;
  v.clear();
  for (size_t i = 0; i < size; i++) {
    KeyT key;
    m >> key;
    // v[key] creates a default value and the stream fills it in place, so the value is never
    // copied.
    m >> v[key];
  }
  return m;
}
template <class KeyT, class ValT>
obinstream& operator>>(obinstream& m, hash_map<KeyT, ValT>& v) {
  size_t size;
  m >> size;
  v.clear();
  for (size_t i = 0; i < size; i++) {
    KeyT key;
    m >> key;
    m >> v[key];
  }
  return m;
}
template <class T>
obinstream& operator>>(obinstream& m, hash_set<T>& v) {
  size_t size;
  m >> size;
  v.clear();
  for (size_t i = 0; i < size; i++) {
    T key;
    m >> key;
    v.insert(key);
  }
  return m;
}

// Moves a written stream's bytes into a reader, as the engine does when a
// buffer crosses from one worker to another.
inline char* standin_copy_bytes(ibinstream& m) {
  char* bytes = new char[m.size() == 0 ? 1 : m.size()];
  // The source stream keeps its bytes. An empty one skips the copy, as get_buf() is NULL then, and
  // its one allocated byte is not counted by m.size().
  if (m.size() != 0) memcpy(bytes, m.get_buf(), m.size());
  return bytes;
}

#endif
