#!/usr/bin/env bash
# End-to-end: the product catalogue and card of the operator program on Xvfb with the accessibility bus,
# driven by a pyatspi script (add, filter, edit, delete; the user database checked after each step).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session
start_program Taleko
timeout 120 /usr/bin/python3 "$root/tests/main/products/e2e_products.py" Taleko "$home/BASES/Taleko.mdb" \
    build/data/database-password.txt
program_ended Taleko
echo "products e2e: passed"
