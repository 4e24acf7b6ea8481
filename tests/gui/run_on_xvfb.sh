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
  for pid in $wm $xvfb; do
    kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number: tests running at once never race for one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2> /dev/null || break
  sleep 0.05
done
if [ ! -s "$scratch/display" ]; then
  echo "no X server could be started; Xvfb's output:"
  cat "$scratch/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"
export WAYLAND_DISPLAY=
openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
wm=$!
# The window manager is ready once it has claimed the screen's manager selection.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; then
  echo "the window manager did not start; its output:"
  cat "$scratch/openbox.log"
  exit 1
fi
# What the system's X and D-Bus libraries keep until exit is theirs, not the program's.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libxcb.so\n' > "$scratch/lsan.supp"
export LSAN_OPTIONS="print_suppressions=0:suppressions=$scratch/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Not strict_string_checks: Qt's X11 plugin hands strndup unterminated texts on start.
ASAN_OPTIONS=$(printf '%s' "${ASAN_OPTIONS:-}" | sed -E 's/(^|:)strict_string_checks=[^:]*//; s/^://')
export ASAN_OPTIONS
QTX_TEST_QPA_PLATFORM=xcb "$@"
