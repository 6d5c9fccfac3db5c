package org.apache.hadoop.io;

import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.nio.charset.StandardCharsets;

/**
 * UTF-8 text, written as a variable-length count and the bytes. Like the
 * real class it has neither get() nor a constructor from Object, so code that
 * relies on them does not compile here either.
 */
public class Text extends BinaryComparable implements WritableComparable<BinaryComparable> {
  private byte[] bytes = new byte[0];

  public Text() {
  }

  public Text(String string) {
    set(string);
  }

  public Text(Text other) {
    bytes = other.getBytes().clone();
  }

  public Text(byte[] utf8) {
    bytes = utf8.clone();
  }

  public void set(String string) {
    bytes = string.getBytes(StandardCharsets.UTF_8);
  }

  @Override
  public byte[] getBytes() {
    return bytes;
  }

  @Override
  public int getLength() {
    return bytes.length;
  }

  @Override
  public String toString() {
    return new String(bytes, StandardCharsets.UTF_8);
  }

  @Override
  public void write(DataOutput out) throws IOException {
    writeVInt(out, bytes.length);
    out.write(bytes);
  }

  @Override
  public void readFields(DataInput in) throws IOException {
    bytes = new byte[readVInt(in)];
    in.readFully(bytes);
  }

  // Seven bits per byte, high bit set on every byte but the last: compact for
  // the short lengths that text usually has.
  private static void writeVInt(DataOutput out, int n) throws IOException {
    while ((n & ~0x7f) != 0) {
      out.writeByte((n & 0x7f) | 0x80);
      n >>>= 7;
    }
    out.writeByte(n);
  }

  private static int readVInt(DataInput in) throws IOException {
    int n = 0;
    for (int shift = 0;; shift += 7) {
      final byte b = in.readByte();
      n |= (b & 0x7f) << shift;
      if ((b & 0x80) == 0) return n;
    }
  }
}
