#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

jobs=$(nproc)
build=${VORN_BUILD:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 120)

# ---- ThreadSanitizer --------------------------------------------------------------------------
# The messaging tests (label "messaging"), the USB and serial transport tests, the gesture
# recogniser's thread test, cursor hiding's tracking-thread test and the TUIO server's event-tap
# threads test (label "gesturethreads") once
# more, built with -fsanitize=thread in a build of their own that makes only what they need. Any
# report fails the test that shows it.
tsan_build=${VORN_TSAN_BUILD:-$root/build-tsan}
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=thread
cmake --build "$tsan_build" -j "$jobs" --target messaging_tests transport_tests gesture_thread_tests
(cd "$tsan_build" && TSAN_OPTIONS="suppressions=$root/tests/tsan.supp ignore_noninstrumented_modules=1" \
  ctest -L 'messaging|usb|serial|gesturethreads' -E '^tst_usbdaemon$' --output-on-failure -j "$jobs" --timeout 300)

# ---- Fuzzing ----------------------------------------------------------------------------------
# The libFuzzer targets (tests/fuzz) in a clang build of their own. Each fuzzer runs 30 s from a
# seed corpus made of its .hex fixtures; a crash, a sanitizer report or a hang fails the script.
fuzz_build=${VORN_FUZZ_BUILD:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON
cmake --build "$fuzz_build" -j "$jobs" --target fuzzers
while read -r name exe seeds; do
  [ -n "$name" ] || continue
  corpus="$fuzz_build/corpus/$name"
  mkdir -p "$corpus"
  for hex in "$seeds"/*.hex; do
    # "05 0d 09 04 ..." to the bytes themselves.
    printf '%b' "$(tr -cd '0-9a-fA-F' < "$hex" | sed 's/../\\x&/g')" > "$corpus/$(basename "$hex" .hex)"
  done
  "$exe" -max_total_time=30 -timeout=25 -artifact_prefix="$fuzz_build/$name-" "$corpus" < /dev/null
done < "$fuzz_build/tests/fuzz/fuzzers.txt"
