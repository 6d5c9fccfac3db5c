package org.apache.giraph.io.formats;

import java.io.IOException;
import org.apache.giraph.graph.Vertex;
import org.apache.giraph.io.VertexOutputFormat;
import org.apache.giraph.io.VertexWriter;
import org.apache.hadoop.io.Text;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;
import org.apache.hadoop.mapreduce.RecordWriter;
import org.apache.hadoop.mapreduce.TaskAttemptContext;
import standin.LineRecordWriter;

/** Writes vertices as text, one line each. */
public abstract class TextVertexOutputFormat<I extends WritableComparable, V extends Writable,
    E extends Writable> extends VertexOutputFormat<I, V, E> {
  @Override
  public abstract TextVertexWriter createVertexWriter(TaskAttemptContext context)
      throws IOException, InterruptedException;

  /** A writer onto the job's output file. */
  protected abstract class TextVertexWriter extends VertexWriter<I, V, E> {
    private RecordWriter<Text, Text> lineRecordWriter;

    @Override
    public void initialize(TaskAttemptContext context) throws IOException, InterruptedException {
      lineRecordWriter = new LineRecordWriter(context);
    }

    @Override
    public void close(TaskAttemptContext context) throws IOException, InterruptedException {
      lineRecordWriter.close(context);
    }

    public RecordWriter<Text, Text> getRecordWriter() {
      return lineRecordWriter;
    }
  }

  /** A writer that turns each vertex into one line. */
  protected abstract class TextVertexWriterToEachLine extends TextVertexWriter {
    @Override
    @SuppressWarnings("unchecked")
    public final void writeVertex(Vertex vertex) throws IOException, InterruptedException {
      getRecordWriter().write(convertVertexToLine(vertex), null);
    }

    protected abstract Text convertVertexToLine(Vertex<I, V, E> vertex) throws IOException;
  }
}
