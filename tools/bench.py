#!/usr/bin/env python3
"""The compile-time benchmark behind `tools/dev bench`.

  bench.py LUMBRA [OUTPUT.md]

Times the examples against the process-start floor (/bin/true) in the same run, then the
scaling series of tools/gen_big.py: wall and CPU time and peak memory per size (measured by
/usr/bin/time), and the growth exponent between neighbouring sizes (1 is linear: a 10x
larger input taking 10x the time). Writes the results as Markdown (BENCHMARKS.md by default).

Each run is capped in time and memory; a series stops at the first size that exceeds a cap,
and the table says so, so that a whole run stays within a few minutes.
"""
import datetime
import math
import os
import platform
import resource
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


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_CAP, MEMORY_CAP))


def timed(argv, cwd):
    """(status, wall s, user+sys s, peak KiB, last error line) of one run, measured by
    /usr/bin/time."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        try:
            run = subprocess.run(
                ["/usr/bin/time", "-o", report.name, "-f", "%e %U %S %M"] + argv, cwd=cwd,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIME_CAP,
                preexec_fn=limit_memory)
        except subprocess.TimeoutExpired:
            return None, TIME_CAP, None, None, ""
        fields = report.read().split()
        # On a failed run /usr/bin/time writes a line about the status before its report.
        wall, user, system, peak = fields[-4:]
        errors = run.stderr.decode(errors="replace").strip().splitlines()
        return (run.returncode, float(wall), float(user) + float(system), int(peak),
                errors[-1][:120] if errors else "")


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

    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", output, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
