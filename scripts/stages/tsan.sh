#!/usr/bin/env bash
# Builds the message layer and the device library under ThreadSanitizer (build-tsan) and runs their
# tests: the sent and posted messages and their wake-ups, the exchanges with the scale simulator, and
# the exported interface's requests, whose workers wait inside each file notice for the caller's
# handler. Any data race or lock-order report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -G Ninja -DTALEKO_WITH_QT=OFF -DTALEKO_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread > /dev/null
tests=(test_winmsg test_dorn_core test_dorn_library test_dorn_exchange test_dorn_interface)
timeout 1800 cmake --build build-tsan -j "$(nproc)" --target "${tests[@]}"
status=0
for t in "${tests[@]}"; do
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" timeout 900 "build-tsan/tests/$t" \
        --gtest_brief=1 || { echo "tsan: $t failed" >&2; status=1; }
done
[ $status -eq 0 ] && echo "tsan stage: passed"
exit $status
