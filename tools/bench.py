#!/usr/bin/env python3
"""The compile-time benchmark behind `tools/dev bench`.

  bench.py LUMBRA [OUTPUT.md]

Times the examples against the process-start floor (/bin/true) in the same run, then the
scaling series of tools/gen_big.py: wall and CPU time and peak memory per size (from the
run's resource usage), and the growth exponent between neighbouring sizes (1 is linear: a
10x larger input taking 10x the time). Where valgrind is installed, the instructions each
series executes at two sizes too: a count that, unlike time on a shared machine, does not
move from run to run. Writes the results as Markdown (BENCHMARKS.md by default).

Each run is capped in time and memory; a series stops at the first size that exceeds a cap,
and the table says so, so that a whole run stays within a few minutes.
"""
import datetime
import math
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import gen_big  # noqa: E402

TIME_CAP = 40.0            # seconds of one compile
MEMORY_CAP = 6 << 30       # bytes of address space of one compile
SERIES_BUDGET = 30.0       # seconds of one series; the next size is skipped once exceeded
REPEATS = 20               # runs of each example and of the floor


def timed(argv, cwd):
    """(status, wall s, user+sys s, peak KiB, last error line) of one run. /usr/bin/time
    reports the peak memory of the compiler alone, and prlimit sets the memory cap; the time
    comes from the resource usage of the whole run (microseconds, where /usr/bin/time rounds
    to 10 ms), of which the two small programs take well under a millisecond."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report, \
            tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-o", report.name, "-f", "%M",
                                  "prlimit", "--as=%d" % MEMORY_CAP, "--"] + argv,
                                 cwd=cwd, stdout=subprocess.DEVNULL, stderr=errors,
                                 start_new_session=True)
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.perf_counter() - start > TIME_CAP:
                os.killpg(child.pid, signal.SIGKILL)  # the compiler with /usr/bin/time
                os.wait4(child.pid, 0)
                child.returncode = -9  # reaped here, not by Popen
                return None, TIME_CAP, None, None, ""
            time.sleep(0.002)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        # On a failed run /usr/bin/time writes a line about the status before its report.
        peak = int(report.read().split()[-1])
        errors.seek(0)
        lines = errors.read().decode(errors="replace").strip().splitlines()
        return (child.returncode, wall, usage.ru_utime + usage.ru_stime, peak,
                lines[-1][:120] if lines else "")


# The sizes whose instructions are counted, a tenth and the whole of the largest size that
# runs in about a second: under valgrind a run takes some fifty times as long.
WORK_SIZES = {"loops": (100, 1000), "let_chain": (1000, 10000), "let_flat": (1000, 10000),
              "programs": (100, 1000), "aggconds": (1000, 10000), "gmaps": (100, 1000),
              "zips": (10, 100), "nested_if": (30, 300)}


def instructions(argv, cwd):
    """The instructions one run executes, counted by valgrind; None when it fails."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                         cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    for line in run.stderr.decode(errors="replace").splitlines():
        if "Collected :" in line and run.returncode == 0:
            return int(line.split(":")[-1].strip())
    return None


def cpu_of_one(argv, cwd):
    """Wall and CPU seconds (user+sys, from the child's own resource usage) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def against_floor(argv, cwd, repeats, batches=5):
    """(mean wall s, mean CPU s, CPU / floor) of `repeats` runs of `argv`, each followed by a
    run of /bin/true: the machine is shared and its load changes from second to second, so
    the floor is timed next to the program, not once for all. Of `batches` batches, the
    fastest one's times and the median of the batches' ratios."""
    best = None
    ratios = []
    for _ in range(batches):
        wall = cpu = floor = 0.0
        for _ in range(repeats):
            w, c = cpu_of_one(argv, cwd)
            wall += w
            cpu += c
            floor += cpu_of_one(["/bin/true"], cwd)[1]
        ratios.append(cpu / max(floor, 1e-9))
        if best is None or cpu < best[1]:
            best = (wall / repeats, cpu / repeats)
    return best[0], best[1], statistics.median(ratios)


# The two ways a series is compiled: code generation (the default level, Giraph) and the
# normalized program of level 10; each writes one file, whose size is the output size.
LEVELS = [("code", [], lambda f: f.endswith(".java")),
          ("-n 10", ["-n", "10"], lambda f: f.endswith("__N10.lmb"))]
RUNS_PER_SIZE = 5          # a point is the median of this many runs (the machine is shared),
RUNS_LONG = 3              # or of this many for sizes whose first run took over
LONG_RUN = 5.0             # this many seconds


def output_bytes(cwd, wanted):
    total = 0
    for f in os.listdir(cwd):
        if wanted(f):
            total += os.path.getsize(os.path.join(cwd, f))
            os.remove(os.path.join(cwd, f))
    return total


def series_rows(lumbra, work, series, make, sizes, label, args, wanted):
    """The table rows of one series at one level. A first round runs the sizes in turn, up
    to the first that fails or passes a cap, or until the series has run SERIES_BUDGET
    seconds; further rounds run those sizes again, one after the other, so that a change of
    the shared machine's load falls on all sizes alike instead of on one.

    A point is the run of median CPU time. The machine changes speed, by up to twice, from
    one spell to the next: a long run averages over the spells while a short one may fall
    wholly into a fast one, so the fastest run of a short program would be compared with
    an average one of a long program. The spread column (slowest / fastest) shows how much
    the runs of a point differed. For the same reason the exponent is not taken from the
    points but from pairs of equal length: in every further round each run is followed by
    as many runs of the size before as last about as long, and the exponent comes from the
    median of these pairs' ratios."""
    names = {}
    for n in sizes:
        names[n] = "%s_%d.lmb" % (series, n)
        with open(os.path.join(work, names[n]), "w") as f:
            f.write(make(n))

    def run(n):
        output_bytes(work, wanted)  # what earlier runs left behind
        result = timed([lumbra] + args + [names[n]], work)
        written = output_bytes(work, wanted)
        print(series, label, n, *result[:4], written, file=sys.stderr)
        return result, written

    runs = {}  # size -> [((status, wall, cpu, peak, error), written)], the first run first
    spent = 0.0
    for n in sizes:
        if spent > SERIES_BUDGET:
            break
        runs[n] = [run(n)]
        spent += runs[n][0][0][1]
        if runs[n][0][0][0] != 0:  # over the time cap (None) or failed
            break
    repeat = [n for n in runs if runs[n][0][0][0] == 0]
    paired = {}  # size -> [its run's CPU time / that of one run of the size before, in a pair]
    for round_ in range(1, RUNS_PER_SIZE):
        for i, n in enumerate(repeat):
            if round_ >= RUNS_LONG and runs[n][0][0][1] > LONG_RUN:
                continue
            again = run(n)
            if again[0][0] != 0:
                continue
            runs[n].append(again)
            if i > 0:
                ratio = paired_ratio(run, repeat[i - 1], again[0][2], runs[repeat[i - 1]][0][0][2])
                if ratio:
                    paired.setdefault(n, []).append(ratio)

    rows = []
    previous = None
    for n in sizes:
        if n not in runs:
            rows.append("| %d | %s | skipped: the series ran past %d s | | | | | | | |"
                        % (n, label, SERIES_BUDGET))
            continue
        ordered = sorted(runs[n], key=lambda r: r[0][2] if r[0][2] is not None else 0.0)
        (status, wall, cpu, peak, error), written = ordered[(len(ordered) - 1) // 2]
        if status is None:
            rows.append("| %d | %s | over %d s, stopped | | | | | | | |" % (n, label, TIME_CAP))
            continue
        text = "ok" if status == 0 else "failed: " + (error.replace("|", "/") or
                                                     "status %d" % status)
        spread = "%.1f" % (ordered[-1][0][2] / max(ordered[0][0][2], 1e-9)) if len(ordered) > 1 else ""
        # A failed run wrote nothing and is no point of the curve.
        exp = against = ""
        if status == 0 and previous is not None:
            # The growth comes from the pairs of equal length where there are any.
            t1, t2 = (1.0, statistics.median(paired[n])) if n in paired else (previous[1], cpu)
            exp = exponent(previous[0], t1, n, t2)
            if written > 0 and previous[2] > 0 and written != previous[2]:
                against = exponent(previous[2], t1, written, t2)
        rows.append("| %d | %s | %s | %.2f | %.2f | %s | %.1f | %.0f | %s | %s |" % (
            n, label, text, wall, cpu, spread, peak / 1024, written / 1024, exp, against))
        previous = (n, cpu, written)
    return rows


def paired_ratio(run, smaller, cpu, first_cpu):
    """The ratio of a run's CPU time to that of one run of the smaller size, which runs right
    after it as many times in a row as it takes to last about as long, so that both sides of
    the pair see the same spells of the machine; None when a run of the smaller size fails."""
    times = max(1, min(20, round(cpu / max(first_cpu, 1e-9))))
    total = 0.0
    for _ in range(times):
        (status, _, small_cpu, _, _), _ = run(smaller)
        if status != 0:
            return None
        total += small_cpu
    return cpu / (total / times)


def exponent(n1, t1, n2, t2):
    if not t1 or not t2 or t1 <= 0 or t2 <= 0:
        return ""
    return "%.2f" % (math.log(t2 / t1) / math.log(n2 / n1))


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores, %s %s" % (model or platform.processor(), os.cpu_count(),
                                     platform.system(), platform.release())


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    lumbra = os.path.abspath(argv[1])
    output = argv[2] if len(argv) == 3 else os.path.join(ROOT, "BENCHMARKS.md")
    lines = ["# Compile-time benchmark", "",
             "Written by `tools/dev bench` (tools/bench.py, programs from tools/gen_big.py).", "",
             "- date: " + datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
             "- machine: " + machine(),
             "- caps per compile: %d s, %d GiB of address space; a series stops at the first "
             "size past a cap or once its first round has run %d s" % (TIME_CAP, MEMORY_CAP >> 30, SERIES_BUDGET),
             ""]

    with tempfile.TemporaryDirectory() as work:
        # ---- the examples against the process floor ----
        floor_wall, floor_cpu, _ = against_floor(["/bin/true"], work, REPEATS)
        help_wall, help_cpu, help_ratio = against_floor([lumbra, "-h"], work, REPEATS)
        lines += ["## Examples against the process floor", "",
                  "Each run of a program is followed by a run of the floor, `/bin/true`, so that "
                  "both see the same load of the shared machine; times are the mean of %d runs "
                  "in the fastest of five batches, and the ratio is the median of the five "
                  "batches' ratios. Each example is compiled to Giraph code (the default level) "
                  "and to Pregel+ code (-p)." % REPEATS, "",
                  "| program | target | wall ms | CPU ms | CPU / floor |",
                  "|---|---|---:|---:|---:|",
                  "| /bin/true | | %.2f | %.2f | 1.0 |" % (floor_wall * 1e3, floor_cpu * 1e3),
                  "| lumbra -h | | %.2f | %.2f | %.1f |" % (help_wall * 1e3, help_cpu * 1e3,
                                                          help_ratio)]
        examples = sorted(f for f in os.listdir(os.path.join(ROOT, "examples")) if f.endswith(".lmb"))
        for name in examples:
            src = os.path.join(work, name)
            with open(os.path.join(ROOT, "examples", name)) as f, open(src, "w") as g:
                g.write(f.read())
            for target, args in (("code", []), ("-p", ["-p"])):
                wall, cpu, ratio = against_floor([lumbra] + args + [name], work, REPEATS)
                lines.append("| %s | %s | %.2f | %.2f | %.1f |" % (name, target, wall * 1e3,
                                                                 cpu * 1e3, ratio))
            print("example", name, "%.4f s" % wall, file=sys.stderr)
        lines.append("")

        # ---- the scaling series ----
        lines += ["## Scaling series", "",
                  "Each program is compiled to Giraph code (the default level) and to the "
                  "normalized program of level 10. The sizes of a series run in turn, %d "
                  "times (%d for runs over %d s). A point is the run of median CPU time: the "
                  "machine changes speed, by up to twice, from one spell to the next, and a "
                  "long run averages over the spells where a short one may fall wholly into "
                  "a fast one; the spread is the slowest of a point's runs against its "
                  "fastest. For the same reason the growth is measured in pairs of equal "
                  "length: in every further round each run is followed by as many runs of the "
                  "size before as last about as long (at most 20), and t2/t1 is the median of "
                  "these pairs' ratios of CPU time per run. The "
                  "exponent is log(t2/t1)/log(n2/n1) against the size before: "
                  "1 is linear; the goal is at most about 1.08 (12x the time for 10x the "
                  "size). Where the output grows faster than the program, the time must too; "
                  "the last column, log(t2/t1)/log(o2/o1), compares the time with the size o "
                  "of what was written." % (RUNS_PER_SIZE, RUNS_LONG, LONG_RUN), "",
                  "Outputs that grow faster than their input: at level 10 the `p_end`, `next` "
                  "and `stay` definitions of a program with N phases are else-if chains N deep "
                  "whose lines are indented by their depth (text of order N^2 for `loops`, "
                  "`gmaps` and `zips`); a zip of N graphs has a vertex type of size N in each of "
                  "N phases, so its generated code grows faster still; every node of a let with "
                  "N independent locals carries the list of the locals it depends on.", ""]
        for series, (make, sizes, what) in gen_big.SERIES.items():
            lines += ["### %s: %s" % (series, what), "",
                      "| size | level | status | wall s | CPU s | spread | peak MiB | output KiB | "
                      "exponent | against output |",
                      "|---:|---|---|---:|---:|---:|---:|---:|---:|---:|"]
            for label, args, wanted in LEVELS:
                lines += series_rows(lumbra, work, series, make, sizes, label, args, wanted)
            lines.append("")

        # ---- the instructions each series executes ----
        if shutil.which("valgrind"):
            lines += ["## Work against size", "",
                      "Instructions executed, counted by valgrind (callgrind), at two sizes of "
                      "each series and at both levels. Unlike time on a shared machine, the "
                      "count is the same from run to run; where the exponent of time is above "
                      "that of the instructions, the difference is the machine (its changes of "
                      "speed, and the caches and page faults of a larger working set), not more "
                      "work. The last column compares the instructions with the size of what "
                      "was written.", "",
                      "| series | level | size | instructions | size | instructions | exponent "
                      "| against output |",
                      "|---|---|---:|---:|---:|---:|---:|---:|"]
            for series, (make, _, _) in gen_big.SERIES.items():
                small, large = WORK_SIZES[series]
                for n in (small, large):
                    with open(os.path.join(work, "%s_%d.lmb" % (series, n)), "w") as f:
                        f.write(make(n))
                for label, args, wanted in LEVELS:
                    counts = []
                    written = []
                    for n in (small, large):
                        output_bytes(work, wanted)
                        counts.append(instructions([lumbra] + args + ["%s_%d.lmb" % (series, n)],
                                                   work))
                        written.append(output_bytes(work, wanted))
                        print("work", series, label, n, counts[-1], file=sys.stderr)
                    ok = None not in counts
                    exp = exponent(small, counts[0], large, counts[1]) if ok else ""
                    against = (exponent(written[0], counts[0], written[1], counts[1])
                               if ok and written[0] > 0 and written[1] > 0 and written[0] != written[1]
                               else "")
                    lines.append("| %s | %s | %d | %s | %d | %s | %s | %s |" % (
                        series, label, small, "{:,}".format(counts[0]) if counts[0] else "failed",
                        large, "{:,}".format(counts[1]) if counts[1] else "failed", exp, against))
            lines.append("")

    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", output, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
