package standin;

import java.io.File;
import org.apache.hadoop.mapreduce.TaskAttemptContext;

/** The context of the only task: it knows the file to write. */
public final class OutputContext implements TaskAttemptContext {
  private final File outputFile;

  public OutputContext(File outputFile) {
    this.outputFile = outputFile;
  }

  public File outputFile() {
    return outputFile;
  }
}
