#!/usr/bin/env bash
# Long random-input runs under AddressSanitizer and UndefinedBehaviorSanitizer:
#   scripts/monkey.sh [SEEDS] [EVENTS] [FIRST_SEED] [JOBS]
# plays seeds FIRST_SEED .. FIRST_SEED + SEEDS - 1 (default 1 .. 100), EVENTS
# events each (default 20000), JOBS at a time (default the core count), and
# prints per seed and in total: sanitizer reports, ledger failures (the books are
# checked after every event) and screens never reached. Exits 1 when any run found anything. Logs stay in
# build-asan/monkey/ (seed-N.log).
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-100}
events=${2:-20000}
first=${3:-1}
jobs=${4:-$(nproc)}

bash scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZARNET_SANITIZE=ON -DZARNET_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target tour_tests >/dev/null

logs=build-asan/monkey
rm -rf "$logs"
mkdir -p "$logs"
export ZARNET_MONKEY_EVENTS=$events
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS=handle_segv=0:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1

start=$(date +%s)
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} sh -c \
  'ZARNET_MONKEY_SEED={} build-asan/tests/tour_tests \
     --gtest_filter="Seeds/MonkeyTest.PlaysEveryScreenAndTheBooksBalance/0" \
     >"$0/seed-{}.log" 2>&1; echo $? >"$0/seed-{}.rc"' "$logs"
seconds=$(($(date +%s) - start))

total_sanitizer=0 total_ledger=0 total_unreached=0 total_failed=0
for seed in $(seq "$first" $((first + seeds - 1))); do
  log=$logs/seed-$seed.log
  sanitizer=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" || true)
  ledger=$(grep -oE "seed $seed: [0-9]+ ledger failures" "$log" | grep -oE "[0-9]+ ledger" |
    grep -oE "[0-9]+" || echo 0)
  unreached=$(grep -c 'never saw' "$log" || true)
  rc=$(cat "$logs/seed-$seed.rc")
  grep -q "^monkey seed $seed:" "$log" || rc=${rc/#0/no run}
  total_sanitizer=$((total_sanitizer + sanitizer))
  total_ledger=$((total_ledger + ledger))
  total_unreached=$((total_unreached + unreached))
  if [ "$rc" != 0 ]; then
    total_failed=$((total_failed + 1))
    echo "seed $seed: exit $rc, sanitizer reports $sanitizer, ledger failures $ledger," \
      "screens not reached $unreached ($log)"
  fi
done
echo "monkey: $seeds seeds from $first, $events events each, $((seeds * events)) events" \
  "in ${seconds}s: sanitizer reports $total_sanitizer, ledger failures $total_ledger," \
  "screens not reached $total_unreached, failed runs $total_failed"
[ "$total_failed" = 0 ]
