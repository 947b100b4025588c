#!/usr/bin/env bash
# End-to-end: numbers, ranges and dates in the product card, the product list and the label editor of the
# operator program, typed with real key presses on Xvfb with the accessibility bus, in Russian on a
# Russian and then on an English desktop (the prices in the desktop's decimal separator); the user
# database checked after each step.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session 1280x1024x24
for desktop in ru_RU.UTF-8 en_US.UTF-8; do
    program_home RUS
    export LANG="$desktop" LC_ALL="$desktop"
    start_program Taleko
    timeout 180 /usr/bin/python3 "$root/tests/main/products/e2e_numbers.py" Taleko "$home/BASES/Taleko.mdb" \
        build/data/database-password.txt
    program_ended Taleko
    echo "numbers e2e: $desktop passed"
done
echo "numbers e2e: passed"
