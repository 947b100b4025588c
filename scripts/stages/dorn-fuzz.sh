#!/usr/bin/env bash
# Fuzzes the device library's frame reader for a bounded time (DORN_FUZZ_SECONDS, default 60). The
# fuzzer is built by clang in a tree of its own (build-fuzz-dorn) that compiles the library's frame
# reader with coverage, AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz-dorn
seconds="${DORN_FUZZ_SECONDS:-60}"
cmake -S . -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALEKO_WITH_QT=OFF -DTALEKO_BUILD_TESTS=OFF \
    -DTALEKO_BUILD_BENCH=OFF -DTALEKO_BUILD_FUZZ=ON > /dev/null
cmake --build "$out" --target fuzz_frame_reader
mkdir -p "$out/corpus"
# Seeds: a status query, a reset, a block request and a status answer behind noise.
printf '\x01\xf8\x55\xce\x01\x00\x80\x80\x00' > "$out/corpus/status"
printf '\x05\xf8\x55\xce\x05\x00\x81\x40\x00\x00\x00\xa6\x01' > "$out/corpus/reset"
printf '\x03\xf8\x55\xce\x06\x00\x85\x07\x00\x00\x01\x00\xed\xe5' > "$out/corpus/request"
printf '\x02\x02\xf8\x00\xf8\x55\xce\xff\xff\xf8\x55\xce\x01\x00\x80\x80\x00' > "$out/corpus/noise"
timeout $((seconds + 60)) "$out/fuzz_frame_reader" -max_total_time="$seconds" -max_len=8192 \
    -rss_limit_mb=2048 -print_final_stats=1 "$out/corpus"
