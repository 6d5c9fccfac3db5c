package org.apache.giraph.aggregators;

import org.apache.hadoop.io.DoubleWritable;

public class DoubleMinAggregator extends BasicAggregator<DoubleWritable> {
  @Override
  public void aggregate(DoubleWritable value) {
    getAggregatedValue().set(Math.min(getAggregatedValue().get(), value.get()));
  }

  @Override
  public DoubleWritable createInitialValue() {
    return new DoubleWritable(Double.MAX_VALUE);
  }
}
