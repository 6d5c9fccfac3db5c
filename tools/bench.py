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
import resource
import shutil
import signal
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


def cpu_of_many(argv, cwd, repeats, batches=5):
    """Mean wall and CPU seconds (user+sys, from the children's resource usage) of `repeats`
    runs, in the fastest of `batches` batches: the machine is shared, and the fastest batch is
    the one least disturbed."""
    best = None
    for _ in range(batches):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        for _ in range(repeats):
            subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if best is None or cpu < best[1]:
            best = (wall / repeats, cpu / repeats)
    return best


# The two ways a series is compiled: code generation (the default level, Giraph) and the
# normalized program of level 10; each writes one file, whose size is the output size.
LEVELS = [("code", [], lambda f: f.endswith(".java")),
          ("-n 10", ["-n", "10"], lambda f: f.endswith("__N10.lmb"))]
RUNS_PER_SIZE = 3          # a point is the fastest of this many runs (the machine is shared)


def best_of(argv, cwd, runs):
    """The fastest of `runs` runs: (status, wall, cpu, peak, error); a failure or a run past
    a cap ends the repeats."""
    best = None
    for _ in range(runs):
        result = timed(argv, cwd)
        if result[0] != 0:
            return result
        if best is None or result[2] < best[2]:
            best = result
    return best


def output_bytes(cwd, wanted):
    total = 0
    for f in os.listdir(cwd):
        if wanted(f):
            total += os.path.getsize(os.path.join(cwd, f))
            os.remove(os.path.join(cwd, f))
    return total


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
             "size past a cap or once it has run %d s" % (TIME_CAP, MEMORY_CAP >> 30, SERIES_BUDGET),
             ""]

    with tempfile.TemporaryDirectory() as work:
        # ---- the examples against the process floor ----
        floor_wall, floor_cpu = cpu_of_many(["/bin/true"], work, REPEATS)
        help_wall, help_cpu = cpu_of_many([lumbra, "-h"], work, REPEATS)
        lines += ["## Examples against the process floor", "",
                  "Mean of %d runs each, in the fastest of five batches; the floor is `/bin/true` "
                  "in the same run. Each example is compiled to Giraph code (the default level) "
                  "and to Pregel+ code (-p)." % REPEATS, "",
                  "| program | target | wall ms | CPU ms | CPU / floor |",
                  "|---|---|---:|---:|---:|",
                  "| /bin/true | | %.2f | %.2f | 1.0 |" % (floor_wall * 1e3, floor_cpu * 1e3),
                  "| lumbra -h | | %.2f | %.2f | %.1f |" % (help_wall * 1e3, help_cpu * 1e3,
                                                          help_cpu / max(floor_cpu, 1e-9))]
        examples = sorted(f for f in os.listdir(os.path.join(ROOT, "examples")) if f.endswith(".lmb"))
        for name in examples:
            src = os.path.join(work, name)
            with open(os.path.join(ROOT, "examples", name)) as f, open(src, "w") as g:
                g.write(f.read())
            wall, cpu = cpu_of_many([lumbra, name], work, REPEATS)
            lines.append("| %s | code | %.2f | %.2f | %.1f |" % (name, wall * 1e3, cpu * 1e3,
                                                                cpu / max(floor_cpu, 1e-9)))
            wall, cpu = cpu_of_many([lumbra, "-p", name], work, REPEATS)
            lines.append("| %s | -p | %.2f | %.2f | %.1f |" % (name, wall * 1e3, cpu * 1e3,
                                                              cpu / max(floor_cpu, 1e-9)))
            print("example", name, "%.4f s" % wall, file=sys.stderr)
        lines.append("")

        # ---- the scaling series ----
        lines += ["## Scaling series", "",
                  "Each program is compiled to Giraph code (the default level) and to the "
                  "normalized program of level 10; a point is the fastest of %d runs. The "
                  "exponent is log(t2/t1)/log(n2/n1) of the CPU time against the size before: "
                  "1 is linear; the goal is at most about 1.08 (12x the time for 10x the "
                  "size). Where the output grows faster than the program, the time must too; "
                  "the last column, log(t2/t1)/log(o2/o1), compares the time with the size o "
                  "of what was written." % RUNS_PER_SIZE, "",
                  "Outputs that grow faster than their input: at level 10 the `p_end`, `next` "
                  "and `stay` definitions of a program with N phases are else-if chains N deep "
                  "whose lines are indented by their depth (text of order N^2 for `loops`, "
                  "`gmaps` and `zips`); a zip of N graphs has a vertex type of size N in each of "
                  "N phases, so its generated code grows faster still; every node of a let with "
                  "N independent locals carries the list of the locals it depends on.", ""]
        for series, (make, sizes, what) in gen_big.SERIES.items():
            lines += ["### %s: %s" % (series, what), "",
                      "| size | level | status | wall s | CPU s | peak MiB | output KiB | "
                      "exponent | against output |",
                      "|---:|---|---|---:|---:|---:|---:|---:|---:|"]
            for label, args, wanted in LEVELS:
                previous = None
                spent = 0.0
                for n in sizes:
                    if spent > SERIES_BUDGET:
                        lines.append("| %d | %s | skipped: the series ran past %d s | | | | | | |"
                                     % (n, label, SERIES_BUDGET))
                        continue
                    name = "%s_%d.lmb" % (series, n)
                    with open(os.path.join(work, name), "w") as f:
                        f.write(make(n))
                    output_bytes(work, wanted)  # what earlier runs left behind
                    status, wall, cpu, peak, error = best_of([lumbra] + args + [name], work,
                                                             RUNS_PER_SIZE)
                    written = output_bytes(work, wanted)
                    spent += wall
                    print(series, label, n, status, wall, cpu, peak, written, file=sys.stderr)
                    if status is None:
                        lines.append("| %d | %s | over %d s, stopped | | | | | | |"
                                     % (n, label, TIME_CAP))
                        spent = SERIES_BUDGET + 1
                        continue
                    text = "ok" if status == 0 else "failed: " + (error.replace("|", "/") or
                                                                 "status %d" % status)
                    # A failed run wrote nothing and is no point of the curve.
                    ok = status == 0 and previous is not None
                    exp = exponent(previous[0], previous[1], n, cpu) if ok else ""
                    against = (exponent(previous[2], previous[1], written, cpu)
                               if ok and written > 0 and previous[2] > 0 and
                               written != previous[2] else "")
                    lines.append("| %d | %s | %s | %.2f | %.2f | %.1f | %.0f | %s | %s |" % (
                        n, label, text, wall, cpu, peak / 1024, written / 1024, exp, against))
                    if status != 0:
                        spent = SERIES_BUDGET + 1
                    previous = (n, cpu, written)
            lines.append("")

        # ---- the instructions each series executes ----
        if shutil.which("valgrind"):
            lines += ["## Work against size", "",
                      "Instructions executed, counted by valgrind (callgrind), for code generation "
                      "at two sizes of each series. Unlike time on a shared machine, the count "
                      "is the same from run to run; where the exponent of time is above that of "
                      "the instructions, the difference is the memory system (the caches and "
                      "page faults of a larger working set), not more work.", "",
                      "| series | size | instructions | size | instructions | exponent |",
                      "|---|---:|---:|---:|---:|---:|"]
            for series, (make, _, _) in gen_big.SERIES.items():
                small, large = WORK_SIZES[series]
                counts = []
                for n in (small, large):
                    name = "%s_%d.lmb" % (series, n)
                    with open(os.path.join(work, name), "w") as f:
                        f.write(make(n))
                    counts.append(instructions([lumbra, name], work))
                    output_bytes(work, LEVELS[0][2])
                    print("work", series, n, counts[-1], file=sys.stderr)
                exp = exponent(small, counts[0], large, counts[1]) if None not in counts else ""
                lines.append("| %s | %d | %s | %d | %s | %s |" % (
                    series, small, "{:,}".format(counts[0]) if counts[0] else "failed",
                    large, "{:,}".format(counts[1]) if counts[1] else "failed", exp))
            lines.append("")

    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", output, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
