package org.apache.giraph.master;

import org.apache.giraph.aggregators.Aggregator;
import org.apache.hadoop.io.Writable;
import standin.MasterServices;

/** The computation that runs once before every superstep, on the master. */
public abstract class MasterCompute implements Writable {
  private MasterServices services;

  /** Connects the object to the job; only the runner calls it. */
  public final void standinAttach(MasterServices services) {
    this.services = services;
  }

  public abstract void compute();

  public abstract void initialize() throws InstantiationException, IllegalAccessException;

  public final long getSuperstep() {
    return services.superstep();
  }

  public final void haltComputation() {
    services.haltComputation();
  }

  public final <A extends Writable> boolean registerAggregator(
      String name, Class<? extends Aggregator<A>> aggregatorClass)
      throws InstantiationException, IllegalAccessException {
    return services.register(name, aggregatorClass, false);
  }

  public final <A extends Writable> boolean registerPersistentAggregator(
      String name, Class<? extends Aggregator<A>> aggregatorClass)
      throws InstantiationException, IllegalAccessException {
    return services.register(name, aggregatorClass, true);
  }

  @SuppressWarnings("unchecked")
  public final <A extends Writable> A getAggregatedValue(String name) {
    return (A) services.aggregatedValue(name);
  }

  public final <A extends Writable> void setAggregatedValue(String name, A value) {
    services.setAggregatedValue(name, value);
  }
}
