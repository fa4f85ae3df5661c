#!/usr/bin/env bash
# Full screen on a bare X server (xvfb-run starts no window manager): the
# player turns it on in Options, then the display must show the whole menu,
# scaled into the display, and a real click where "Options" is drawn must
# open Options again. What the display shows and the click come from the X
# server itself (x_probe), not from SDL, whose idea of the window was what
# went wrong. Skipped (77) where no virtual X server exists.
set -euo pipefail
game=$1
probe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source "$(dirname "$0")/game_copy.sh" "$game"
# Windowed: the logos skipped, a name, the menu's picture, Options, the full
# screen box ticked, OK. The rest is the probe's, until the run ends.
cat > input.txt <<'EOF2'
2000 click left 400 300
6000 text Ann
6500 key enter
8000 move 20 20
9000 screenshot menu.png
9500 click left 400 361
11000 click left 415 305
12000 click left 256 512
30000 end
EOF2

cat > session.sh <<EOF2
./gorvath &
pid=\$!
for _ in \$(seq 150); do
  grep -q "pop OptionsScreen" gorvath.log 2>/dev/null && break
  sleep 0.2
done
# The new window's first frames.
sleep 3
status=0
"$probe" shows menu.png > shows.txt || status=\$?
echo \$status > shows.status
"$probe" click 800 600 400 361 >> shows.txt || true
wait \$pid
EOF2

status=0
# Its own registry: the full-screen choice must not reach the user's settings.
env -u GORVATH_PLATFORM SDL_AUDIODRIVER=dummy GORVATH_INPUT_SCRIPT="$work/input.txt" \
  GORVATH_REGISTRY="$work/registry" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_RUNTIME_DIR="$work" \
  timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash session.sh || status=$?
fail() {
  echo "full-screen smoke: $*" >&2
  cat shows.txt >&2 2>/dev/null || true
  grep -E "ScreenSystem|Input|push|modal|pop" gorvath.log >&2 || true
  exit 1
}
[ "$status" = 0 ] || fail "status $status"
test -s menu.png || fail "no screenshot of the main menu"
grep -q "pop OptionsScreen" gorvath.log || fail "Options did not close"
[ "$(cat shows.status)" = 0 ] || fail "the display does not show the whole menu where it belongs"
opened=$(grep -cE "(push|modal) OptionsScreen" gorvath.log || true)
[ "$opened" -ge 2 ] || fail "a click on the drawn Options did not open Options"
