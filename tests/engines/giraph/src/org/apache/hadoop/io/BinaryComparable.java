package org.apache.hadoop.io;

import java.util.Arrays;

/** Bytes compared in unsigned lexicographic order. */
public abstract class BinaryComparable implements Comparable<BinaryComparable> {
  public abstract int getLength();

  public abstract byte[] getBytes();

  @Override
  public int compareTo(BinaryComparable other) {
    return Arrays.compareUnsigned(getBytes(), 0, getLength(), other.getBytes(), 0, other.getLength());
  }

  @Override
  public boolean equals(Object other) {
    return other instanceof BinaryComparable && compareTo((BinaryComparable) other) == 0;
  }

  @Override
  public int hashCode() {
    return Arrays.hashCode(Arrays.copyOf(getBytes(), getLength()));
  }
}
