#!/usr/bin/env bash
# End-to-end: the label library and the label editor of the operator program on Xvfb with the
# accessibility bus, driven by a pyatspi script: a standard label copied over the default format and
# one element moved; the user database, the preview on the screen and the scale data files the writer
# makes checked after each step. Every helper process is started here and stopped by its id.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
home="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/BASES" "$home/rt"
chmod 700 "$home/rt"
cp -r build/Taleko/DATA "$home/"
cp build/Taleko/DATA/Default.mdb "$home/BASES/Taleko.mdb"
printf '[SOFTWARE/Taleko/Pondera3]\nLanguage=RUS\n' > "$home/user.ini"
export TALEKO_HOME="$home" TALEKO_USER_REGISTRY="$home/user.ini" TALEKO_MACHINE_REGISTRY="$home/machine.ini"
export XDG_RUNTIME_DIR="$home/rt"

display=""
for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
pids+=($!)

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 build/Taleko/Taleko &
app=$!
pids+=("$app")
timeout 120 /usr/bin/python3 "$root/tests/main/labelforms/e2e_labels.py" Taleko "$home/BASES/Taleko.mdb" \
    "$home/DATA/Data.mdb" build/data/database-password.txt build/tests/e2e_scalefiles
# The program ends on Yes.
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Taleko still running after Yes"; exit 1; fi
wait "$app"
echo "labels e2e: passed"
