#!/usr/bin/env bash
# Fuzzes the program's reading of the Access reader's reply for a bounded time (ACCESS_FUZZ_SECONDS,
# default 30). The fuzzer is built by clang in a tree of its own (build-fuzz-access) that compiles the
# reply parser with coverage, AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz-access
seconds="${ACCESS_FUZZ_SECONDS:-30}"
cmake -S . -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALEKO_WITH_QT=OFF -DTALEKO_BUILD_TESTS=OFF \
    -DTALEKO_BUILD_BENCH=OFF -DTALEKO_BUILD_FUZZ=ON > /dev/null
cmake --build "$out" --target fuzz_access_reply
mkdir -p "$out/corpus"
# Seeds: the end alone, a refusal naming a column and its table, column names, and a row of every
# kind of value.
printf 'Z' > "$out/corpus/end"
printf 'E\x04\x02\x00\x00\x00\x01\x00\x00\x00X\x01\x00\x00\x00TZ' > "$out/corpus/refusal"
printf 'C\x02\x00\x00\x00\x03\x00\x00\x00NUM\x00\x00\x00\x00Z' > "$out/corpus/columns"
printf 'R\x05\x00\x00\x00NI\x05\x00\x00\x00\x00\x00\x00\x00D\x00\x00\x00\x00\x00\x00\x29\x40T\x02\x00\x00\x00abB\x01\x00\x00\x00\xffZ' \
    > "$out/corpus/row"
timeout $((seconds + 60)) "$out/fuzz_access_reply" -max_total_time="$seconds" -max_len=4096 \
    -rss_limit_mb=2048 -print_final_stats=1 "$out/corpus"
