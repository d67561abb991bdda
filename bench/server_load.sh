#!/usr/bin/env bash
# Board reads under load: the world board server on an SQLite board of 10^5 and of 10^6
# entries, read by wrk with 64 connections for 10 s each: the top ten, the ten around a
# player, and a page deep in the board. Prints wrk's requests per second and latencies, and
# the server's peak memory. Needs a built build/ (cmake --build build).
#   bench/server_load.sh [ENTRIES...]      (default: 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
server=build/tunnel-gunner-server
[ -x "$server" ] || { echo "server_load: build $server first" >&2; exit 2; }
work=$(mktemp -d /tmp/tg-server-load-XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

start() {  # start DB: the server on a free port; sets pid and port
  "$server" --listen 127.0.0.1:0 --db "$1" --workers 1 >"$work/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.log")
    [ -n "$port" ] && return
    sleep 0.1
  done
  echo "server_load: the server did not start" >&2
  exit 1
}
stop() { kill "$pid"; wait "$pid" || true; pid=""; }

for entries in "${@:-100000 1000000}"; do
  for n in $entries; do
    db="$work/board-$n.db"
    start "$db" && stop  # the server makes the schema
    # n entries of 9,000 players, times from 150 to 249 s, as many verified rounds would leave.
    sqlite3 "$db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $n)
INSERT INTO rounds (board, seconds, alias, player, accepted, replay_hash, ticket)
SELECT 'easy', 150 + (i * 7919) % 100, 'P' || (i % 9000), 'player' || (i % 9000), 1798000000 + i,
       'hash' || i, 'ticket' || i FROM n;
INSERT OR IGNORE INTO aliases (alias, player) SELECT DISTINCT alias, player FROM rounds;
UPDATE board_sizes SET entries = $n WHERE board = 'easy';
COMMIT;
SQL
    start "$db"
    base="http://127.0.0.1:$port/api/v1/boards/easy"
    # The first seconds open the server's database connections and read the board's pages
    # from the disk; they are not what a running server's readers see.
    wrk -t2 -c64 -d3s "$base?limit=10" >/dev/null
    for query in "limit=10" "limit=10&around=P4500" "limit=10&offset=$((n / 2))"; do
      echo "== $n entries, GET /api/v1/boards/easy?$query"
      wrk -t2 -c64 -d10s --latency "$base?$query" | grep -E 'Requests/sec|^ +(50|99)%|Non-2xx|Socket errors'
    done
    echo "== server peak memory: $(awk '/VmHWM/ {print $2 / 1024 " MB"}' /proc/$pid/status)"
    stop
  done
done
