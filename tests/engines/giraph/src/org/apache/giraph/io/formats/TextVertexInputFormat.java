package org.apache.giraph.io.formats;

import java.io.IOException;
import org.apache.giraph.edge.Edge;
import org.apache.giraph.graph.DefaultVertex;
import org.apache.giraph.graph.Vertex;
import org.apache.giraph.io.VertexInputFormat;
import org.apache.giraph.io.VertexReader;
import org.apache.hadoop.io.LongWritable;
import org.apache.hadoop.io.Text;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;
import org.apache.hadoop.mapreduce.InputSplit;
import org.apache.hadoop.mapreduce.RecordReader;
import org.apache.hadoop.mapreduce.TaskAttemptContext;
import standin.LineRecordReader;

/** Reads vertices from text, one line at a time. */
public abstract class TextVertexInputFormat<I extends WritableComparable, V extends Writable,
    E extends Writable> extends VertexInputFormat<I, V, E> {
  @Override
  public abstract TextVertexReader createVertexReader(InputSplit split,
      TaskAttemptContext context) throws IOException;

  /** A reader over the lines of its split. */
  protected abstract class TextVertexReader extends VertexReader<I, V, E> {
    private RecordReader<LongWritable, Text> lineRecordReader;
    private TaskAttemptContext context;

    @Override
    public void initialize(InputSplit inputSplit, TaskAttemptContext context)
        throws IOException, InterruptedException {
      this.context = context;
      lineRecordReader = new LineRecordReader();
      lineRecordReader.initialize(inputSplit, context);
    }

    @Override
    public void close() throws IOException {
      lineRecordReader.close();
    }

    @Override
    public float getProgress() throws IOException, InterruptedException {
      return lineRecordReader.getProgress();
    }

    protected RecordReader<LongWritable, Text> getRecordReader() {
      return lineRecordReader;
    }

    protected TaskAttemptContext getContext() {
      return context;
    }
  }

  /**
   * A reader that turns each line into one vertex in four steps: the line is
   * preprocessed, then the id, value and edges are taken from the result, in
   * that order. Anything but an IOException thrown on the way goes to
   * handleException, which by default fails the job.
   */
  protected abstract class TextVertexReaderFromEachLineProcessedHandlingExceptions<T,
      X extends Throwable> extends TextVertexReader {
    @Override
    public final boolean nextVertex() throws IOException, InterruptedException {
      return getRecordReader().nextKeyValue();
    }

    @Override
    @SuppressWarnings("unchecked")
    public final Vertex<I, V, E> getCurrentVertex() throws IOException, InterruptedException {
      final Text line = getRecordReader().getCurrentValue();
      T processed = null;
      try {
        processed = preprocessLine(line);
        final Vertex<I, V, E> vertex = new DefaultVertex<I, V, E>();
        vertex.initialize(getId(processed), getValue(processed), getEdges(processed));
        return vertex;
      } catch (IOException e) {
        throw e;
      } catch (Throwable t) {
        return handleException(line, processed, (X) t);
      }
    }

    protected abstract T preprocessLine(Text line) throws X, IOException;

    protected abstract I getId(T line) throws X, IOException;

    protected abstract V getValue(T line) throws X, IOException;

    protected abstract Iterable<Edge<I, E>> getEdges(T line) throws X, IOException;

    protected Vertex<I, V, E> handleException(Text line, T processed, X e) {
      throw new IllegalArgumentException(e);
    }
  }
}
