# Sourced by the end-to-end stages: a private program folder and a private desktop session (Xvfb, a
# D-Bus session with the accessibility bus) in which the real program is driven the way a screen
# reader drives it. Every helper process is started here and stopped by its id when the stage ends.
#   desktop_session [screen]   sets root, home, DISPLAY and the program's environment (Russian, in
#                              ru_RU.UTF-8)
#   x_server <screen>          starts the private X server (called by desktop_session)
#   program_home <RUS|ENG>     fills the program folder afresh for a language: its user database, its
#                              Language key and its real locale (LANG, LC_ALL)
#   window_manager             starts a small window manager (openbox) and waits until it manages
#   stop_program               stops the program started last, by its id
#   start_program <name>       starts build/Taleko/<name> on the accessibility bus under a time bound;
#                              its id (the bound's) in $app
#   program_ended <name>       true once the program has ended by itself (after its exit question)

root="$(pwd)"
home="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # Each is waited for (five seconds at most, then killed): an X server still shutting down would
    # hold its display for the next stage.
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$home"
}
trap cleanup EXIT

desktop_session() {
    local screen="${1:-1024x768x24}"
    mkdir -p "$home/BASES" "$home/rt"
    chmod 700 "$home/rt"
    cp -r build/Taleko/DATA "$home/"
    cp build/Taleko/DATA/Default.mdb "$home/BASES/Taleko.mdb"
    printf '[SOFTWARE/Taleko/Pondera3]\nLanguage=RUS\n' > "$home/user.ini"
    export TALEKO_HOME="$home" TALEKO_USER_REGISTRY="$home/user.ini" TALEKO_MACHINE_REGISTRY="$home/machine.ini"
    export XDG_RUNTIME_DIR="$home/rt"
    # The built-in language on its own desktop, whatever locale the stage was started in.
    export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8

    x_server "$screen"

    eval "$(dbus-launch --sh-syntax)"
    pids+=("$DBUS_SESSION_BUS_PID")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    pids+=($!)
    /usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
    pids+=($!)
}

# x_server <screen>: a private X server. Xvfb takes a free display itself and writes its number once
# it accepts connections; a client must then reach it. A server that another session on the machine
# stops or shadows (a display taken a moment later, its socket removed) is replaced by a fresh one on
# another display, at most three times.
x_server() {
    local xvfb
    for attempt in 1 2 3; do
        rm -f "$home/display"
        Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
        xvfb=$!
        pids+=("$xvfb")
        for _ in $(seq 400); do [ -s "$home/display" ] && break; sleep 0.05; done
        if [ -s "$home/display" ]; then
            export DISPLAY=":$(head -n 1 "$home/display")"
            for _ in $(seq 100); do
                kill -0 "$xvfb" 2>/dev/null || break
                xprop -root >/dev/null 2>&1 && return 0
                sleep 0.05
            done
        fi
        echo "e2e: Xvfb on ${DISPLAY:-no display} could not be reached (attempt $attempt)"
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    done
    echo "e2e: Xvfb did not start"
    exit 1
}

program_home() {
    rm -rf "$home/BASES" "$home/DATA" "$home/LANGUAGE" "$home/user.ini"
    mkdir -p "$home/BASES"
    cp -r build/Taleko/DATA build/Taleko/LANGUAGE "$home/"
    if [ "$1" = RUS ]; then
        cp build/Taleko/DATA/Default.mdb "$home/BASES/Taleko.mdb"
        export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
    else
        cp "build/Taleko/LANGUAGE/$1/Default.mdb" "$home/BASES/Taleko.mdb"
        export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
    fi
    printf '[SOFTWARE/Taleko/Pondera3]\nLanguage=%s\n' "$1" > "$home/user.ini"
}

window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "e2e: the window manager did not start"
    exit 1
}

stop_program() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

start_program() {
    # Bounded like every run of a stage: a program left waiting ends at the bound.
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 timeout 600 "build/Taleko/$1" &
    app=$!
    pids+=("$app")
}

program_ended() {
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then echo "$1 still running after Yes"; return 1; fi
    wait "$app"
}
