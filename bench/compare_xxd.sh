#!/usr/bin/env bash
# Times our hex dump of 64 MiB of random bytes against xxd on the same file.
# Usage: bench/compare_xxd.sh [path/to/bench_hexdump] [MiB] [runs]
# Both write their dump to /dev/null; each figure is the best of the runs.
set -euo pipefail

TOOL=${1:-/work/build-log/bench/bench_hexdump}
MIB=${2:-64}
RUNS=${3:-3}

command -v xxd >/dev/null || { echo "compare_xxd: xxd is not installed" >&2; exit 1; }
[ -x "$TOOL" ] || { echo "compare_xxd: no executable $TOOL (build with -DPAKRUN_BUILD_BENCH=ON)" >&2; exit 1; }

DATA=$(mktemp "${TMPDIR:-/tmp}/compare_xxd.XXXXXX")
trap 'rm -f "$DATA"' EXIT
head -c $((MIB * 1024 * 1024)) /dev/urandom >"$DATA"

# Best wall time and best CPU time (user + system) of RUNS runs of "$@" >/dev/null.
best_of() {
    local best_wall="" best_cpu="" line wall cpu
    for _ in $(seq "$RUNS"); do
        line=$( { /usr/bin/time -f "%e %U %S" "$@" >/dev/null; } 2>&1 | tail -n 1)
        wall=$(echo "$line" | awk '{print $1}')
        cpu=$(echo "$line" | awk '{print $2 + $3}')
        best_wall=$(awk -v a="$wall" -v b="${best_wall:-$wall}" 'BEGIN{print (a < b ? a : b)}')
        best_cpu=$(awk -v a="$cpu" -v b="${best_cpu:-$cpu}" 'BEGIN{print (a < b ? a : b)}')
    done
    echo "$best_wall $best_cpu"
}

read -r XXD_WALL XXD_CPU < <(best_of xxd "$DATA")
read -r OUR_WALL OUR_CPU < <(best_of "$TOOL" --file "$DATA")

printf 'dump of %d MiB, best of %d runs\n' "$MIB" "$RUNS"
printf '  xxd            wall %6.2f s   cpu %6.2f s\n' "$XXD_WALL" "$XXD_CPU"
printf '  bench_hexdump  wall %6.2f s   cpu %6.2f s\n' "$OUR_WALL" "$OUR_CPU"
awk -v xw="$XXD_WALL" -v ow="$OUR_WALL" -v xc="$XXD_CPU" -v oc="$OUR_CPU" 'BEGIN {
    printf "  ratio xxd/ours wall %.2fx   cpu %.2fx\n", (ow > 0 ? xw / ow : 0), (oc > 0 ? xc / oc : 0) }'
