package org.apache.hadoop.io;

/** The bound of a vertex id: serialisable and ordered. */
public interface WritableComparable<T> extends Writable, Comparable<T> {
}
