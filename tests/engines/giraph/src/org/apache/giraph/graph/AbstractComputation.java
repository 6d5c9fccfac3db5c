package org.apache.giraph.graph;

import java.io.IOException;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;
import standin.WorkerServices;

/**
 * A vertex computation: M1 is the type of the messages it receives, M2 of
 * those it sends. The runner makes a new object per superstep.
 */
public abstract class AbstractComputation<I extends WritableComparable, V extends Writable,
    E extends Writable, M1 extends Writable, M2 extends Writable> {
  private WorkerServices services;

  /** Connects the object to the superstep it runs in; only the runner calls it. */
  public final void standinAttach(WorkerServices services) {
    this.services = services;
  }

  public abstract void compute(Vertex<I, V, E> vertex, Iterable<M1> messages) throws IOException;

  public void preSuperstep() {
  }

  public void postSuperstep() {
  }

  public long getSuperstep() {
    return services.superstep();
  }

  public void sendMessage(I id, M2 message) {
    services.sendMessage(id, message);
  }

  public final <A extends Writable> void aggregate(String name, A value) {
    services.aggregate(name, value);
  }

  @SuppressWarnings("unchecked")
  public final <A extends Writable> A getAggregatedValue(String name) {
    return (A) services.aggregatedValue(name);
  }
}
