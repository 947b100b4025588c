#!/usr/bin/env bash
# Builds the tree without Qt under AddressSanitizer and UBSan (build-asan) and runs the device
# library's and the platform layers' tests there.
set -euo pipefail
cd "$(dirname "$0")/../.."
pattern='^test_(dorn|winmsg|platform)'
cmake -S . -B build-asan -G Ninja -DTALEKO_WITH_QT=OFF -DTALEKO_SANITIZE=ON -DTALEKO_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug > /dev/null
# Each test is built by the target of its own name; build those and the library itself.
mapfile -t targets < <(cd build-asan && ctest -N -R "$pattern" | sed -n 's/^ *Test *#[0-9]*: *//p')
[ ${#targets[@]} -gt 0 ] || { echo "no tests match $pattern"; exit 1; }
timeout 1200 cmake --build build-asan -j "$(nproc)" --target dorn "${targets[@]}"
cd build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    timeout 900 ctest --output-on-failure -j "$(nproc)" --timeout 300 -R "$pattern"
