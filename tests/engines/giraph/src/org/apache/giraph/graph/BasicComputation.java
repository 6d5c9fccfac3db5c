package org.apache.giraph.graph;

import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;

/** A computation that sends messages of the type it receives. */
public abstract class BasicComputation<I extends WritableComparable, V extends Writable,
    E extends Writable, M extends Writable> extends AbstractComputation<I, V, E, M, M> {
}
