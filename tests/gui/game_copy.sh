# Sourced by the game's smoke scripts with the run folder as $1: skipped (77)
# where no virtual X server exists; otherwise the script goes on in a fresh
# copy of the run folder (its data/ linked, its configuration copied), which
# is removed at the end, so the build's own stays untouched.
command -v xvfb-run >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1/gorvath" "$work/"
ln -s "$(cd "$1/data" && pwd)" "$work/data"
cp -r "$1/config" "$work/"
cd "$work"
