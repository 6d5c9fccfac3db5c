package org.apache.hadoop.io;

import java.io.DataInput;
import java.io.DataOutput;

/** The value of nothing: one shared instance that writes and reads no bytes. */
public class NullWritable implements WritableComparable<NullWritable> {
  private static final NullWritable THE = new NullWritable();

  private NullWritable() {
  }

  public static NullWritable get() {
    return THE;
  }

  @Override
  public void write(DataOutput out) {
  }

  @Override
  public void readFields(DataInput in) {
  }

  @Override
  public int compareTo(NullWritable other) {
    return 0;
  }

  @Override
  public String toString() {
    return "(null)";
  }
}
