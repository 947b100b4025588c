#!/usr/bin/env bash
# End-to-end: the editor of the reference data (working mode 1000) reached through the real main window
# on Xvfb with the accessibility bus: a copy of the reference database attached from the settings
# dialog, kept after it, and the standard product opened on it (pyatspi script).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session
cp build/Taleko/DATA/Data.mdb "$home/BASES/Справочник.mdb"
start_program Taleko
timeout 120 /usr/bin/python3 "$root/tests/main/settings/e2e_mode1000.py" Taleko "$home/BASES/Справочник.mdb" \
    build/data/database-password.txt
program_ended Taleko
echo "mode 1000 e2e: passed"
