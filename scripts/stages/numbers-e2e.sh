#!/usr/bin/env bash
# End-to-end: numbers, ranges and dates in the product card, the product list and the label editor of the
# operator program, typed with real key presses on Xvfb with the accessibility bus, in the Russian locale
# of the program's language; the user database checked after each step.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session 1280x1024x24
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
start_program Taleko
timeout 180 /usr/bin/python3 "$root/tests/main/products/e2e_numbers.py" Taleko "$home/BASES/Taleko.mdb" \
    build/data/database-password.txt
program_ended Taleko
echo "numbers e2e: passed"
