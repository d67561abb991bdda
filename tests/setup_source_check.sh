#!/usr/bin/env bash
# The deb-src entry that ./setup adds is derived from the machine's own package sources only,
# and a machine whose sources name no archive for its release gets one clear line instead.
#   tests/setup_source_check.sh WORKDIR
set -euo pipefail
derive=$(dirname "$0")/../tools/deb_src_entry.sh
work=$1
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "setup source test: $*" >&2
  exit 1
}

# A machine: its apt folder with the given sources, released as bookworm.
machine() {
  local dir=$work/$1
  mkdir -p "$dir/apt/sources.list.d"
  printf 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nVERSION_CODENAME=bookworm\n' >"$dir/os-release"
  echo "$dir"
}

# deb822: the security archive first, a disabled mirror, then the release's archive.
m=$(machine deb822)
cat >"$m/apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://off.example.org/debian
Suites: bookworm
Components: main
Enabled: no

# the mirror this machine installs from
Types: deb
URIs: http://mirror.example.org/debian http://second.example.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/mirror.gpg
SOURCES
got=$("$derive" "$m/apt" "$m/os-release")
want=$'Types: deb-src\nURIs: http://mirror.example.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/mirror.gpg'
[ "$got" = "$want" ] || fail "deb822 sources gave:"$'\n'"$got"

# One-line sources with options, and no keyring named.
m=$(machine one-line)
printf '# a comment\ndeb-src http://src.example.org/debian bookworm main\ndeb [arch=amd64 signed-by=/k.gpg] http://one.example.org/debian bookworm main\n' \
  >"$m/apt/sources.list"
printf 'deb http://two.example.org/debian bookworm main\n' >"$m/apt/sources.list.d/two.list"
got=$("$derive" "$m/apt" "$m/os-release")
want=$'Types: deb-src\nURIs: http://one.example.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /k.gpg'
[ "$got" = "$want" ] || fail "one-line sources gave:"$'\n'"$got"

# Nothing for this release: no address is made up, one line says why.
m=$(machine none)
printf 'deb http://old.example.org/debian bullseye main\n' >"$m/apt/sources.list"
if out=$("$derive" "$m/apt" "$m/os-release" 2>"$work/none.err"); then fail "made up an entry: $out"; fi
[ -z "$out" ] || fail "printed an entry: $out"
[ "$(wc -l <"$work/none.err")" -eq 1 ] || fail "more than one line: $(cat "$work/none.err")"
grep -q "no package source for bookworm" "$work/none.err" || fail "unclear: $(cat "$work/none.err")"
grep -rq "deb.debian.org" "$derive" && fail "the script names an archive of its own"
echo "setup source test: ok"
