package standin;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.lang.reflect.Constructor;
import org.apache.hadoop.io.Writable;

/**
 * Serialisation of Writables, the way values travel on the engine: what a
 * receiver gets is what write produced, read back with readFields.
 */
public final class Bytes {
  private Bytes() {
  }

  /** Appends Writables to one byte array. */
  public static final class Writer {
    private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    private final DataOutputStream out = new DataOutputStream(bytes);

    public void add(Writable value) {
      try {
        value.write(out);
        out.flush();
      } catch (IOException e) {
        throw new UncheckedIOException(e);
      }
    }

    public byte[] toByteArray() {
      return bytes.toByteArray();
    }
  }

  /** Reads Writables back, in the order they were written. */
  public static final class Reader {
    private final DataInputStream in;

    public Reader(byte[] bytes) {
      in = new DataInputStream(new ByteArrayInputStream(bytes));
    }

    public void readInto(Writable value) throws IOException {
      value.readFields(in);
    }
  }

  public static byte[] toBytes(Writable value) {
    Writer writer = new Writer();
    writer.add(value);
    return writer.toByteArray();
  }

  /** A new object of the class, filled by readFields from the bytes. */
  public static <T extends Writable> T read(Class<T> type, byte[] bytes) {
    T value = newInstance(type);
    try {
      new Reader(bytes).readInto(value);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
    return value;
  }

  @SuppressWarnings("unchecked")
  public static <T extends Writable> T copy(T value) {
    return read((Class<T>) value.getClass(), toBytes(value));
  }

  /** The engine makes records by reflection, so each needs a no-argument constructor. */
  public static <T> T newInstance(Class<T> type) {
    try {
      Constructor<T> constructor = type.getDeclaredConstructor();
      constructor.setAccessible(true);
      return constructor.newInstance();
    } catch (ReflectiveOperationException e) {
      throw new IllegalStateException("cannot instantiate " + type.getName(), e);
    }
  }
}
