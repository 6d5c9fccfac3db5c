package org.apache.giraph.aggregators;

import org.apache.hadoop.io.IntWritable;

public class IntMaxAggregator extends BasicAggregator<IntWritable> {
  @Override
  public void aggregate(IntWritable value) {
    getAggregatedValue().set(Math.max(getAggregatedValue().get(), value.get()));
  }

  @Override
  public IntWritable createInitialValue() {
    return new IntWritable(Integer.MIN_VALUE);
  }
}
