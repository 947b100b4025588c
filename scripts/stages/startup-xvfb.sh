#!/usr/bin/env bash
# Both builds of the operator program start on a virtual X display, show their main window on the
# shipped databases and end (TALEKO_QUIT_AFTER_SHOW). Bounded by a time-out.
set -euo pipefail
cd "$(dirname "$0")/../.."
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/BASES" "$home/rt"
chmod 700 "$home/rt"
cp -r build/Taleko/DATA "$home/"
cp build/Taleko/DATA/Default.mdb "$home/BASES/Taleko.mdb"
printf '[SOFTWARE/Taleko/Pondera3]\nLanguage=RUS\n' > "$home/user.ini"
export TALEKO_HOME="$home" TALEKO_USER_REGISTRY="$home/user.ini" TALEKO_MACHINE_REGISTRY="$home/machine.ini"
export XDG_RUNTIME_DIR="$home/rt" TALEKO_QUIT_AFTER_SHOW=1 QT_QPA_PLATFORM=xcb
for program in Taleko Taleko2000; do
    timeout 60 xvfb-run -a "build/Taleko/$program"
    echo "$program: main window shown on Xvfb"
done
