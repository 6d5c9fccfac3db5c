// Test-only stand-in of a worker's outgoing messages: one batch per
// destination worker, chosen by the vertex hash of the target id.
#ifndef PREGELPLUS_STANDIN_MESSAGEBUFFER_H
#define PREGELPLUS_STANDIN_MESSAGEBUFFER_H

#include "utils/global.h"

template <class VertexT>
class MessageBuffer {
 public:
  typedef typename VertexT::KeyType KeyT;
  typedef typename VertexT::MessageType MessageT;
  typedef typename VertexT::HashType HashT;
  typedef vector<pair<KeyT, MessageT> > Batch;

  MessageBuffer() : out(_num_workers) {}

  void add_message(const KeyT& id, const MessageT& msg) {
    hasMsg();
    out[hash(id)].push_back(make_pair(id, msg));
  }

  vector<Batch> out;

 private:
  HashT hash;
};

#endif
