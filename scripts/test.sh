#!/usr/bin/env bash
# Installs what is missing, builds (program, tests and benchmarks) and runs
# every test headless; then builds the suite again with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (its own build folder),
# runs it stopping at the first report, and runs each fuzz target for a few
# seconds from its seeds. Exits non-zero on any failure.
#   RAVELUNE_SANITIZE=0   skips the sanitizer and fuzz part
#   RAVELUNE_FUZZ_SECONDS seconds per fuzz target (default 10)
#   RAVELUNE_JOBS         jobs at once (default: one per core)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
export QT_QPA_PLATFORM=offscreen
(cd "$BUILD" && ctest --output-on-failure --parallel "$JOBS" --timeout 600)

[ "${RAVELUNE_SANITIZE:-1}" = 0 ] && exit 0
SAN_BUILD="${RAVELUNE_SAN_BUILD_DIR:-$ROOT/build-asan}"
# Leaks of the libraries below us, and the few reports inside them, are
# suppressed (the files say which);
# every other report ends the test that made it. The test lists are read
# at build time, so the settings hold for the build too.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:suppressions=$ROOT/tests/sanitizers/asan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/tests/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
if [ ! -f "$SAN_BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$SAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DRAVELUNE_FUZZ=ON -DRAVELUNE_BENCH=OFF \
    -DRAVELUNE_FUZZ_SECONDS="${RAVELUNE_FUZZ_SECONDS:-10}"
fi
cmake --build "$SAN_BUILD" --parallel "$JOBS"
cd "$SAN_BUILD"
# LeakSanitizer's own tracer crashes (signal 11 in the tracer, on a dynamic
# thread-local block it recorded with a bogus start; no leak reported) at the
# exit of the two tests below, whatever they do; they run with every check
# but the leak check.
NO_LEAK_CHECK='^(StartupTest\.TheMainWindowClosesThroughItsUnload|Options\.ACustomPathShowsOnlyOnceItNamesAPicture)$'
ctest --output-on-failure --parallel "$JOBS" --timeout 900 -E "$NO_LEAK_CHECK"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure --timeout 900 -R "$NO_LEAK_CHECK"
