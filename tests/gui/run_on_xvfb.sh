#!/usr/bin/env bash
# Runs a GUI test program on a private X server (Xvfb) with a window manager (openbox), where a shown window
# is activated as on a desktop unless it asks not to be: the offscreen platform that the other tests use
# activates none. The program gets the xcb platform through QTX_TEST_QPA_PLATFORM.
# Usage: run_on_xvfb.sh PROGRAM [ARGUMENTS...]; exit status 77 (skipped) without Xvfb or openbox.
set -u
for tool in Xvfb openbox; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: it needs $tool (apt-get install xvfb openbox)"
    exit 77
  fi
done
scratch=$(mktemp -d)
xvfb=
wm=
cleanup() {
  stop_x
  rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number: tests running at once never race for one.
# A server that is still shutting down can keep the name of a display the new server then takes with only part of
# its sockets (its log says "server already running"), and no client reaches it. So each start is checked from a
# client's side, and a start that fails is thrown away and made again.
wait_until() { # wait_until PID COMMAND...: runs COMMAND until it succeeds while PID lives, for at most 10 s
  local pid=$1
  shift
  for _ in $(seq 200); do
    "$@" > /dev/null 2>&1 && return 0
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  "$@" > /dev/null 2>&1
}
has_display() { [ -s "$scratch/display" ]; }
server_answers() { xprop -root -display "$1" > /dev/null 2>&1; }
wm_is_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; }
start_x() {
  rm -f "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  if ! wait_until "$xvfb" has_display; then
    echo "no X server could be started; Xvfb's output:"
    cat "$scratch/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$scratch/display")"
  export WAYLAND_DISPLAY=
  if ! wait_until "$xvfb" server_answers "$DISPLAY"; then
    echo "the X server on $DISPLAY does not answer; its output:"
    cat "$scratch/xvfb.log"
    return 1
  fi
  # The window manager is ready once it has claimed the screen's manager selection.
  openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
  wm=$!
  if ! wait_until "$wm" wm_is_ready; then
    echo "the window manager did not start on $DISPLAY; its output:"
    cat "$scratch/openbox.log"
    echo "the X server's output:"
    cat "$scratch/xvfb.log"
    return 1
  fi
}
stop_x() {
  for pid in $wm $xvfb; do
    kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
  done
  wm=
  xvfb=
}
started=
for attempt in 1 2 3 4 5; do
  if start_x > "$scratch/start.log" 2>&1; then
    started=yes
    break
  fi
  echo "X start $attempt failed: $(head -n 1 "$scratch/start.log")"
  stop_x
done
if [ -z "$started" ]; then
  cat "$scratch/start.log"
  exit 1
fi
# What the system's X and D-Bus libraries keep until exit is theirs, not the program's.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libxcb.so\n' > "$scratch/lsan.supp"
export LSAN_OPTIONS="print_suppressions=0:suppressions=$scratch/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Not strict_string_checks: Qt's X11 plugin hands strndup unterminated texts on start.
ASAN_OPTIONS=$(printf '%s' "${ASAN_OPTIONS:-}" | sed -E 's/(^|:)strict_string_checks=[^:]*//; s/^://')
export ASAN_OPTIONS
QTX_TEST_QPA_PLATFORM=xcb "$@"
