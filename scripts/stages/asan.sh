#!/usr/bin/env bash
# Builds the tree without Qt under AddressSanitizer and UBSan (build-asan) and runs every test that
# tree holds: the device library, the platform layers, and the windowless layers of the operator
# program that parse outside files (scale files, totals, scale texts, logos, the shipped databases and
# their queries, the writer and the exchange engine), and the seeds of every Qt-free fuzz target
# (tests/fuzz) through their parsers.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -G Ninja -DTALEKO_WITH_QT=OFF -DTALEKO_SANITIZE=ON -DTALEKO_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug > /dev/null
timeout 1800 cmake --build build-asan -j "$(nproc)"
cd build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    timeout 900 ctest --output-on-failure -j "$(nproc)" --timeout 300
