#!/usr/bin/env python3
"""The web build served by the score server finds its world board: the page's own origin answers
/healthz, a level round asks it for a ticket through the page's fetch, and the leaderboard gets
its World tab, which shows the board.

usage: world_test.py SITE_FOLDER SERVER_BINARY NATIVE_BINARY WORK_FOLDER"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

LOAD_TIMEOUT = 240  # s; the machine may be busy with other builds
STEP_TIMEOUT = 120
WIDTH, HEIGHT = 960, 640

site, server_binary, native, work = sys.argv[1:5]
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

        step("a level round on the page asks the page's own server for a ticket")
        chrome.load(url + "?scene=level1")
        chrome.wait_for_line("world board: this page's server", LOAD_TIMEOUT)
        chrome.wait_for("a ticket asked through fetch", lambda: "POST /api/v1/tickets 200" in server_log(),
                        STEP_TIMEOUT)
        assert "no ticket" not in "\n".join(line for _, line in chrome.console), "the ticket did not arrive"

        step("the leaderboard's World tab shows the world board")
        chrome.load(url + "?scene=LeaderBoard")
        chrome.wait_for_line("LeaderBoard: create", LOAD_TIMEOUT)
        chrome.wait_for("the tabs", lambda: "worldTab" in state().get("objects", {}), STEP_TIMEOUT)
        scale = min(WIDTH / 480, HEIGHT / 320)
        chrome.click(438 * scale, 24 * scale)
        chrome.wait_for("the World tab", lambda: "world Easy" in state().get("objects", {}), STEP_TIMEOUT)
        assert state()["state"]["worldTabShown"] is True
        chrome.screenshot(os.path.join(work, "world-tab.png"))
        assert "GET /api/v1/boards/easy 200" in server_log(), server_log()
        # A player with no round on a board yet has no place around which to read (404).
        errors = [e for e in chrome.errors() if not ("404" in e and "around=" in e)]
        assert not errors, errors
    finally:
        chrome.close()
finally:
    server.terminate()
    server.wait(timeout=60)
print("world board in the browser: ok")
