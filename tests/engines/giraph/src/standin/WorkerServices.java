package standin;

import org.apache.hadoop.io.Writable;

/** What a vertex computation asks of the superstep it runs in. */
public interface WorkerServices {
  long superstep();

  void sendMessage(Writable id, Writable message);

  void aggregate(String name, Writable value);

  Writable aggregatedValue(String name);
}
