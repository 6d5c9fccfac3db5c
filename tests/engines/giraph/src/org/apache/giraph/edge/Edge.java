package org.apache.giraph.edge;

import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;

/** An out-edge: the target vertex's id and the edge's value. */
public interface Edge<I extends WritableComparable, E extends Writable> {
  I getTargetVertexId();

  E getValue();
}
