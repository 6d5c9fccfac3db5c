// Test-only stand-in of the engine's aggregator interface.
#ifndef PREGELPLUS_STANDIN_AGGREGATOR_H
#define PREGELPLUS_STANDIN_AGGREGATOR_H

#include "utils/global.h"

// Gives aggregators of differing vertex, partial and final types one set of pure virtual hooks to
// implement.
template <class VertexT, class PartialT, class FinalT>
class Aggregator {
 public:
  typedef VertexT VertexType;
  typedef PartialT PartialType;
  typedef FinalT FinalType;

  virtual void init() = 0;
  virtual void stepPartial(VertexT* v) = 0;
  virtual void stepFinal(PartialT* part) = 0;
  virtual PartialT* finishPartial() = 0;
  virtual FinalT* finishFinal() = 0;
};

// Ignores its input and returns NULL from both finish methods, so neither result may be
// dereferenced.
class DummyAgg : public Aggregator<void, char, char> {
 public:
  virtual void init() {}
  virtual void stepPartial(void* v) { (void)v; }
  virtual void stepFinal(char* par) { (void)par; }
  virtual char* finishPartial() { return NULL; }
  virtual char* finishFinal() { return NULL; }
};

#endif
