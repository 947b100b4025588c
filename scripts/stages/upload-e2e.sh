#!/usr/bin/env bash
# End-to-end: the exchange dialog of the operator program (working mode 3000) on Xvfb with the
# accessibility bus, against two scale simulators listening on 127.0.0.2 and 127.0.0.3 (TCP for the
# exchanges, UDP for the presence poll, one port as the program's setting has it), driven by a pyatspi
# script: the poll, a load of both scales, three totals reads saved by the button, by the save question
# and on closing; the user database and the scales' files checked after each step, and the dialog's
# place and size, its dates whole (measured by the text ruler build/tests/e2e_textwidth) and its ticks'
# names throughout.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -x build/tests/e2e_textwidth ] || { echo "upload e2e: build/tests/e2e_textwidth is not built"; exit 1; }
source scripts/lib/desktop.sh
desktop_session
script="$root/tests/main/exchangedialog/e2e_upload.py"

# One port free on both addresses (TCP and UDP).
port="$(/usr/bin/python3 - <<'PY'
import socket
for _ in range(50):
    probe = socket.socket()
    probe.bind(("127.0.0.2", 0))
    port = probe.getsockname()[1]
    probe.close()
    try:
        for address in ("127.0.0.2", "127.0.0.3"):
            for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
                s = socket.socket(socket.AF_INET, kind)
                s.bind((address, port))
                s.close()
    except OSError:
        continue
    print(port)
    break
PY
)"
[ -n "$port" ] || { echo "no free port on 127.0.0.2 and 127.0.0.3"; exit 1; }

scale_args=()
for n in 1 2; do
    mkdir -p "$home/scale$n"
done
/usr/bin/python3 "$script" prepare "$home/DATA/Data.mdb" "$home/BASES/Taleko.mdb" build/data/database-password.txt \
    "$port" "$home/scale1" "$home/scale2"
for n in 1 2; do
    build/tests/scalesim --tcp "$port" --udp "$port" --bind "127.0.0.$((n + 1))" --dir "$home/scale$n" --events \
        > "$home/scale$n.log" &
    pids+=($!)
    scale_args+=("$home/scale$n:$!:$home/scale$n.log")
done
for n in 1 2; do
    for _ in $(seq 100); do grep -q '^udp ' "$home/scale$n.log" && break; sleep 0.05; done
    grep -q '^udp ' "$home/scale$n.log" || { echo "scale $n is not listening"; cat "$home/scale$n.log"; exit 1; }
done

start_program Taleko
timeout 120 /usr/bin/python3 "$script" run Taleko "$home/BASES/Taleko.mdb" build/data/database-password.txt \
    "$home/FILES" build/tests/e2e_textwidth "${scale_args[@]}"
program_ended Taleko
echo "upload e2e: passed"
