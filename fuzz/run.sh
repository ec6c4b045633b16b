#!/bin/sh
# Runs one fuzz target from its seeds for a while:  fuzz/run.sh lua_condition [seconds] [args]
# New inputs go to build/fuzz/corpus/<name> (the seeds in fuzz/corpus/<name> stay as they are),
# findings to build/fuzz/findings/<name>/.
set -e
name=$1
seconds=${2:-300}
[ $# -ge 2 ] && shift 2 || shift $#
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
work=$build/corpus/$name
findings=$build/findings/$name
mkdir -p "$work" "$findings"
dict=
[ -f "$root/fuzz/$name.dict" ] && dict=-dict=$root/fuzz/$name.dict
exec "$build/fuzz/ghostline-fuzz-$name" -max_total_time="$seconds" -timeout=5 $dict \
    -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$work" "$root/fuzz/corpus/$name"
