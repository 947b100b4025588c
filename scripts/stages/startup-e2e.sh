#!/usr/bin/env bash
# End-to-end: the operator program on Xvfb with the accessibility bus, driven by a pyatspi script
# (exit question answered No, then Yes).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session
start_program Taleko
timeout 60 /usr/bin/python3 "$root/tests/main/startup/e2e_exit.py" Taleko
program_ended Taleko
echo "startup e2e: passed"
