#!/usr/bin/env bash
# scripts/play's steps, run from a copy beside stand-ins for scripts/deps,
# cmake, xvfb-run and the game: a missing display stops it once the packages
# are installed (so the advised xvfb-run exists) and before anything is built,
# --xvfb runs it all in a virtual X server, a failing step stops it with that
# step's message and status, and a good run
# configures once and starts the game from its run folder with the SDL
# backend and the arguments it was given.
set -uo pipefail
play=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$play" "$work/tree/scripts/play"
chmod +x "$work/tree/scripts/play"

# Stand-ins: each records its call; FAIL_<WHAT> makes it fail with that status.
cat >"$work/tree/scripts/deps" <<'STUB'
#!/usr/bin/env bash
echo deps >>"$CALLS"
exit "${FAIL_DEPS:-0}"
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = "--build" ]; then
  echo "build $*" >>"$CALLS"
  [ "${FAIL_BUILD:-0}" = 0 ] || { echo "ninja: build stopped" >&2; exit "$FAIL_BUILD"; }
  mkdir -p build/release/game
  printf '#!/usr/bin/env bash\necho "game in $(basename "$PWD") on $GORVATH_PLATFORM ($GLIBC_TUNABLES): $*"\n' \
    >build/release/game/gorvath
  chmod +x build/release/game/gorvath
  exit 0
fi
echo "configure $*" >>"$CALLS"
[ "${FAIL_CONFIGURE:-0}" = 0 ] || { echo "CMake Error: broken" >&2; exit "$FAIL_CONFIGURE"; }
mkdir -p build/release && touch build/release/build.ninja
STUB
# xvfb-run: records its call and runs the command on a display of its own.
cat >"$work/bin/xvfb-run" <<'STUB'
#!/usr/bin/env bash
echo "xvfb $1" >>"$CALLS"
while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
  [ "$1" = "-s" ] && shift
  shift
done
DISPLAY=:77 exec "$@"
STUB
chmod +x "$work/tree/scripts/deps" "$work/bin/cmake" "$work/bin/xvfb-run"

failures=0
# expect NAME STATUS "stderr part" "calls" [env...]
expect() {
  local name=$1 status=$2 said=$3 calls=$4
  shift 4
  rm -rf "$work/tree/build" "$work/calls"
  touch "$work/calls"
  local got xvfb=
  [[ " $* " == *" XVFB=1 "* ]] && xvfb=--xvfb
  got=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u GORVATH_PLATFORM -u GLIBC_TUNABLES \
        PATH="$work/bin:$PATH" CALLS="$work/calls" "$@" tree/scripts/play $xvfb --one "two words" 2>"$work/err")
  local code=$?
  local made
  made=$(cut -d' ' -f1 "$work/calls" | tr '\n' ' ')
  if [ "$code" != "$status" ] || ! grep -qF -- "$said" "$work/err" <(echo "$got") ||
     [ "$made" != "$calls" ]; then
    echo "FAILED $name: status $code (want $status), calls '$made' (want '$calls')"
    echo "  stdout: $got"; sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
}

# Without a display the packages come first, so the advised xvfb-run exists.
expect "no display"      2 "scripts/play --xvfb"                               "deps "
expect "no display, deps fail" 6 "installing the packages (scripts/deps) failed (status 6)" "deps " \
       FAIL_DEPS=6
expect "--xvfb"          0 "game in game on sdl (glibc.malloc.hugetlb=1): --one two words" "deps xvfb configure build " \
       XVFB=1
expect "deps fail"       5 "installing the packages (scripts/deps) failed (status 5)" "deps " \
       DISPLAY=:99 FAIL_DEPS=5
expect "configure fails" 3 "configuring the release build failed (status 3)"  "deps configure " \
       DISPLAY=:99 FAIL_CONFIGURE=3
expect "build fails"     4 "building the game failed (status 4)"              "deps configure build " \
       DISPLAY=:99 FAIL_BUILD=4
expect "starts the game" 0 "game in game on sdl (glibc.malloc.hugetlb=1): --one two words" "deps configure build " \
       DISPLAY=:99
expect "wayland only"    0 "game in game on sdl (glibc.malloc.hugetlb=1): --one two words" "deps configure build " \
       WAYLAND_DISPLAY=wayland-0
expect "own tunables"    0 "game in game on sdl (glibc.a=1:glibc.malloc.hugetlb=1): --one"  "deps configure build " \
       DISPLAY=:99 GLIBC_TUNABLES=glibc.a=1

# Called again with nothing changed: no second configure.
rm -rf "$work/tree/build"; : >"$work/calls"
for run in 1 2; do
  (cd "$work" && env DISPLAY=:99 PATH="$work/bin:$PATH" CALLS="$work/calls" tree/scripts/play >/dev/null)
done
again=$(cut -d' ' -f1 "$work/calls" | tr '\n' ' ')
if [ "$again" != "deps configure build deps build " ]; then
  echo "FAILED second call: calls '$again'"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "scripts/play: every case passed"
exit $((failures > 0))
