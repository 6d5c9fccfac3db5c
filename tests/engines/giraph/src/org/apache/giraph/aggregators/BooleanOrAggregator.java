package org.apache.giraph.aggregators;

import org.apache.hadoop.io.BooleanWritable;

public class BooleanOrAggregator extends BasicAggregator<BooleanWritable> {
  @Override
  public void aggregate(BooleanWritable value) {
    getAggregatedValue().set(getAggregatedValue().get() || value.get());
  }

  @Override
  public BooleanWritable createInitialValue() {
    return new BooleanWritable(false);
  }
}
