package org.apache.giraph.aggregators;

import org.apache.hadoop.io.IntWritable;

public class IntMinAggregator extends BasicAggregator<IntWritable> {
  @Override
  public void aggregate(IntWritable value) {
    getAggregatedValue().set(Math.min(getAggregatedValue().get(), value.get()));
  }

  @Override
  public IntWritable createInitialValue() {
    return new IntWritable(Integer.MAX_VALUE);
  }
}
