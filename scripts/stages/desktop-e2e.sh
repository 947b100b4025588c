#!/usr/bin/env bash
# End-to-end: every window of the operator program and of the disk menu, in Russian and in English
# (each language in its real locale, the operator program's language chosen by its Language key), on a
# 1024x768 Xvfb screen with a window manager (openbox) and the accessibility bus. pyatspi scripts open
# the windows the way a user does and check each one shown: its frame (with the window manager's
# decoration) within the screen, every column header's caption whole in its section, no backslash in
# a shown text and, in English, no Cyrillic one. Failures are listed as program, language, window,
# element and value.
#
# Captions are measured with the text ruler tests/e2e_textwidth, a Qt program started on the same
# display that measures in the family and size the windows use ("MS Sans Serif", 11 px, which
# fontconfig resolves there exactly as it does for the program); the header needs the text plus its
# margins, within one pixel of rounding.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -x build/tests/e2e_textwidth ] || { echo "desktop e2e: build/tests/e2e_textwidth is not built"; exit 1; }
source scripts/lib/desktop.sh
desktop_session 1024x768x24
window_manager
status=0
for language in ${DESKTOP_E2E_LANGUAGES:-RUS ENG}; do
    program_home "$language"
    # The Russian run starts in a folder without a language yet: the language window comes first.
    [ "$language" = RUS ] && printf '[SOFTWARE/Taleko/Pondera3]\n' > "$home/user.ini"
    start_program Taleko
    timeout 300 /usr/bin/python3 "$root/tests/data/language/e2e_windows.py" Taleko "$language" 1024x768 \
        build/tests/e2e_textwidth || status=1
    stop_program
    start_program Disk
    timeout 60 /usr/bin/python3 "$root/tests/disk/e2e_disk.py" Disk "$language" 1024x768 \
        build/tests/e2e_textwidth || status=1
    stop_program
done
[ "$status" = 0 ] || { echo "desktop e2e: failed"; exit 1; }
echo "desktop e2e: passed"
