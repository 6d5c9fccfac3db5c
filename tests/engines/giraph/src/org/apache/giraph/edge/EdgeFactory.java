package org.apache.giraph.edge;

import org.apache.hadoop.io.NullWritable;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;

/** Makes edges; there is nothing to instantiate. */
public class EdgeFactory {
  private EdgeFactory() {
  }

  public static <I extends WritableComparable, E extends Writable> Edge<I, E> create(I id, E value) {
    return new DefaultEdge<I, E>(id, value);
  }

  public static <I extends WritableComparable> Edge<I, NullWritable> create(I id) {
    return new DefaultEdge<I, NullWritable>(id, NullWritable.get());
  }
}
