#!/usr/bin/env bash
# Fuzzes every parser of outside input for a bounded time. The fuzz targets (tests/fuzz) are built by
# clang in a tree of their own (build-fuzz) that compiles every layer with coverage, AddressSanitizer
# and UBSan. Each target starts from a copy of its checked-in seed folder (tests/fuzz/seeds/<name>)
# and runs for FUZZ_SECONDS (default 45), FUZZ_JOBS targets at a time (default: one per core). A
# crash, leak, timeout or memory blow-up fails the stage; its reproducer is kept in
# build-fuzz/artifacts/ and printed with the command that replays it. FUZZ_ONLY="name ..." runs only
# those targets.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz
seconds="${FUZZ_SECONDS:-45}"
jobs="${FUZZ_JOBS:-$(nproc)}"
cmake -S . -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALEKO_BUILD_TESTS=OFF -DTALEKO_BUILD_BENCH=OFF \
    -DTALEKO_BUILD_FUZZ=ON > /dev/null
if ! timeout 1200 cmake --build "$out" -j "$jobs" --target fuzzers > "$out/build.log" 2>&1; then
    tail -n 60 "$out/build.log"
    exit 1
fi
rm -rf "$out/corpus" "$out/artifacts" "$out/logs"
mkdir -p "$out/corpus" "$out/artifacts" "$out/logs"

# One target: fuzz from its seeds; on failure print the end of its log and the reproducer.
fuzz_one() {
    local fuzzer="$1" name
    name="$(basename "$fuzzer")"
    name="${name#fuzz_}"
    mkdir -p "$out/corpus/$name"
    cp tests/fuzz/seeds/"$name"/* "$out/corpus/$name/"
    if timeout $((seconds + 120)) "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=16384 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" \
        "$out/corpus/$name" > "$out/logs/$name.log" 2>&1; then
        echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$') runs, no failure"
        return 0
    fi
    echo "fuzz $name: FAILED"
    tail -n 60 "$out/logs/$name.log"
    for artifact in "$out/artifacts/$name-"*; do
        [ -e "$artifact" ] || continue
        echo "reproducer $artifact (replay: $fuzzer $artifact):"
        od -A x -t x1z -v "$artifact" | head -n 40
    done
    return 1
}
export -f fuzz_one
export out seconds
if [ -n "${FUZZ_ONLY:-}" ]; then
    targets=$(for name in $FUZZ_ONLY; do echo "$out/fuzz/fuzz_$name"; done)
else
    targets=$(ls "$out"/fuzz/fuzz_*)
fi
echo "$targets" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {}
