package org.apache.giraph.graph;

import org.apache.giraph.edge.Edge;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;

/** A vertex as the computation sees it. */
public interface Vertex<I extends WritableComparable, V extends Writable, E extends Writable> {
  void initialize(I id, V value, Iterable<Edge<I, E>> edges);

  void initialize(I id, V value);

  I getId();

  V getValue();

  void setValue(V value);

  void voteToHalt();

  int getNumEdges();

  Iterable<Edge<I, E>> getEdges();

  void wakeUp();

  boolean isHalted();
}
