#!/usr/bin/env bash
# Checks the sources' format, runs every test of a built tree (build/), then the extra test stages
# under scripts/stages/.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
scripts/check-format.sh || status=1
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=1
for stage in scripts/stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== stage $(basename "$stage")"
    bash "$stage" || status=1
done
exit $status
