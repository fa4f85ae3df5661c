#!/usr/bin/env bash
# The game in a real window under a virtual X server, driven by an input
# script: the window titled "Gorvath" shows the logos, a click skips them,
# the first start asks for a name, the main menu shows (its screenshot not
# blank), Alt+F4 asks to confirm, OK ends the run with status 0. A copy of
# the run folder keeps the build's own untouched. Skipped (77) where no
# virtual X server exists.
set -euo pipefail
game=$1
source "$(dirname "$0")/game_copy.sh" "$game"
# The confirmation's OK button, in the window's client area.
cat > input.txt <<'EOF'
1500 screenshot logos.png
2000 click left 400 300
6000 text Ann
6500 key enter
8000 screenshot menu.png
8500 key alt+f4
9500 screenshot asked.png
10000 click left 328 394
EOF

# Inside the X session: the game, and the window's title read while it runs.
cat > session.sh <<'EOF'
./gorvath &
pid=$!
sleep 1
if command -v xwininfo >/dev/null; then
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xwininfo -root -tree > windows.txt 2>/dev/null || true
    grep -q '"Gorvath"' windows.txt && break
    sleep 0.2
  done
fi
wait $pid
EOF

# The X and SDL libraries keep allocations of their own to the end.
status=0
env -u GORVATH_PLATFORM SDL_AUDIODRIVER=dummy GORVATH_INPUT_SCRIPT="$work/input.txt" \
  GORVATH_REGISTRY="$work/registry" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_RUNTIME_DIR="$work" \
  timeout 120 xvfb-run -a bash session.sh || status=$?
fail() { echo "sdl smoke: $*" >&2; grep -E "ScreenSystem|Input" gorvath.log >&2 || true; exit 1; }
[ "$status" = 0 ] || fail "status $status"
if command -v xwininfo >/dev/null; then
  grep -q '"Gorvath"' windows.txt || fail "no window titled Gorvath"
fi
test -s logos.png || fail "no screenshot of the logos"
test -s asked.png || fail "no screenshot of the confirmation"
# A frame of one colour packs into a few kilobytes; the menu does not.
test -s menu.png || fail "no screenshot of the main menu"
[ "$(stat -c %s menu.png)" -gt 20000 ] || fail "the main menu's screenshot is blank"
grep -q "push LogoScreen" gorvath.log || fail "no logos"
grep -q "modal NewPlayerScreen" gorvath.log || fail "no new-player dialog"
grep -q "push MainMenuScreen" gorvath.log || fail "no main menu"
grep -q "pop NewPlayerScreen" gorvath.log || fail "the name was not taken"
grep -q "modal ConfirmCloseGameScreen" gorvath.log || fail "Alt+F4 did not ask"
grep -q "pop ConfirmCloseGameScreen" gorvath.log || fail "OK did not close the dialog"
test -s saves/stats.dat || fail "no statistics file"
