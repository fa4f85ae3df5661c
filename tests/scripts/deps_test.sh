#!/usr/bin/env bash
# scripts/deps against stand-ins for the package tools (a package database
# where some packages are installed, some only known and some names unknown,
# as on a fresh machine): it finds exactly the missing packages, installs
# only those, names an unknown name or a failed step, and never fails
# silently. Then once against the real package database, as a dry run (no
# network, nothing installed): an installed package is not missing and a
# name no package has is reported by name.
set -uo pipefail
deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# installed: one name a line; known: names the package lists have.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
shift 2  # -W -f=...
status=0
installed=$'\n'$(<"$STATE/installed")$'\n' known=$'\n'$(<"$STATE/known")$'\n'
for p in "$@"; do
  if [[ "$installed" == *$'\n'"$p"$'\n'* ]]; then echo "$p install ok installed"
  elif [[ "$known" == *$'\n'"$p"$'\n'* ]]; then echo "$p unknown ok not-installed"
  else echo "dpkg-query: no packages found matching $p" >&2; status=1; fi
done
exit $status
STUB
cat >"$work/bin/apt-cache" <<'STUB'
#!/usr/bin/env bash
shift  # policy
known=$'\n'$(<"$STATE/known")$'\n'
for p in "$@"; do
  [[ "$known" == *$'\n'"$p"$'\n'* ]] && printf '%s:\n  Installed: (none)\n  Candidate: 1.0\n' "$p"
done
exit 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STATE/calls"
case " $* " in
  *" update "*) exit "${FAIL_UPDATE:-0}" ;;
  *" install "*)
    [ "${FAIL_INSTALL:-0}" = 0 ] || { echo "E: Unable to fetch some archives" >&2; exit "$FAIL_INSTALL"; }
    for p in "$@"; do [ "${p#-}" = "$p" ] && [ "$p" != install ] && echo "$p" >>"$STATE/installed"; done ;;
esac
exit 0
STUB
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
printf '#!/bin/sh\nprintf "C\\nde_DE.utf8\\n"\n' >"$work/bin/locale"
printf '#!/bin/sh\necho "localedef $*" >>"$STATE/calls"\n' >"$work/bin/localedef"
chmod +x "$work"/bin/*

failures=0
fail() {
  echo "FAILED $1"
  sed 's/^/  output: /' "$work/out"
  sed 's/^/  calls: /' "$work/state/calls"
  failures=$((failures + 1))
}
# run NAME [env...] -- deps arguments: runs scripts/deps on the stand-ins.
run() {
  : >"$work/state/calls"
  env PATH="$work/bin:$PATH" STATE="$work/state" "$@" >"$work/out" 2>&1
}
# state INSTALLED KNOWN: the package database before a run.
state() {
  rm -rf "$work/state"
  mkdir -p "$work/state"
  printf '%s\n' $1 >"$work/state/installed"
  printf '%s\n' $1 $2 >"$work/state/known"
}

# The list scripts/deps installs, read from its own dry run on an empty database.
state "" ""
run "$deps" --dry-run
all=$(sed -n 's/^missing: //p' "$work/out")
[ "$(wc -w <<<"$all")" -gt 10 ] || fail "dry run on an empty database lists every package"
some=$(tr ' ' '\n' <<<"$all" | sed -n '1~2p' | paste -sd' ' -)    # every other one installed
rest=$(tr ' ' '\n' <<<"$all" | sed -n '2~2p' | paste -sd' ' -)

# Dry run: an installed, a missing and an unknown name.
state "bash" "libfoo-dev"
run "$deps" --dry-run bash libfoo-dev no-such-package
code=$?
{ [ $code = 1 ] && grep -qx "missing: libfoo-dev no-such-package" "$work/out" &&
  grep -q "^unknown: no-such-package " "$work/out" && [ ! -s "$work/state/calls" ]; } ||
  fail "dry run: status $code (want 1), the missing and the unknown named, nothing installed"

# A fresh machine: none of them installed (the query then fails as a whole).
state "" "$all"
run "$deps"
code=$?
{ [ $code = 0 ] && grep -q "installing $all" "$work/out" &&
  grep -qx "apt-get update -qq" "$work/state/calls" &&
  grep -q "^apt-get install .* $(awk '{print $NF}' <<<"$all")$" "$work/state/calls"; } ||
  fail "fresh machine: status $code (want 0), every package installed"

# Some installed: only the others are installed, named.
state "$some" "$rest"
run "$deps"
code=$?
installed=$(sed -n 's/^apt-get install -y -qq --no-install-recommends //p' "$work/state/calls")
{ [ $code = 0 ] && [ "$installed" = "$rest" ] && grep -q "installing $rest" "$work/out"; } ||
  fail "some installed: status $code, installed '$installed' (want '$rest')"

# All installed: nothing printed, nothing called.
state "$all" ""
run "$deps"
code=$?
{ [ $code = 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/state/calls" ]; } ||
  fail "all installed: status $code, silent, no call"

# Failures name the step and the packages, and stop before installing.
state "$some" "$(awk '{$1=""; print}' <<<"$rest")"  # the first missing one is unknown
unknown=$(awk '{print $1}' <<<"$rest")
run "$deps"
code=$?
{ [ $code = 1 ] && grep -q "no package is named $unknown in the package lists" "$work/out" &&
  ! grep -q "apt-get install" "$work/state/calls"; } ||
  fail "unknown name: status $code (want 1), '$unknown' named, nothing installed"

state "$some" "$rest"
run env FAIL_UPDATE=100 "$deps"
code=$?
{ [ $code = 1 ] && grep -q "apt-get update) failed (status 100).*Missing: $rest" "$work/out"; } ||
  fail "no network: status $code (want 1), the step and the packages named"

run env FAIL_INSTALL=100 "$deps"
code=$?
{ [ $code = 1 ] && grep -q "installing $rest (apt-get install) failed (status 100)" "$work/out" &&
  grep -q "E: Unable to fetch" "$work/out"; } ||
  fail "install fails: status $code (want 1), the packages and apt-get's reason shown"

# Not root and no sudo: said, not tried.
state "$some" "$rest"
mkdir -p "$work/nosudo"
cp "$work"/bin/* "$work/nosudo/"
ln -s "$(command -v awk)" "$work/nosudo/awk"
printf '#!/bin/sh\necho 1000\n' >"$work/nosudo/id"
run env PATH="$work/nosudo" "$(command -v bash)" "$deps"
code=$?
{ [ $code = 1 ] && grep -q "needs root, and sudo is not installed" "$work/out" &&
  [ ! -s "$work/state/calls" ]; } ||
  fail "no rights: status $code (want 1), said so, nothing called"

# The real package database, read only.
if command -v dpkg-query >/dev/null && command -v apt-cache >/dev/null; then
  out=$("$deps" --dry-run bash gorvath-no-such-package 2>&1)
  code=$?
  if [ $code != 1 ] || ! grep -qx "missing: gorvath-no-such-package" <<<"$out" ||
     ! grep -q "^unknown: gorvath-no-such-package " <<<"$out"; then
    echo "FAILED real database: status $code (want 1)"; echo "$out"
    failures=$((failures + 1))
  fi
fi

[ "$failures" = 0 ] && echo "scripts/deps: every case passed"
exit $((failures > 0))
