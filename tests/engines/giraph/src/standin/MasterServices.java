package standin;

import org.apache.giraph.aggregators.Aggregator;
import org.apache.hadoop.io.Writable;

/** What the master computation asks of the job. */
public interface MasterServices {
  long superstep();

  void haltComputation();

  boolean register(String name, Class<? extends Aggregator<?>> type, boolean persistent)
      throws InstantiationException, IllegalAccessException;

  Writable aggregatedValue(String name);

  void setAggregatedValue(String name, Writable value);
}
