package org.apache.giraph.aggregators;

import org.apache.hadoop.io.Writable;

/** An aggregator that keeps its running value as one object. */
public abstract class BasicAggregator<A extends Writable> implements Aggregator<A> {
  private A value;

  public BasicAggregator() {
    value = createInitialValue();
  }

  @Override
  public A getAggregatedValue() {
    return value;
  }

  @Override
  public void setAggregatedValue(A value) {
    this.value = value;
  }

  @Override
  public void reset() {
    value = createInitialValue();
  }
}
