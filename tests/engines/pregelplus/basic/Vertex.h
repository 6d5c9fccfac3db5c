// Test-only stand-in of the engine's vertex class template.
#ifndef PREGELPLUS_STANDIN_VERTEX_H
#define PREGELPLUS_STANDIN_VERTEX_H

#include "basic/MessageBuffer.h"
#include "utils/global.h"
#include "utils/serialization.h"

// Maps vertex ids to workers and supplies the base class whose compute() a program defines. Worker
// loads the vertices, places them by hash and calls compute(), which can change the value, queue
// messages through the global buffer and halt the vertex; Worker then reads the active flag.
template <class KeyT>
class DefaultHash {
 public:
  // The sign is dropped, so with 4 workers both 7 and -7 go to worker 3; a plain % would give -3,
  // which is no batch index.
  inline int operator()(KeyT key) {
    if (key >= 0)
      return key % _num_workers;
    else
      return (-key) % _num_workers;
  }
};

// The byte that fills a new vertex before its constructor runs, so that a
// member the reader never sets shows as 0xA5A5A5A5 (-1515870811) instead of
// a lucky zero.
#define PREGELPLUS_STANDIN_FILL 0xA5

template <class KeyT, class ValueT, class MessageT, class HashT = DefaultHash<KeyT> >
class Vertex {
 public:
  KeyT id;

  typedef KeyT KeyType;
  typedef ValueT ValueType;
  typedef MessageT MessageType;
  typedef HashT HashType;
  typedef vector<MessageType> MessageContainer;
  typedef typename MessageContainer::iterator MessageIter;
  typedef Vertex<KeyT, ValueT, MessageT, HashT> VertexT;
  typedef MessageBuffer<VertexT> MessageBufT;

  // The active flag is not written: a vertex rebuilt on another worker is active because its
  // constructor says so.
  friend ibinstream& operator<<(ibinstream& m, const VertexT& v) {
    m << v.id;
    m << v._value;
    return m;
  }
  friend obinstream& operator>>(obinstream& m, VertexT& v) {
    m >> v.id;
    m >> v._value;
    return m;
  }

  virtual void compute(MessageContainer& messages) = 0;

  inline ValueT& value() { return _value; }
  inline const ValueT& value() const { return _value; }

  Vertex() : active(true) {}

  inline bool operator<(const VertexT& rhs) const { return id < rhs.id; }
  inline bool operator==(const VertexT& rhs) const { return id == rhs.id; }
  inline bool operator!=(const VertexT& rhs) const { return id != rhs.id; }

  inline bool is_active() { return active; }
  inline void activate() { active = true; }
  // A message or a wake-all step activates the vertex again before its next compute().
  inline void vote_to_halt() { active = false; }

  // Needs global_message_buffer to point to the running worker's batches, which Worker::enter()
  // sets.
  void send_message(const KeyT& id, const MessageT& msg) {
    ((MessageBufT*)global_message_buffer)->add_message(id, msg);
  }

  static void* operator new(size_t size) {
    void* p = ::operator new(size);
    memset(p, PREGELPLUS_STANDIN_FILL, size);
    return p;
  }
  static void operator delete(void* p) { ::operator delete(p); }

 private:
  ValueT _value;
  bool active;
};

#endif
