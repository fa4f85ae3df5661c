#!/usr/bin/env bash
# The game in a real window under a virtual X server: a copy of the run folder
# (so the build's own stays untouched) shows the logos, the loading bar and the
# main menu and ends in order with status 0. Skipped (77) where no virtual X server exists.
set -euo pipefail
game=$1
command -v xvfb-run >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$game/gorvath" "$work/"
ln -s "$(cd "$game/data" && pwd)" "$work/data"
cp -r "$game/config" "$work/"
cd "$work"
# The main menu stays until the player leaves: the run is ended once it shows.
echo "30000 end" >"$work/script.txt"
# The X and SDL libraries keep allocations of their own to the end.
env -u GORVATH_PLATFORM SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_RUNTIME_DIR="$work" \
  GORVATH_INPUT_SCRIPT="$work/script.txt" timeout 120 xvfb-run -a ./gorvath
grep -q "pop LoadingScreen" gorvath.log
grep -q "push MainMenuScreen" gorvath.log
test -s saves/stats.dat
