package org.apache.giraph.aggregators;

import org.apache.hadoop.io.DoubleWritable;

public class DoubleSumAggregator extends BasicAggregator<DoubleWritable> {
  @Override
  public void aggregate(DoubleWritable value) {
    getAggregatedValue().set(getAggregatedValue().get() + value.get());
  }

  @Override
  public DoubleWritable createInitialValue() {
    return new DoubleWritable(0.0);
  }
}
