#!/usr/bin/env bash
# Start-up time of Taleko (process start to main window shown, then it quits) against a bare Qt
# program that shows one empty window, alternating the two, headless (offscreen) or on $DISPLAY.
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
ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000)); }
taleko=(); bare=()
for ((i = 0; i < rounds; i++)); do
    taleko+=("$(ms "$build/Taleko/Taleko")")
    bare+=("$(ms "$build/bench/bench_bare_window")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mt=$(median "${taleko[@]}"); mb=$(median "${bare[@]}")
echo "rounds: $rounds  platform: $QT_QPA_PLATFORM"
echo "Taleko median: ${mt} ms   bare window median: ${mb} ms   ratio: $(awk -v a="$mt" -v b="$mb" 'BEGIN {printf "%.2f", a / b}')"
