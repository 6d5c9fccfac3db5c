package org.apache.giraph.graph;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.util.Iterator;
import java.util.NoSuchElementException;
import org.apache.giraph.edge.DefaultEdge;
import org.apache.giraph.edge.Edge;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;
import standin.Bytes;

/**
 * The vertex that the runner loads. Its edges are kept serialised, as the
 * engine's default edge store keeps them, and iteration hands out one edge
 * object that is overwritten at every step: code that keeps an edge (or its
 * id) beyond one step sees later edges' data, as it would on the engine.
 */
public class DefaultVertex<I extends WritableComparable, V extends Writable, E extends Writable>
    implements Vertex<I, V, E> {
  private I id;
  private V value;
  private boolean halted;
  private byte[] edgeBytes = new byte[0];
  private int numEdges;
  private Class<?> edgeIdClass;
  private Class<?> edgeValueClass;

  @Override
  public void initialize(I id, V value, Iterable<Edge<I, E>> edges) {
    this.id = id;
    this.value = value;
    Bytes.Writer out = new Bytes.Writer();
    numEdges = 0;
    for (Edge<I, E> edge : edges) {
      if (edgeIdClass == null) {
        edgeIdClass = edge.getTargetVertexId().getClass();
        edgeValueClass = edge.getValue().getClass();
      }
      out.add(edge.getTargetVertexId());
      out.add(edge.getValue());
      numEdges++;
    }
    edgeBytes = out.toByteArray();
  }

  @Override
  public void initialize(I id, V value) {
    this.id = id;
    this.value = value;
    edgeBytes = new byte[0];
    numEdges = 0;
  }

  @Override
  public I getId() {
    return id;
  }

  @Override
  public V getValue() {
    return value;
  }

  @Override
  public void setValue(V value) {
    this.value = value;
  }

  @Override
  public void voteToHalt() {
    halted = true;
  }

  @Override
  public void wakeUp() {
    halted = false;
  }

  @Override
  public boolean isHalted() {
    return halted;
  }

  @Override
  public int getNumEdges() {
    return numEdges;
  }

  @Override
  public Iterable<Edge<I, E>> getEdges() {
    return () -> new Iterator<Edge<I, E>>() {
      private final Bytes.Reader in = new Bytes.Reader(edgeBytes);
      private int next = 0;
      private DefaultEdge<I, E> edge;

      @Override
      public boolean hasNext() {
        return next < numEdges;
      }

      @Override
      @SuppressWarnings("unchecked")
      public Edge<I, E> next() {
        if (!hasNext()) throw new NoSuchElementException();
        if (edge == null) {
          edge = new DefaultEdge<I, E>((I) Bytes.newInstance(edgeIdClass),
                                       (E) Bytes.newInstance(edgeValueClass));
        }
        try {
          in.readInto(edge.getTargetVertexId());
          in.readInto(edge.getValue());
        } catch (IOException e) {
          throw new UncheckedIOException(e);
        }
        next++;
        return edge;
      }
    };
  }
}
