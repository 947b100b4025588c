#!/usr/bin/env bash
# End-to-end: the totals window of the standard program (working mode 2000) on Xvfb with the
# accessibility bus, against three scales of the simulator that misbehave, each on a pseudo-terminal
# that the machine registry maps to a COM number: one states a file larger than any scale holds, one
# answers a middle block short, one answers so slowly that the operator stops the read. Each read
# fails or stops with nothing taken in and no scale reset.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/desktop.sh
desktop_session
script="$root/tests/main/exchange/e2e_lying_scale.py"
folders=() logs=()
for port in 7 8 9; do
    mkdir -p "$home/scale$port"
    folders+=("$home/scale$port")
    logs+=("$home/scale$port.log")
done
/usr/bin/python3 "$script" prepare "$home/DATA/Data.mdb" build/data/database-password.txt "${folders[@]}"

serial=""
start_scale() { # <COM number> <simulator options>...
    local n="$1" log="$home/scale$1.log"
    shift
    build/tests/scalesim --pty --dir "$home/scale$n" --events "$@" > "$log" &
    pids+=($!)
    for _ in $(seq 100); do grep -q '^pty ' "$log" && break; sleep 0.05; done
    grep -q '^pty ' "$log" || { echo "the scale simulator made no pseudo-terminal"; exit 1; }
    serial+="COM$n=$(sed -n 's/^pty //p' "$log")"$'\n'
}
start_scale 7 --stated-blocks 7:65534
start_scale 8 --fault short-block:0x85:2
start_scale 9 --stated-blocks 7:98 --fault delay:0x85:-1:-1:400
printf '[Serial]\n%s' "$serial" > "$home/machine.ini"

start_program Taleko2000
timeout 300 /usr/bin/python3 "$script" run Taleko2000 "$home/BASES/Taleko.mdb" build/data/database-password.txt \
    "$(IFS=:; echo "${logs[*]}")"
program_ended Taleko2000
echo "lying scale e2e: passed"
