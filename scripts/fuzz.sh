#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a given time, then replays every committed seed and every input that ever
# made a target fail (fuzz/regressions/<target>/). Exits non-zero when a target finds something
# or a replayed input fails.
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--no-build] [--replay] [target ...]
#
# N: seconds per target (default 60). J: targets run at the same time (default 2). Targets are
# the names of fuzz/targets/*.cpp; all of them by default. New inputs found while fuzzing go to
# build/fuzz/corpus/<target>/, failing ones to build/fuzz/findings/<target>/: copy a fixed
# failure into fuzz/regressions/<target>/ so it is replayed from then on.
# --replay (what the test command runs): no fuzzing and no clang build; the committed inputs are
# replayed by the targets' replay programs of the sanitizer build (build/asan, gcc, the same two
# sanitizers), with the fuzzer's one-minute limit per input and its 512 MB limit per allocation.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
jobs=2
build=1
replay_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --replay) replay_only=1; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/targets/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# The committed inputs of a target (its seeds and every input that once made it fail), into the
# array `inputs`.
committed_inputs() {
  inputs=()
  local folder file
  for folder in "fuzz/corpus/$1" "fuzz/regressions/$1"; do
    if [ -d "$folder" ]; then
      while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$folder" -type f -print0 | sort -z)
    fi
  done
}

if [ "$replay_only" -eq 1 ]; then
  if [ "$build" -eq 1 ]; then
    bash scripts/build.sh asan $(printf 'fuzz_replay_%s ' "${targets[@]}")
  fi
  export ASAN_OPTIONS="max_allocation_size_mb=512:allocator_may_return_null=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export QT_QPA_PLATFORM=offscreen
  logs=build/asan/fuzz-replay
  mkdir -p "$logs"
  status=0
  pids=()
  for target in "${targets[@]}"; do
    committed_inputs "$target"
    "build/asan/bin/fuzz_replay_$target" "${inputs[@]}" >"$logs/$target.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
      echo "ok   $target: $(tail -n 1 "$logs/$target.log")"
    else
      status=1
      echo "FAIL $target: a committed input fails (build/asan/fuzz-replay/$target.log):"
      # The report with the input before it, else the end of the output (a timeout's alarm).
      report=$(grep -B1 -A30 -m1 -E "ERROR: AddressSanitizer|runtime error:|property failed" "$logs/$target.log" || true)
      if [ -n "$report" ]; then echo "$report" | head -n 40; else tail -n 20 "$logs/$target.log"; fi
    fi
  done
  exit $status
fi

if [ "$build" -eq 1 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build build/fuzz -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")
fi

# The dictionary of each target, where its format has keywords.
dictionary() {
  case "$1" in
    core_line_reader|core_message) echo control_channel ;;
    model_records|remote_config|preference_store|ddns_domain_map) echo json_records ;;
    cloud_records) echo cloud_records ;;
    subscription_document|proxy_server_rewrite) echo subscription_yaml ;;
    kernel_yaml) echo kernel_yaml ;;
    helper_request) echo helper_http ;;
    helper_content_type) echo media_type ;;
    helper_start_params) echo start_params ;;
    subscription_userinfo|content_disposition) echo http_headers ;;
  esac
}

out=build/fuzz/runs
mkdir -p "$out"

run_one() {
  local target="$1" binary="build/fuzz/bin/fuzz_$1" log="$out/$1.log" dict options=()
  mkdir -p "build/fuzz/corpus/$target" "build/fuzz/findings/$target"
  dict=$(dictionary "$target")
  if [ -n "$dict" ]; then options+=("-dict=fuzz/dict/$dict.dict"); fi
  # Replay first: every seed and every input that once failed must pass as they are.
  local inputs
  committed_inputs "$target"
  if [ ${#inputs[@]} -gt 0 ] && ! "$binary" -timeout=60 -rss_limit_mb=2048 -malloc_limit_mb=512 "${inputs[@]}" \
      >"$out/$target.replay.log" 2>&1; then
    echo "FAIL $target: a committed input fails (see $out/$target.replay.log)"
    return 1
  fi
  # --seconds 0: replay only (what CI runs, so a new finding never turns an unrelated change red).
  if [ "$seconds" -eq 0 ]; then
    echo "ok   $target: replayed ${#inputs[@]} inputs"
    return 0
  fi
  # A hang is an input that runs over 60 s (a busy shared machine stalls single inputs for over
  # 10 s); an allocation over 512 MB is unbounded.
  if ! "$binary" "${options[@]}" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target/" \
      "build/fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "FAIL $target: found a failing input in build/fuzz/findings/$target/ (see $log)"
    return 1
  fi
  local runs speed cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  echo "ok   $target: ${runs:-?} runs, ${speed:-?} exec/s, ${cov:-cov: ?}, replayed ${#inputs[@]} inputs"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$out/$target.failed"
  ( run_one "$target" >"$out/$target.summary" 2>&1 || touch "$out/$target.failed" ) &
done
wait
status=0
for target in "${targets[@]}"; do
  cat "$out/$target.summary"
  if [ -e "$out/$target.failed" ]; then status=1; fi
done
exit $status
