#!/usr/bin/env bash
# Compiles a Giraph program against the test stand-in and runs it on graphs.
#
#   run-giraph.sh [-c CACHE] [-w WORK] PROGRAM.java INPUT...
#
# PROGRAM.java is compiled with javac -Xlint:all (warnings are allowed,
# errors are not) against the stand-in, Guava and org.json. Its outer class
# is the one holding VertexComputation; the job runs as the engine's runner
# would run it, with that class's MasterComputation, InputFormat and
# OutputFormat. For the N-th INPUT (counting from 1) the job writes
#   WORK/out-N/part-m-00000   the output lines
#   WORK/log-N                the job's standard error
#   WORK/status-N             the job's exit status
# With one INPUT the output lines also go to standard output.
#
# The stand-in is compiled once into CACHE (default: a folder under TMPDIR),
# keyed by a hash of its sources, and shared by concurrent runs.
#
# Exit status: 0 when every job succeeded, 3 when the program does not
# compile, 4 when a job failed, 2 on wrong use or a missing tool.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${TMPDIR:-/tmp}/lumbra-giraph-standin
work=
while getopts c:w: opt; do
  case $opt in
    c) cache=$OPTARG ;;
    w) work=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
  echo "usage: run-giraph.sh [-c CACHE] [-w WORK] PROGRAM.java INPUT..." >&2
  exit 2
fi
program=$1
shift

jars=(/usr/share/java/guava.jar /usr/share/java/json.jar)
for tool in javac java sha256sum; do
  command -v "$tool" >/dev/null || { echo "run-giraph.sh: $tool is missing (tools/dev installs it)" >&2; exit 2; }
done
for jar in "${jars[@]}"; do
  [ -f "$jar" ] || { echo "run-giraph.sh: $jar is missing (tools/dev installs it)" >&2; exit 2; }
done
libs=$(IFS=:; echo "${jars[*]}")

# The stand-in, compiled once per version of its sources. Concurrent runs
# each compile into a private folder and move it into place; whoever comes
# second finds the folder there and drops its own copy.
mkdir -p "$cache"
key=$( (cd "$here/src" && find . -name '*.java' | LC_ALL=C sort | xargs sha256sum; javac -version 2>&1) \
       | sha256sum | cut -c1-16)
standin=$cache/standin-$key
if [ ! -d "$standin" ]; then
  fresh=$(mktemp -d "$cache/building.XXXXXX")
  (cd "$here/src" && find . -name '*.java' | LC_ALL=C sort > "$fresh/sources")
  if ! (cd "$here/src" && javac -nowarn -encoding UTF-8 -cp "$libs" -d "$fresh/classes" @"$fresh/sources"); then
    rm -rf "$fresh"
    echo "run-giraph.sh: the stand-in does not compile" >&2
    exit 2
  fi
  mv -T "$fresh" "$standin" 2>/dev/null || rm -rf "$fresh"
fi
classpath=$standin/classes:$libs

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
rm -rf "$work/classes"
mkdir "$work/classes"
if ! javac -Xlint:all -encoding UTF-8 -cp "$classpath" -d "$work/classes" "$program"; then
  exit 3
fi
vc=$(cd "$work/classes" && ls -- *'$VertexComputation.class' 2>/dev/null | head -n 1)
if [ -z "$vc" ]; then
  echo "run-giraph.sh: $program has no class VertexComputation" >&2
  exit 3
fi
outer=${vc%\$VertexComputation.class}

failed=0
n=0
for input in "$@"; do
  n=$((n + 1))
  rm -rf "$work/out-$n"
  status=0
  java -XX:+UseSerialGC -XX:TieredStopAtLevel=1 -cp "$work/classes:$classpath" standin.GiraphRunner \
    "$outer\$VertexComputation" -mc "$outer\$MasterComputation" \
    -vif "$outer\$InputFormat" -vip "$input" \
    -vof "$outer\$OutputFormat" -op "$work/out-$n" -w 1 2> "$work/log-$n" || status=$?
  echo "$status" > "$work/status-$n"
  if [ "$status" -ne 0 ]; then
    failed=1
    if [ $# -eq 1 ]; then cat "$work/log-$n" >&2; fi
  elif [ $# -eq 1 ]; then
    cat "$work/out-$n/part-m-00000"
  fi
done
[ "$failed" -eq 0 ] || exit 4
