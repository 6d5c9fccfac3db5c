package org.apache.giraph.aggregators;

import org.apache.hadoop.io.IntWritable;

public class IntSumAggregator extends BasicAggregator<IntWritable> {
  @Override
  public void aggregate(IntWritable value) {
    getAggregatedValue().set(getAggregatedValue().get() + value.get());
  }

  @Override
  public IntWritable createInitialValue() {
    return new IntWritable(0);
  }
}
