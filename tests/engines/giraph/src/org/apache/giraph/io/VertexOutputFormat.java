package org.apache.giraph.io;

import java.io.IOException;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;
import org.apache.hadoop.mapreduce.TaskAttemptContext;

/** Makes the writers that store the vertices after the last superstep. */
public abstract class VertexOutputFormat<I extends WritableComparable, V extends Writable,
    E extends Writable> {
  public abstract VertexWriter<I, V, E> createVertexWriter(TaskAttemptContext context)
      throws IOException, InterruptedException;
}
