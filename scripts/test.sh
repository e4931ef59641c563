#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test. Exits non-zero on any failure.
#   scripts/test.sh          the suite, the smoke run, the sanitizer sets and the fuzzers (CI)
#   scripts/test.sh --asan   the whole suite built with AddressSanitizer, UndefinedBehaviorSanitizer
#                            and LeakSanitizer (build-asan), nothing else
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=all
case "${1:-}" in
  "") ;;
  --asan) mode=asan ;;
  *) echo "usage: scripts/test.sh [--asan]" >&2; exit 2 ;;
esac
bash "$root/scripts/install-deps.sh"
jobs=$(nproc)

# ---- AddressSanitizer -------------------------------------------------------------------------
# Any memory error, undefined behaviour or leak at exit fails the process that shows it, and so
# its test (a daemon a test starts inherits the options, and its exit status is checked).
# tests/lsan.supp names the third-party libraries whose own leaks are not ours. Allocations are
# unwound by frame pointers: Qt keeps none, so a stack ends at the first Qt frame, but the slow
# unwinder makes the window tests ten times slower; a leak is placed by running its test again
# with fast_unwind_on_malloc=0. Qt's xcb windows are made without GL, so Mesa's driver (which keeps
# its state for the process's life and is unloaded before the leaks are counted) is never loaded.
export_asan_options() {
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export QT_XCB_GL_INTEGRATION=none
}
asan_build=${VORN_ASAN_BUILD:-$root/build-asan}
asan_configure() {
  cmake -S "$root" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=address,undefined
}
if [ "$mode" = asan ]; then
  asan_configure
  cmake --build "$asan_build" -j "$jobs"
  export_asan_options
  (cd "$asan_build" && ctest --output-on-failure -j "$jobs" --timeout 300)
  exit 0
fi

# ---- Forms ------------------------------------------------------------------------------------
# Designer forms are kept one element per line, so a change to a widget is a change to its lines.
# A line may pass 200 characters only when it holds nothing but one text (a sentence is not split).
long_forms=$(cd "$root" && git ls-files '*.ui' | xargs awk 'length > 200 && !/^ *<string( notr="true")?>[^<]*<\/string>$/ && !/^[^<]*$/ && !/^[^<]*<\/string>$/ && !/^ *<string( notr="true")?>[^<]*$/ { print FILENAME ":" FNR }')
if [ -n "$long_forms" ]; then
  echo "form lines over 200 characters (write one element per line):" >&2
  echo "$long_forms" >&2
  exit 1
fi

# ---- Layers -----------------------------------------------------------------------------------
# Code calls the platform's interfaces; the desktop's implementations under platform/x11/ and
# platform/atspi/ are put in place by each program's main.cpp (DesktopPlatform, AtspiPlatform).
# Only tests and benchmarks of those implementations name them too.
stray_includes=$(cd "$root" && git grep -n -E '#include ["<]platform/(x11|atspi)/' -- '*.cpp' '*.h' '*.c' \
  ':(exclude)platform/' ':(exclude)tests/' ':(exclude)bench/' ':(exclude,glob)**/main.cpp' || true)
if [ -n "$stray_includes" ]; then
  echo "includes of the desktop's implementations outside platform/ and the programs' main.cpp" \
    "(include the interface in platform/ instead):" >&2
  echo "$stray_includes" >&2
  exit 1
fi

build=${VORN_BUILD:-$root/build}

# Everything, the tests and benchmarks included, whatever the folder was configured with before.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_WERROR=ON -DVORN_TESTS=ON
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 120)

# ---- Smoke run --------------------------------------------------------------------------------
# scripts/run.sh --demo as a newcomer runs it, on a private X server and under a root of its own:
# the daemon, the tray agent and the gestures app come up, the touch path plays and moves the
# pointer with no button pressed (as an X client on the display sees it), and an interrupt sent
# to run.sh alone, as a script or a service manager sends it, stops everything the run started:
# afterwards no process carries the mark given to the run's environment. Each process is ended by
# its pid.
smoke=$(mktemp -d)
# True when the process has the variable in its environment.
has_variable() {
  local variable
  while IFS= read -r -d '' variable; do
    [ "$variable" = "$2" ] && return 0
  done 2>/dev/null < "/proc/$1/environ"
  return 1
}
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$smoke/display" > "$smoke/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$smoke/display" ] && break; sleep 0.1; done
display=":$(cat "$smoke/display")"
# Every pointer event of the display: raw events reach a root window's listener wherever the
# pointer is.
DISPLAY=$display xinput test-xi2 --root > "$smoke/pointer.log" 2>&1 &
pointer=$!
mark="VORN_SMOKE_RUN=$$.$(date +%s%N)"
# A shell starts its background jobs with interrupts ignored; run.sh must get the terminal's.
env "$mark" DISPLAY="$display" VORN_ROOT="$smoke/root" VORN_PORT=$((20000 + RANDOM % 10000)) VORN_BUILD="$build" \
  env --default-signal=INT bash "$root/scripts/run.sh" --demo > "$smoke/run.log" 2>&1 &
run=$!
played=0
for _ in $(seq 1 600); do
  grep -q '^Ctrl+C stops all of it' "$smoke/run.log" 2>/dev/null && { played=1; break; }
  kill -0 "$run" 2>/dev/null || break
  sleep 0.2
done
grep -q '^demo: the touch path has played' "$smoke/run.log" || played=0
kill -INT "$run" 2>/dev/null || true
ended=1
for _ in $(seq 1 150); do kill -0 "$run" 2>/dev/null || { ended=0; break; }; sleep 0.2; done
wait "$run" && status=0 || status=$?
left=()
: > "$smoke/left.txt"
for entry in /proc/[0-9]*; do
  has_variable "${entry#/proc/}" "$mark" && left+=("${entry#/proc/}")
done
moves=$(grep -c 'EVENT type 17 (RawMotion)' "$smoke/pointer.log" 2>/dev/null || true)
presses=$(grep -c 'EVENT type 15 (RawButtonPress)' "$smoke/pointer.log" 2>/dev/null || true)
if [ ${#left[@]} -gt 0 ]; then
  ps -o pid,ppid,args -p "$(IFS=,; echo "${left[*]}")" > "$smoke/left.txt" 2>&1 || true
  kill -KILL "${left[@]}" 2>/dev/null || true
fi
kill "$pointer" "$xvfb" 2>/dev/null || true
wait "$pointer" "$xvfb" 2>/dev/null || true
if [ "$played" != 1 ] || [ "$ended" != 0 ] || [ "$status" != 0 ] || ! grep -q '^VORN Daemon: the tray agent' "$smoke/run.log" ||
   ! grep -q '^VORN Gestures: the gestures app' "$smoke/run.log" || ! grep -q '^run.sh: stopped' "$smoke/run.log" ||
   [ "${moves:-0}" = 0 ] || [ "${presses:-0}" != 0 ] || [ ${#left[@]} -gt 0 ]; then
  echo "smoke run of scripts/run.sh --demo failed (played=$played, ended=$ended, status=$status," \
    "pointer moves=$moves, button presses=$presses, processes left=${#left[@]}):" >&2
  cat "$smoke/left.txt" "$smoke/run.log" "$smoke/root/logs/"*.log "$smoke/root/logs/vorn.out" >&2 || true
  exit 1
fi
rm -rf "$smoke"
echo "smoke run of scripts/run.sh --demo passed"

# ---- ThreadSanitizer --------------------------------------------------------------------------
# The messaging tests (label "messaging"), the USB and serial transport tests, the gesture
# recogniser's thread test, cursor hiding's tracking-thread test and the TUIO server's event-tap
# threads test (label "gesturethreads") once
# more, built with -fsanitize=thread in a build of their own that makes only what they need. Any
# report fails the test that shows it.
tsan_build=${VORN_TSAN_BUILD:-$root/build-tsan}
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=thread -DVORN_WERROR=ON
cmake --build "$tsan_build" -j "$jobs" --target messaging_tests transport_tests gesture_thread_tests
(cd "$tsan_build" && TSAN_OPTIONS="suppressions=$root/tests/tsan.supp ignore_noninstrumented_modules=1" \
  ctest -L 'messaging|usb|serial|gesturethreads' -E '^tst_usbdaemon$' --output-on-failure -j "$jobs" --timeout 300)

# ---- AddressSanitizer, the tests that meet outside input ----------------------------------------
# The tests labelled "hostile" (the wire, decoding, TUIO, the file imports, the uninstaller) once
# more, with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, in a build of their
# own that makes only what they need. scripts/test.sh --asan runs the whole suite so.
asan_configure
cmake --build "$asan_build" -j "$jobs" --target hostile_tests
(export_asan_options && cd "$asan_build" && ctest -L hostile --output-on-failure -j "$jobs" --timeout 300)

# ---- Fuzzing ----------------------------------------------------------------------------------
# The libFuzzer targets (tests/fuzz) in a clang build of their own. Each fuzzer runs 30 s from a
# seed corpus made of its .hex fixtures, all side by side (each takes one core); a crash, a
# sanitizer report or a hang fails the script.
fuzz_build=${VORN_FUZZ_BUILD:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON
cmake --build "$fuzz_build" -j "$jobs" --target fuzzers
fuzz_pids=()
fuzz_names=()
while read -r name exe seeds; do
  [ -n "$name" ] || continue
  corpus="$fuzz_build/corpus/$name"
  mkdir -p "$corpus"
  for hex in "$seeds"/*.hex; do
    # "05 0d 09 04 ..." to the bytes themselves.
    printf '%b' "$(tr -cd '0-9a-fA-F' < "$hex" | sed 's/../\\x&/g')" > "$corpus/$(basename "$hex" .hex)"
  done
  "$exe" -max_total_time=30 -timeout=25 -artifact_prefix="$fuzz_build/$name-" "$corpus" < /dev/null \
    > "$fuzz_build/$name.log" 2>&1 &
  fuzz_pids+=($!)
  fuzz_names+=("$name")
done < "$fuzz_build/tests/fuzz/fuzzers.txt"
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
  if wait "${fuzz_pids[$i]}"; then
    echo "fuzzer ${fuzz_names[$i]}: $(grep -m1 '^Done' "$fuzz_build/${fuzz_names[$i]}.log")"
  else
    echo "fuzzer ${fuzz_names[$i]} failed:" >&2
    tail -n 60 "$fuzz_build/${fuzz_names[$i]}.log" >&2
    fuzz_failed=1
  fi
done
[ "$fuzz_failed" = 0 ]
