package org.apache.giraph.io;

import java.io.IOException;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;
import org.apache.hadoop.mapreduce.InputSplit;
import org.apache.hadoop.mapreduce.TaskAttemptContext;

/** Makes the readers that load vertices from the input. */
public abstract class VertexInputFormat<I extends WritableComparable, V extends Writable,
    E extends Writable> {
  public abstract VertexReader<I, V, E> createVertexReader(InputSplit split,
      TaskAttemptContext context) throws IOException;
}
