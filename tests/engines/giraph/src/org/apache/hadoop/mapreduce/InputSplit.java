package org.apache.hadoop.mapreduce;

import java.io.IOException;

/** A piece of the input that one reader consumes. */
public abstract class InputSplit {
  public abstract long getLength() throws IOException, InterruptedException;

  public abstract String[] getLocations() throws IOException, InterruptedException;
}
