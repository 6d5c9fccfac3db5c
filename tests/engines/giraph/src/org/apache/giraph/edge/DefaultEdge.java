package org.apache.giraph.edge;

import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;

/** An edge whose fields can be overwritten, so one object can stand for every edge in turn. */
public class DefaultEdge<I extends WritableComparable, E extends Writable> implements Edge<I, E> {
  private I target;
  private E value;

  public DefaultEdge(I target, E value) {
    this.target = target;
    this.value = value;
  }

  @Override
  public I getTargetVertexId() {
    return target;
  }

  @Override
  public E getValue() {
    return value;
  }

  public void setTargetVertexId(I target) {
    this.target = target;
  }

  public void setValue(E value) {
    this.value = value;
  }

  @Override
  public String toString() {
    return "(" + target + ", " + value + ")";
  }
}
