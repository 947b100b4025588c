#!/usr/bin/env bash
# Where the program keeps its parts outside the build folder. The build's program started on a fresh,
# empty TALEKO_HOME makes it ready and starts in it; the installed program (cmake --install into a
# temporary prefix) starts from its installed place with the user's data apart, in
# $XDG_DATA_HOME/taleko or in TALEKO_HOME, and leaves the installed tree as it was. Every start is
# offscreen and ends once the main window is shown (a box on the way would hang it: the time-out
# fails the stage).
set -euo pipefail
cd "$(dirname "$0")/../.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/rt"
unset TALEKO_HOME
export TALEKO_USER_REGISTRY="$work/user.ini" TALEKO_MACHINE_REGISTRY="$work/machine.ini"
export XDG_RUNTIME_DIR="$work/rt" QT_QPA_PLATFORM=offscreen TALEKO_QUIT_AFTER_SHOW=1

fail() { echo "install stage: $*" >&2; exit 1; }
# start <language> <program> [VAR=value...]: one start in that language.
start() {
    local language="$1" program="$2"
    shift 2
    printf '[SOFTWARE/Taleko/Pondera3]\nLanguage=%s\n' "$language" > "$TALEKO_USER_REGISTRY"
    env "$@" timeout 60 "$program" > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; fail "$program did not start ($*)"; }
}
# ready <folder>: a program folder made ready, with the user's first database.
ready() {
    for part in DATA/Data.mdb DATA/Default.mdb DATA/HelpRV.pdf DATA/FONTS/font_s_8x16.bmp PIC/Modern/Close.png \
                BASES/Taleko.mdb; do
        [ -f "$1/$part" ] || fail "$1 lacks $part"
    done
    for folder in FILES EXPORT LANGUAGE; do
        [ -d "$1/$folder" ] || fail "$1 lacks $folder/"
    done
}

# searches_cwd <file>...: fails on a program or library whose library search path has an empty entry
# (the loader reads it as the current folder, where anyone's file of a library's name would be loaded).
searches_cwd() {
    local f path
    for f in "$@"; do
        [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        path="$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p')"
        case ":$path:" in
        ::) ;;
        *::*) fail "$f searches the current folder for its libraries (search path '$path')" ;;
        esac
    done
}
searches_cwd build/Taleko/*

# The build's program folder stays where it stands; a fresh TALEKO_HOME is made ready from it.
start RUS build/Taleko/Taleko TALEKO_HOME="$work/home"
ready "$work/home"

# The installed tree.
prefix="$work/prefix"
cmake --install build --prefix "$prefix" > /dev/null
for part in bin/Taleko bin/Taleko2000 bin/TalekoAccessReader lib/taleko/libdorn.so.1 lib/taleko/libwinmsg.so.1 \
            share/taleko/DATA/Data.mdb share/taleko/DATA/Default.mdb share/taleko/DATA/HelpSR.pdf \
            share/taleko/LANGUAGE/ENG/Data.mdb share/taleko/LANGUAGE/ENG/Default.mdb share/taleko/LANGUAGE/ENG/lang.sil \
            share/applications/taleko.desktop share/applications/taleko2000.desktop \
            share/icons/hicolor/64x64/apps/taleko.png share/icons/hicolor/256x256/apps/taleko2000.png; do
    [ -f "$prefix/$part" ] || fail "the installed tree lacks $part"
done
for folder in BASES FILES EXPORT; do
    [ ! -e "$prefix/share/taleko/$folder" ] || fail "the installed tree holds the user's $folder/"
done
# The files the program writes to are installed as shipped, whatever the build's folder went through.
for part in DATA/Data.mdb LANGUAGE/ENG/Data.mdb LANGUAGE/ENG/Default.mdb LANGUAGE/ENG/lang.sil; do
    cmp -s "build/shipped/$part" "$prefix/share/taleko/$part" || fail "$part is not installed as shipped"
done
desktop-file-validate "$prefix"/share/applications/*.desktop || fail "a desktop entry is not valid"
searches_cwd "$prefix"/bin/* "$prefix"/lib/taleko/*
ldd "$prefix/bin/Taleko" | grep -q "libdorn.so.1 => $prefix/bin/../lib/taleko/" ||
    fail "the installed program does not load its own device library"
# The old-database reader runs where it is installed and answers over its descriptor 3: a file that
# is no Access database is refused in a reply that ends with its end mark.
[ -x build/Taleko/TalekoAccessReader ] || fail "the program folder lacks TalekoAccessReader"
head -c 4096 /dev/zero > "$work/zero.mdb"
"$prefix/bin/TalekoAccessReader" open < "$work/zero.mdb" 3> "$work/reply" > /dev/null 2>&1 ||
    fail "the installed Access reader did not run"
case "$(od -An -c "$work/reply" | tr -d ' \n')" in
'E001\0\0\0\0Z' | 'E002\0\0\0\0Z') ;; # not an Access file / no catalogue
*) fail "the installed Access reader did not refuse a file that is no Access database" ;;
esac
listing() { (cd "$prefix" && find . -type f -exec sha256sum {} + | sort); }
before="$(listing)"

# Installed, with the user's data in $XDG_DATA_HOME/taleko: both builds, one after the other.
start RUS "$prefix/bin/Taleko" XDG_DATA_HOME="$work/xdg"
ready "$work/xdg/taleko"
start RUS "$prefix/bin/Taleko2000" XDG_DATA_HOME="$work/xdg"
# Installed, with TALEKO_HOME: the data goes there and nowhere else.
start RUS "$prefix/bin/Taleko2000" TALEKO_HOME="$work/home2" XDG_DATA_HOME="$work/xdg2"
ready "$work/home2"
[ ! -e "$work/xdg2" ] || fail "TALEKO_HOME set, yet \$XDG_DATA_HOME/taleko was made"
# Installed, in English: the English language folder came along and the language stays chosen.
start ENG "$prefix/bin/Taleko" TALEKO_HOME="$work/home3"
for part in Data.mdb Default.mdb lang.sil flag.bmp HelpRV.pdf FONTS/font_m_12x24.bmp; do
    [ -f "$work/home3/LANGUAGE/ENG/$part" ] || fail "the English language folder lacks $part"
done
grep -q '^Language=ENG' "$TALEKO_USER_REGISTRY" || fail "the English start did not keep its language"

[ "$before" = "$(listing)" ] || fail "starting the installed program changed the installed tree"
echo "install stage: passed"
