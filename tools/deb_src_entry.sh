#!/usr/bin/env bash
# Prints the deb-src entry (deb822) for the archive this machine installs its release from,
# taken from its own package sources only:
#   tools/deb_src_entry.sh [APT_DIR [OS_RELEASE]]   (default /etc/apt and /etc/os-release)
# Exits 1 with one line on standard error when the sources name no archive for the release.
set -euo pipefail
apt_dir=${1:-/etc/apt}
os_release=${2:-/etc/os-release}
codename=$(. "$os_release" && echo "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
  echo "setup: $os_release names no release (VERSION_CODENAME), so no deb-src entry can be derived" >&2
  exit 1
fi

# deb822 stanzas: an enabled "deb" stanza whose suites include the release; its first URI and
# its keyring file.
from_sources() {
  local f
  for f in "$apt_dir"/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk -v release="$codename" '
      function done_stanza() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " release " ") && enabled != "no" && uri != "")
          { print uri "\t" keyring; found = 1; exit }
        types = suites = uri = keyring = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { done_stanza(); next }
      /^[^ \t]/ {
        field = tolower($1); sub(/:$/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        else if (field == "suites") suites = value
        else if (field == "uris") { split(value, u, /[ \t]+/); uri = u[1] }
        else if (field == "signed-by" && value ~ /^\//) keyring = value
        else if (field == "enabled") enabled = tolower(value)
      }
      END { if (!found) done_stanza() }
    ' "$f"
  done
}

# One-line entries: "deb [options] URI SUITE COMPONENT...".
from_lists() {
  local f
  for f in "$apt_dir"/sources.list "$apt_dir"/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v release="$codename" '
      $1 != "deb" { next }
      {
        keyring = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /^\[?signed-by=/) { k = $i; sub(/^\[?signed-by=/, "", k); sub(/\]$/, "", k); keyring = k }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == release) { print $i "\t" keyring; exit }
      }
    ' "$f"
  done
}

found=$(from_sources; from_lists)
found=${found%%$'\n'*}  # the first source named wins
if [ -z "$found" ]; then
  echo "setup: no package source for $codename in $apt_dir/sources.list or $apt_dir/sources.list.d; add one, then run ./setup again" >&2
  exit 1
fi
uri=${found%%$'\t'*}
keyring=${found#*$'\t'}
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$codename"
[ -z "$keyring" ] || printf 'Signed-By: %s\n' "$keyring"
