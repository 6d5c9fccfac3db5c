#!/usr/bin/env bash
# Compiles a Pregel+ program against the test-only engine stand-in and runs it.
#   run-pregel.sh PROGRAM.cpp NAME INPUT-FILE [WORKERS] [SCRATCH]
# NAME is the program name in the paths "/NAME/input" and "/NAME/output" that
# the program's main uses. Prints the output lines, sorted by vertex id.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 PROGRAM.cpp NAME INPUT-FILE [WORKERS] [SCRATCH]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
src=$1 name=$2 input=$3 workers=${4:-1}
scratch=${5:-$(mktemp -d)}
mkdir -p "$scratch/root/$name/input"
rm -rf "$scratch/root/$name/output"
cp "$input" "$scratch/root/$name/input/part-0"
g++ -std=c++11 -Wall -I"$here" ${CXXFLAGS:-} -o "$scratch/program" "$src"
PREGELPLUS_ROOT="$scratch/root" PREGELPLUS_WORKERS="$workers" "$scratch/program"
cat "$scratch/root/$name/output"/* | sort -n -s -k1,1
