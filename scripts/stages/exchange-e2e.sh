#!/usr/bin/env bash
# End-to-end: the totals window of the standard program (working mode 2000) on Xvfb with the
# accessibility bus, against the scale simulator on a pseudo-terminal that the machine registry maps
# to COM7, driven by a pyatspi script: two reads (the first saved before the second), a cancelled
# one, the window closed with its save question; the user database and the scale's requests checked
# after each step.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session
mkdir -p "$home/scale"
script="$root/tests/main/exchange/e2e_totals.py"
/usr/bin/python3 "$script" prepare "$home/DATA/Data.mdb" build/data/database-password.txt "$home/scale"

build/tests/scalesim --pty --dir "$home/scale" --events > "$home/scale.log" &
scale=$!
pids+=("$scale")
for _ in $(seq 100); do grep -q '^pty ' "$home/scale.log" && break; sleep 0.05; done
pty="$(sed -n 's/^pty //p' "$home/scale.log")"
[ -n "$pty" ] || { echo "the scale simulator made no pseudo-terminal"; exit 1; }
printf '[Serial]\nCOM7=%s\n' "$pty" > "$home/machine.ini"

start_program Taleko2000
timeout 180 /usr/bin/python3 "$script" run Taleko2000 "$home/BASES/Taleko.mdb" build/data/database-password.txt \
    "$home/scale" "$scale" "$home/scale.log"
program_ended Taleko2000
echo "exchange e2e: passed"
