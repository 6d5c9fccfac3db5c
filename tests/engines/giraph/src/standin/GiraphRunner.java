package standin;

import java.io.File;
import java.util.HashMap;
import java.util.Map;

/**
 * Runs a job in this process, with the command line of the engine's own
 * runner:
 *   GiraphRunner COMPUTATION [-mc MASTER] -vif INPUTFORMAT -vip IN
 *                -vof OUTPUTFORMAT -op OUTDIR [-w N]
 * The result goes to OUTDIR/part-m-00000; OUTDIR must not exist. A failed
 * job ends with its exception and a non-zero status. On success the number
 * of compute supersteps goes to standard error.
 */
public final class GiraphRunner {
  private GiraphRunner() {
  }

  public static void main(String[] args) throws Exception {
    if (args.length < 1) usage("no computation class");
    final Map<String, String> options = new HashMap<>();
    for (int i = 1; i < args.length; i += 2) {
      if (i + 1 >= args.length) usage("option " + args[i] + " needs a value");
      options.put(args[i], args[i + 1]);
    }
    for (String option : options.keySet()) {
      if (!option.matches("-mc|-vif|-vip|-vof|-op|-w")) usage("unknown option " + option);
    }
    for (String required : new String[] {"-vif", "-vip", "-vof", "-op"}) {
      if (!options.containsKey(required)) usage("missing " + required);
    }
    final Job job = new Job(
        Class.forName(args[0]),
        options.containsKey("-mc") ? Class.forName(options.get("-mc")) : null,
        Class.forName(options.get("-vif")),
        Class.forName(options.get("-vof")));
    final long supersteps =
        job.run(new File(options.get("-vip")), new File(options.get("-op")));
    System.err.println("standin: " + supersteps + " supersteps");
  }

  private static void usage(String problem) {
    System.err.println("GiraphRunner: " + problem);
    System.err.println("usage: GiraphRunner COMPUTATION [-mc MASTER] -vif INPUTFORMAT -vip IN"
                       + " -vof OUTPUTFORMAT -op OUTDIR [-w N]");
    System.exit(2);
  }
}
