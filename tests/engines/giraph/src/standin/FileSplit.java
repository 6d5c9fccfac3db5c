package standin;

import java.io.File;
import org.apache.hadoop.mapreduce.InputSplit;

/** The whole input file as one split. */
public final class FileSplit extends InputSplit {
  private final File file;

  public FileSplit(File file) {
    this.file = file;
  }

  public File file() {
    return file;
  }

  @Override
  public long getLength() {
    return file.length();
  }

  @Override
  public String[] getLocations() {
    return new String[0];
  }
}
