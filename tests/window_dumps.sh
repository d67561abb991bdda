# Reading the state of a game running in a real window, for the window tests
# (sourced). The caller sets `check` (its name in messages), `work` (its
# folder, with the game's output in game.log) and `pid` (the game, started
# with --dump-on-signal "$work/dump.json").

# fail MESSAGE: says why, with the last dump's start and the game's last lines.
fail() {
  echo "$check: $*" >&2
  if [ -f "$work/dump.json" ]; then head -c 400 "$work/dump.json" >&2; fi
  tail -5 "$work/game.log" >&2
  exit 1
}

# Asks the game for a dump with SIGUSR1 and waits for it to be written.
dump() {
  rm -f "$work/dump.json"
  kill -USR1 "$pid" || fail "the game is gone"
  for _ in $(seq 300); do
    [ -f "$work/dump.json" ] && return 0
    sleep 0.1
  done
  fail "no dump after 30 s"
}
# A top-level or state value of the last dump ("time", "scene", "firing", "R").
field() { grep -o "\"$1\": [^,}]*" "$work/dump.json" | head -1 | sed 's/^[^:]*: //; s/"//g'; }
# "x y" of a named object of the last dump.
at() { grep -o "\"$1\": {\"x\": [^,]*, \"y\": [^,]*" "$work/dump.json" | sed 's/.*"x": \([^,]*\), "y": \(.*\)/\1 \2/'; }
# waitfor WHAT SECONDS TEST...: dumps until the test holds.
waitfor() {
  local what=$1 end=$((SECONDS + $2))
  shift 2
  while dump && ! "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "timed out waiting for $what"
    sleep 0.2
  done
}
scene_is() { [ "$(field scene)" = "$1" ]; }
time_past() { [ "$(field time)" -ge "$1" ]; }
# ends_within SECONDS: waits for the game to end by itself; false if it is still running then.
ends_within() {
  local end=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.5
  done
}
