#!/usr/bin/env bash
# Start-up time of Taleko (process start to main window shown, then it quits) against a bare Qt
# program that shows one empty window, alternating the two, headless (offscreen) or on $DISPLAY.
# Whole processes are timed from outside by time_processes (no shell between the clock and them).
#   bench/startup/bench_startup.sh [build-dir] [rounds]
set -euo pipefail
build="${1:-build}"
rounds="${2:-15}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/BASES"
cp -r "$build/Taleko/DATA" "$home/"
cp "$build/Taleko/DATA/Default.mdb" "$home/BASES/Taleko.mdb"
printf '[SOFTWARE/Taleko/Pondera3]\nLanguage=RUS\n' > "$home/user.ini"
export TALEKO_HOME="$home" TALEKO_USER_REGISTRY="$home/user.ini" TALEKO_MACHINE_REGISTRY="$home/machine.ini"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" TALEKO_QUIT_AFTER_SHOW=1
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$home/rt}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
echo "platform: $QT_QPA_PLATFORM  rounds: $rounds  (Taleko against the bare window)"
"$build/bench/time_processes" "$rounds" "$(realpath "$build/Taleko/Taleko")" "$(realpath "$build/bench/bench_bare_window")"
