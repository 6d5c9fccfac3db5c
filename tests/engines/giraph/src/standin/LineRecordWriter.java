package standin;

import java.io.BufferedOutputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import org.apache.hadoop.io.Text;
import org.apache.hadoop.mapreduce.RecordWriter;
import org.apache.hadoop.mapreduce.TaskAttemptContext;

/** Writes each record as the key, a tab and the value, or the key alone when the value is null. */
public final class LineRecordWriter extends RecordWriter<Text, Text> {
  private final OutputStream out;

  public LineRecordWriter(TaskAttemptContext context) throws IOException {
    out = new BufferedOutputStream(new FileOutputStream(((OutputContext) context).outputFile()));
  }

  @Override
  public void write(Text key, Text value) throws IOException {
    if (key != null) out.write(key.getBytes(), 0, key.getLength());
    if (key != null && value != null) out.write('\t');
    if (value != null) out.write(value.getBytes(), 0, value.getLength());
    out.write("\n".getBytes(StandardCharsets.UTF_8));
  }

  @Override
  public void close(TaskAttemptContext context) throws IOException {
    out.close();
  }
}
