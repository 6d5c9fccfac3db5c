package org.apache.hadoop.mapreduce;

/** The context of one task; the single-process runner needs nothing of it. */
public interface TaskAttemptContext {
}
