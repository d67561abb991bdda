#!/usr/bin/env python3
"""The web build served by the score server plays on its world board: the page's own origin
answers /healthz, a level round asks it for a ticket through the page's fetch and is kept when
it is left, a won round waiting in the page's save folder is sent by the page at its next start
and ranked, the World tab shows it, and its play mark plays it in the page until Escape or its
end brings the World tab back.

usage: world_test.py SITE_FOLDER SERVER_BINARY NATIVE_BINARY PLAYER_SCRIPT WORK_FOLDER"""
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import png  # noqa: E402

LOAD_TIMEOUT = 240  # s; the machine may be busy with other builds
STEP_TIMEOUT = 120
# The good player wins Easy at about game second 166: at 4x a little over 40 s in the page.
WATCH_TIMEOUT = 400
WIDTH, HEIGHT = 960, 640
SCALE = min(WIDTH / 480, HEIGHT / 320)  # pixels a content unit (L = T = 0 at this size)
GOLD = (236, 188, 72)  # the player's own rows on the World tab

site, server_binary, native, player_script, work = sys.argv[1:6]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
log_path = os.path.join(work, "server.log")
log = open(log_path, "w")
server = subprocess.Popen([server_binary, "--site", site, "--listen", "127.0.0.1:0", "--db",
                           os.path.join(work, "boards.db")], stdout=log, stderr=subprocess.STDOUT)


def server_log():
    with open(log_path) as f:
        return f.read()


def step(text):
    print(f"-- {text}", flush=True)


def api(url, body=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return json.loads(answer.read())


def record_won_round(wallclock):
    """The tests' good player's round of level1 on the ticket's wall clock, recorded headless."""
    script = os.path.join(work, "good.input")
    with open(script, "w") as f:
        f.write(subprocess.run([player_script, "good", "200000"], check=True, capture_output=True,
                               text=True).stdout)
    save = os.path.join(work, "native-save")
    os.makedirs(save, exist_ok=True)
    replay = os.path.join(work, "won.replay")
    subprocess.run([native, "--headless", "--start-scene", "level1", "--run-for", "200000", "--size",
                    f"{WIDTH}x{HEIGHT}", "--data-dir", save, "--input", script, "--record", replay,
                    "--wallclock", str(wallclock)], check=True, capture_output=True, timeout=300)
    with open(replay) as f:
        return f.read()


try:
    deadline = time.monotonic() + 30
    while not (m := re.search(r"listening on (http://[0-9.]+:[0-9]+)/", server_log())):
        assert time.monotonic() < deadline and server.poll() is None, "the server did not start:\n" + server_log()
        time.sleep(0.1)
    url = m.group(1) + "/"
    chrome = browser.Chromium(WIDTH, HEIGHT)
    try:
        chrome.open_page()

        def state():
            return json.loads(chrome.evaluate("window.Module && Module.dump ? JSON.stringify(Module.dump()) : '{}'"))

        def objects():
            return state().get("objects", {})

        def save_has(name):
            return chrome.evaluate(f"FS.analyzePath('/save/{name}').exists")

        def sync_save():
            chrome.evaluate("new Promise((done, fail) => FS.syncfs(false, e => e ? fail(String(e)) : done(true)))")

        def tap(x, y):  # content units
            chrome.click(x * SCALE, y * SCALE)

        def open_world_tab():
            chrome.wait_for("the tabs", lambda: "worldTab" in objects(), STEP_TIMEOUT)
            tap(438, 24)
            chrome.wait_for("the World tab", lambda: "world Easy" in objects(), STEP_TIMEOUT)

        step("a level round on the page asks the page's own server for a ticket")
        chrome.load(url + "?scene=level1")
        chrome.wait_for_line("world board: this page's server", LOAD_TIMEOUT)
        chrome.wait_for("a ticket asked through fetch", lambda: "POST /api/v1/tickets 200" in server_log(),
                        STEP_TIMEOUT)
        assert "no ticket" not in "\n".join(line for _, line in chrome.console), "the ticket did not arrive"

        step("leaving the round through the pause menu keeps it and goes on to the menu")
        tap(460, 10)  # the pause button, at (R-20, T+10)
        chrome.wait_for("the pause menu", lambda: objects().get("pauseMenuButtons[3]", {}).get("alpha") == 1,
                        STEP_TIMEOUT)
        tap(240 + 68, 160 + 13)  # its menu button
        chrome.wait_for("the menu", lambda: state().get("scene") == "menu", STEP_TIMEOUT)
        assert save_has("last-round.replay"), "the round left was not kept"
        # Of the desktop's version: the board plays only rounds of its own version.
        version = subprocess.run([native, "--version"], check=True, capture_output=True, text=True).stdout.split()[-1]
        kept_round = chrome.evaluate("FS.readFile('/save/last-round.replay', {encoding: 'utf8'})")
        assert f"\nversion {version}\n" in kept_round, kept_round[:80]
        assert not any("Aborted" in line for _, line in chrome.console), chrome.console

        step("the leaderboard's World tab shows the world board")
        chrome.load(url + "?scene=LeaderBoard")
        chrome.wait_for_line("LeaderBoard: create", LOAD_TIMEOUT)
        open_world_tab()
        assert state()["state"]["worldTabShown"] is True
        chrome.screenshot(os.path.join(work, "world-tab.png"))
        assert "GET /api/v1/boards/easy 200" in server_log(), server_log()
        assert state()["state"]["playerName"].startswith("Gunner-")

        step("the name is typed on the keyboard in the page, over its selected default")
        tap(122, 24)  # the name button
        chrome.wait_for("the name editor", lambda: "nameTyped" in objects(), STEP_TIMEOUT)
        for ch in "Zed":
            chrome.send("Input.dispatchKeyEvent", type="keyDown", key=ch, code="Key" + ch.upper(), text=ch,
                        windowsVirtualKeyCode=ord(ch.upper()))
            chrome.send("Input.dispatchKeyEvent", type="keyUp", key=ch, code="Key" + ch.upper(),
                        windowsVirtualKeyCode=ord(ch.upper()))
        chrome.key("Enter", "Enter", 13)
        chrome.wait_for("the name kept", lambda: state()["state"].get("playerName") == "Zed"
                        and "nameTyped" not in objects(), STEP_TIMEOUT)
        name = "Zed"

        step("a won round waiting in the page's save folder is sent by the page's next start")
        key = chrome.evaluate("FS.readFile('/save/player.key', {encoding: 'utf8'}).trim()")
        ticket = api(url + "api/v1/tickets", {"player": key})
        replay = record_won_round(ticket["wallclock"])
        outcome = re.search(r"^outcome (.*)$", replay, re.M).group(1)
        assert outcome.startswith("won "), outcome
        # How the game's own replay says it: what the page must say at the watched round's end.
        native_replay = subprocess.run([native, "--headless", "--replay", os.path.join(work, "won.replay")],
                                       check=True, capture_output=True, text=True, timeout=120).stdout.strip().splitlines()[-1]
        assert native_replay.endswith(": matches the recorded round"), native_replay
        kept = {"ticket": ticket["ticket"], "expires": ticket["expires"], "level": "level1", "replay": replay}
        pending = "pending/" + re.sub(r"[^0-9A-Za-z]", "", ticket["ticket"])[:32] + ".json"
        chrome.evaluate(f"FS.analyzePath('/save/pending').exists || FS.mkdir('/save/pending'),"
                        f"FS.writeFile('/save/{pending}', {json.dumps(json.dumps(kept))}), true")
        sync_save()
        chrome.load(url + "?scene=LeaderBoard")
        chrome.wait_for_line("world board: the round is #1", LOAD_TIMEOUT)
        assert "POST /api/v1/rounds 201" in server_log(), server_log()
        board = api(url + "api/v1/boards/easy?limit=10")
        assert board["total"] == 1 and board["entries"][0]["alias"] == name, board
        assert native_replay.startswith(f"won {board['entries'][0]['seconds']} s,"), (board, native_replay)
        assert not save_has(pending), "the sent round still waits"

        step("the World tab shows the round, in the player's gold")
        open_world_tab()
        chrome.wait_for("the round's row", lambda: "world Easy play 1" in objects(), STEP_TIMEOUT)
        chrome.screenshot(os.path.join(work, "world-tab-ranked.png"))
        panel, mark = objects()["world Easy"], objects()["world Easy play 1"]
        shot = png.read(os.path.join(work, "world-tab-ranked.png"))
        row = [(x, y) for x in range(int((panel["x"] - 100) * SCALE), int((panel["x"] + 80) * SCALE))
               for y in range(int((panel["y"] + mark["y"] - 6) * SCALE), int((panel["y"] + mark["y"] + 6) * SCALE))]
        gold = sum(1 for x, y in row if all(abs(a - b) < 40 for a, b in zip(shot.pixel(x, y), GOLD)))
        assert gold > 40, f"the player's row shows {gold} gold pixels"

        def play_the_round():
            tap(panel["x"] + mark["x"], panel["y"] + mark["y"])
            chrome.wait_for("the round played in the page",
                            lambda: state().get("scene") == "level1" and "replay" in state(), STEP_TIMEOUT)

        def back_on_the_world_tab():
            s = state()
            return s.get("scene") == "LeaderBoard" and "replay" not in s and s["state"].get("worldTabShown")

        step("its play mark plays it in the page; Escape brings the World tab back")
        play_the_round()
        assert chrome.evaluate("!document.getElementById('replay').hidden"), "no replay bar"
        chrome.wait_for("the watched round going on", lambda: state().get("time", 0) > 6000, STEP_TIMEOUT)
        chrome.screenshot(os.path.join(work, "replay.png"))
        assert state()["replay"]["speed"] == 1
        chrome.key("Escape", "Escape", 27)
        chrome.wait_for("the World tab again", back_on_the_world_tab, STEP_TIMEOUT)
        assert chrome.evaluate("document.getElementById('replay').hidden"), "the replay bar stayed"

        step("watched at 4x, the round reaches its recorded win, and its end brings the World tab back")
        play_the_round()
        chrome.key("4", "Digit4", 52)
        chrome.wait_for("4x", lambda: state()["replay"]["speed"] == 4, STEP_TIMEOUT)
        chrome.wait_for_line("replay over:", WATCH_TIMEOUT)
        over = next(line for _, line in chrome.console if "replay over:" in line)
        assert over == "replay over: " + native_replay, (over, native_replay)
        chrome.screenshot(os.path.join(work, "replay-over.png"))
        chrome.wait_for("the World tab after the round's end", back_on_the_world_tab, STEP_TIMEOUT)

        # A player with no round on a board yet has no place around which to read (404).
        errors = [e for e in chrome.errors() if not ("404" in e and "around=" in e)]
        assert not errors, errors
    finally:
        chrome.close()
finally:
    server.terminate()
    server.wait(timeout=60)
print("world board in the browser: ok")
