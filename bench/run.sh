#!/usr/bin/env bash
# Builds the benchmarks in Release in their own directory, runs them with
# JSON output and prints one table of ratios and rates against their goals.
# Usage: bench/run.sh [build-dir]   (default: build-bench beside the sources)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-bench}"
out="$build/bench-results"

# GCC 12 at -O3 reports a false -Wrestrict inside std::string copies; keep
# it a warning here so that an optimised build is possible at all.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQVR_BENCHMARKS=ON \
  -DCMAKE_CXX_FLAGS="-Wno-error=restrict" >/dev/null
cmake --build "$build" -j"$(nproc)" --target sweep_bench hart_bench >/dev/null

mkdir -p "$out"
"$build/bench/sweep_bench" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
  --benchmark_format=json >"$out/sweep.json"
"$build/bench/hart_bench" --benchmark_filter='_(InProcess|HartIpTcp)$' --benchmark_min_time=0.2 \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/hart.json"

python3 - "$out/sweep.json" "$out/hart.json" <<'EOF'
import json, sys

def medians(path):
    runs = json.load(open(path))["benchmarks"]
    return {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}

# On a shared machine other work only ever adds time to a repetition, so
# the ratios compare the fastest repetition of each side.
def fastest(path):
    best = {}
    for r in json.load(open(path))["benchmarks"]:
        name = r["run_name"]
        if r.get("run_type") == "iteration" and (name not in best or r["cpu_time"] < best[name]["cpu_time"]):
            best[name] = r
    return best

sweep, hart = fastest(sys.argv[1]), medians(sys.argv[2])
rows = []

def row(name, value, unit, goal, met):
    rows.append((name, f"{value:,.3f}" if unit == "" else f"{value:,.0f} {unit}", goal, "met" if met else "NOT met"))

# Ratios compare the benchmark thread's CPU time: the sweep and the look-ups
# run on that thread alone, and CPU time does not count other processes.
ratio = sweep["BM_Sweep_Component"]["cpu_time"] / sweep["BM_Sweep_Replay"]["cpu_time"]
row("full sweep: component / replay", ratio, "", "<= 1.25", ratio <= 1.25)

kinds = sorted({n.split("_")[2] for n in sweep if n.startswith("BM_Dispatch_")})
for kind in kinds:
    first = sweep[f"BM_Dispatch_{kind}_First"]["cpu_time"]
    last = sweep[f"BM_Dispatch_{kind}_Last"]["cpu_time"]
    row(f"dispatch {kind}: last / first", last / first, "", "<= 1.05", last / first <= 1.05)

# In process the whole exchange runs on the benchmark thread: its CPU time is
# the cost. Over HART-IP the device answers on another thread: wall time.
unit = {"ms": 1e3, "us": 1e6, "ns": 1e9}
for where, goal, clock in (("InProcess", 20000, "cpu_time"), ("HartIpTcp", 5000, "real_time")):
    p, t = hart[f"BM_ReadParameters_{where}"], hart[f"BM_ReadTable_{where}"]
    # items_per_second counts per CPU second: transactions per upload part.
    transactions = sum(round(r["items_per_second"] * r["cpu_time"] / unit[r["time_unit"]]) for r in (p, t))
    seconds = sum(r[clock] / unit[r["time_unit"]] for r in (p, t))
    rate = transactions / seconds
    row(f"upload {transactions} transactions, {where} ({clock.split('_')[0]})", rate, "tx/s", f">= {goal:,}/s",
        rate >= goal)

replay = sweep["BM_Sweep_Replay"]
print(f"load average: {open('/proc/loadavg').read().split()[0]}")
print(f"sweep: {sweep['BM_Sweep_Component'].get('host_calls', 0):.0f} host calls recorded, "
      f"{replay.get('replayed', 0):.0f} replayed, {replay.get('not_replayed', 0):.0f} without a replay row")
width = max(len(r[0]) for r in rows)
print(f"{'measure':<{width}}  {'value':>14}  {'goal':>10}  result")
for name, value, goal, met in rows:
    print(f"{name:<{width}}  {value:>14}  {goal:>10}  {met}")
EOF

# The upload over a paced serial line takes minutes: only when asked.
if [ "${QVR_SERIAL_BENCH:-0}" = 1 ]; then
  cmake --build "$build" -j"$(nproc)" --target serial_bench qvrdd >/dev/null
  "$build/bench/serial_bench" --benchmark_format=json >"$out/serial.json"
  python3 - "$out/serial.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["benchmarks"][0]
met = "met" if r["ratio"] <= 1.10 else "NOT met"
print(f"serial upload at 1200 baud: {r['total_s']:.1f} s over {r['wire_s']:.1f} s on the wire = {r['ratio']:.3f} "
      f"(goal <= 1.10): {met}; {r['transactions']:.0f} transactions, {r['retries']:.0f} retries, "
      f"{r['repeated']:.0f} requests the host had sent before (goal 0)")
PY
fi
