package standin;

import java.io.IOException;
import java.nio.file.Files;
import java.util.Arrays;
import org.apache.hadoop.io.LongWritable;
import org.apache.hadoop.io.Text;
import org.apache.hadoop.mapreduce.InputSplit;
import org.apache.hadoop.mapreduce.RecordReader;
import org.apache.hadoop.mapreduce.TaskAttemptContext;

/**
 * The lines of a file, split at LF, CR or CRLF, without their terminators;
 * the key is the byte offset of the line. A final line without terminator
 * counts, an empty end after the last terminator does not.
 */
public final class LineRecordReader extends RecordReader<LongWritable, Text> {
  private byte[] bytes = new byte[0];
  private int pos = 0;
  private LongWritable key;
  private Text value;

  @Override
  public void initialize(InputSplit split, TaskAttemptContext context) throws IOException {
    bytes = Files.readAllBytes(((FileSplit) split).file().toPath());
    pos = 0;
  }

  @Override
  public boolean nextKeyValue() {
    if (pos >= bytes.length) {
      key = null;
      value = null;
      return false;
    }
    int end = pos;
    while (end < bytes.length && bytes[end] != '\n' && bytes[end] != '\r') end++;
    key = new LongWritable(pos);
    value = new Text(Arrays.copyOfRange(bytes, pos, end));
    pos = end;
    if (pos < bytes.length && bytes[pos] == '\r') pos++;
    if (pos < bytes.length && bytes[pos] == '\n' && (pos == end || bytes[pos - 1] == '\r')) pos++;
    return true;
  }

  @Override
  public LongWritable getCurrentKey() {
    return key;
  }

  @Override
  public Text getCurrentValue() {
    return value;
  }

  @Override
  public float getProgress() {
    return bytes.length == 0 ? 1.0f : (float) pos / bytes.length;
  }

  @Override
  public void close() {
  }
}
