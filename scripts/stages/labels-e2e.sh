#!/usr/bin/env bash
# End-to-end: the label library and the label editor of the operator program on Xvfb with the
# accessibility bus, driven by a pyatspi script: a standard label copied over the default format and
# one element moved; the user database, the preview on the screen and the scale data files the writer
# makes checked after each step.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session 1280x1024x24
start_program Taleko
timeout 120 /usr/bin/python3 "$root/tests/main/labelforms/e2e_labels.py" Taleko "$home/BASES/Taleko.mdb" \
    "$home/DATA/Data.mdb" build/data/database-password.txt build/tests/e2e_scalefiles
program_ended Taleko
echo "labels e2e: passed"
