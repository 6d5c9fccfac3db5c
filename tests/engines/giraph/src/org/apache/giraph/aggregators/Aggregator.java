package org.apache.giraph.aggregators;

import org.apache.hadoop.io.Writable;

/** Folds the values that vertices contribute in one superstep. */
public interface Aggregator<A extends Writable> {
  void aggregate(A value);

  A createInitialValue();

  A getAggregatedValue();

  void setAggregatedValue(A value);

  void reset();
}
