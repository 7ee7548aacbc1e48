#!/usr/bin/env bash
# Installs what is missing, builds (program, tests and benchmarks) and runs
# every test headless. Exits non-zero on any failure.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
