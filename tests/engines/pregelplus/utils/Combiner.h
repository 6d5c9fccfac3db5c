// Test-only stand-in of the engine's message combiner interface.
#ifndef PREGELPLUS_STANDIN_COMBINER_H
#define PREGELPLUS_STANDIN_COMBINER_H

template <class MessageT>
class Combiner {
 public:
  virtual void combine(MessageT& old, const MessageT& new_msg) = 0;
};

#endif
