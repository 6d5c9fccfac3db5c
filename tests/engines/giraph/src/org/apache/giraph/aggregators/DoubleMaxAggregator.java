package org.apache.giraph.aggregators;

import org.apache.hadoop.io.DoubleWritable;

public class DoubleMaxAggregator extends BasicAggregator<DoubleWritable> {
  @Override
  public void aggregate(DoubleWritable value) {
    getAggregatedValue().set(Math.max(getAggregatedValue().get(), value.get()));
  }

  @Override
  public DoubleWritable createInitialValue() {
    return new DoubleWritable(Double.NEGATIVE_INFINITY);
  }
}
