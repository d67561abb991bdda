#!/usr/bin/env python3
"""The web build as a phone plays it, in headless Chromium with a phone's screen (844 x 390 CSS
pixels at three device pixels each, touch): the speed in level1, the service worker (a visit
without the network, a new build on the next visit), a hidden page, the browser's Back, Escape
on the menu, a browser without the full-screen API, the portrait sign, a wrong scene, and no
console error on the way.

usage: phone_test.py SITE_FOLDER GAME_BUILD_FOLDER PICTURES_FOLDER WORK_FOLDER"""
import json
import os
import shutil
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import serve  # noqa: E402
import make_site  # noqa: E402

LOAD_TIMEOUT = 240  # s; the machine may be busy with other builds
STEP_TIMEOUT = 120
LANDSCAPE, PORTRAIT, SCALE = (844, 390), (390, 844), 3
MEASURED_SECONDS = 20

site, game_build, pictures, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
figures = {}


def step(text):
    print(f"-- {text}", flush=True)


class Server:
    """The site on one port for the whole test (a service worker belongs to its origin); it can
    be stopped (the network cut) and started again on another folder (a new build deployed).
    It notes every file it sends."""

    def __init__(self, folder):
        self.port, self.sent, self.httpd = 0, [], None
        self.start(folder)

    def start(self, folder):
        sent = self.sent

        class Counting(serve.Handler):
            def log_request(self, code="-", size="-"):
                sent.append((self.path, int(code) if str(code).isdigit() else 0))

        self.httpd = serve.serve(folder, self.port)
        self.httpd.RequestHandlerClass = lambda *a, **k: Counting(*a, directory=folder, **k)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


server = Server(site)
url = f"http://127.0.0.1:{server.port}/"
chrome = browser.Chromium(*LANDSCAPE)
try:
    chrome.open_page()
    chrome.phone(*LANDSCAPE, SCALE)

    def js(expression):
        return chrome.evaluate(expression)

    def state():
        return json.loads(js("window.Module && Module.dump ? JSON.stringify(Module.dump()) : '{}'"))

    def wait_scene(name, timeout=STEP_TIMEOUT):
        chrome.wait_for(f"scene {name}", lambda: state().get("scene") == name, timeout)

    def no_errors(what):
        # Served as plain files, the page's one look for a world board (/healthz) finds none.
        errors = [e for e in chrome.errors() if not e.endswith("/healthz")]
        assert not errors, f"console errors {what}: {errors}"

    def build_caches():
        return js("caches.keys().then(k => k.filter(n => n.startsWith('tunnel-gunner-')))")

    def speed():
        return js("[Module._tunnelGunnerFramesRun(), Module._tunnelGunnerFramesDrawn(), Module.dump().time,"
                  " performance.now()]")

    step("first visit, nothing kept: the menu, the service worker and no console error")
    chrome.load(url + "?scene=menu")
    first_menu = chrome.wait_for_line("menu: create", LOAD_TIMEOUT)
    figures["time to the menu, first visit (s)"] = round(first_menu, 1)
    chrome.wait_for("the service worker in charge", lambda: js("!!navigator.serviceWorker.controller"), 60)
    build = js("BUILD")
    chrome.wait_for("this build's files kept", lambda: build_caches() == [f"tunnel-gunner-{build}"], 60)
    game_files = [path for path, code in server.sent if path.startswith("/game-")]
    assert sorted(game_files) == sorted(set(game_files)) and len(game_files) == 3, \
        f"the game's files were not downloaded once each: {game_files}"
    chrome.wait_for_line("web: storage", 30)  # persistence was asked for
    manifest = json.loads(js("fetch('manifest.webmanifest').then(r => r.text())"))
    assert manifest["display"] == "fullscreen" and manifest["orientation"] == "landscape"
    for icon in manifest["icons"]:
        size = js(f"new Promise(ok => {{ const i = new Image(); i.onload = () => ok(i.naturalWidth + 'x' + i.naturalHeight);"
                  f" i.onerror = () => ok('missing'); i.src = '{icon['src']}'; }})")
        assert size == icon["sizes"], f"{icon['src']} is {size}, the manifest says {icon['sizes']}"
    no_errors("on the first visit")

    step("return visit: the game's files come from the service worker")
    server.sent.clear()
    chrome.load(url + "?scene=menu")
    figures["time to the menu, return visit (s)"] = round(chrome.wait_for_line("menu: create", LOAD_TIMEOUT), 1)
    fetched = [path for path, code in server.sent if code == 200]
    assert not [p for p in server.sent if p[0].startswith("/game-")], f"game files asked for again: {server.sent}"
    figures["return visit: requests to the server"] = len(server.sent)
    figures["return visit: downloaded (KB, uncompressed)"] = round(sum(
        os.path.getsize(os.path.join(site, p.split("?")[0].lstrip("/") or "index.html")) for p in fetched) / 1000, 1)
    no_errors("on a return visit")

    step("the network cut: the game starts from the service worker")
    server.stop()
    chrome.load(url + "?scene=menu")
    chrome.wait_for_line("menu: create", LOAD_TIMEOUT)
    wait_scene("menu")

    step("a new build: its page and files on the next visit, and only its files kept")
    new_pictures = os.path.join(work, "pictures")
    shutil.copytree(pictures, new_pictures)
    with open(os.path.join(new_pictures, "build-note.txt"), "w") as f:
        f.write("another build\n")
    new_site = os.path.join(work, "site-new")
    new_build = make_site.make_site(game_build, new_pictures, new_site)
    assert new_build != build
    server.start(new_site)
    chrome.load(url + "?scene=menu")
    chrome.wait_for_line("menu: create", LOAD_TIMEOUT)
    assert js("BUILD") == new_build
    chrome.wait_for("only the new build's files kept",
                    lambda: build_caches() == [f"tunnel-gunner-{new_build}"], 60)
    server.stop()
    chrome.load(url + "?scene=menu")
    chrome.wait_for_line("menu: create", LOAD_TIMEOUT)
    assert js("BUILD") == new_build, "without the network the old build came back"
    server.start(new_site)

    for scale in (SCALE, 1):
        step(f"level1 at {LANDSCAPE[0]} x {LANDSCAPE[1]}, {scale} pixels a CSS pixel: speed over {MEASURED_SECONDS} s")
        chrome.phone(*LANDSCAPE, scale)
        chrome.load(url + "?scene=level1")
        chrome.wait_for_line("tick 1", LOAD_TIMEOUT)
        backing = js("[canvas.width, canvas.height]")
        print(f"   canvas {backing[0]} x {backing[1]} pixels")
        assert backing[1] <= 2 * 320 * 1.01 or scale == 1, f"the canvas holds more pixels than the art: {backing}"
        before = speed()
        time.sleep(MEASURED_SECONDS)
        after = speed()
        seconds = (after[3] - before[3]) / 1000
        steps, drawn = (after[0] - before[0]) / seconds, (after[1] - before[1]) / seconds
        clock = (after[2] - before[2]) / 1000 / seconds
        figures[f"level1 phone landscape x{scale}: steps a second"] = round(steps, 1)
        figures[f"level1 phone landscape x{scale}: frames shown a second"] = round(drawn, 1)
        figures[f"level1 phone landscape x{scale}: game seconds a real second"] = round(clock, 3)
        print(f"   {steps:.1f} steps, {drawn:.1f} frames shown a second; the game clock ran {clock:.3f} x real time")
        assert abs(clock - 1) <= 0.02, f"the game clock ran at {clock:.3f} x real time"
        assert drawn > 5, "frames are hardly shown"
        no_errors("in level1")

    step("a hidden page: no sound, the clock stands still, and both come back")
    chrome.touch("touchStart", [(1, 100, 200)])  # the sound starts on a gesture
    chrome.touch("touchEnd", [])
    chrome.wait_for("sound running", lambda: js("Module.SDL2.audioContext.state") == "running", 30)
    js("""(() => {
        const node = Module.SDL2.audio.scriptProcessorNode, mix = node.onaudioprocess;
        window.buffers = {all: 0, sounding: 0};
        node.onaudioprocess = function (e) {
          mix.call(this, e);
          const data = e.outputBuffer.getChannelData(0);
          buffers.all++;
          if (data.some(v => v !== 0)) buffers.sounding++;
        };
      })()""")
    chrome.wait_for("sounding buffers", lambda: js("buffers.sounding") > 5, 30)
    chrome.set_hidden(True)
    chrome.wait_for("the page hidden", lambda: js("document.visibilityState") == "hidden", 10)
    hidden_at, heard = state()["time"], js("buffers.sounding")
    time.sleep(3)
    assert js("buffers.sounding") == heard, "sound played while the page was hidden"
    assert state()["time"] == hidden_at, "the game clock ran while the page was hidden"
    chrome.set_hidden(False)
    chrome.wait_for("the clock going again", lambda: state()["time"] > hidden_at + 1000, 30)
    chrome.wait_for("sound again", lambda: js("buffers.sounding") > heard + 5, 30)
    assert state()["time"] < hidden_at + 3000, "the clock caught up the hidden time"

    step("the browser's Back in a level: the quit prompt, and the page stays")
    history = chrome.send("Page.getNavigationHistory")
    here = history["entries"][history["currentIndex"]]
    chrome.send("Page.navigateToHistoryEntry", entryId=history["entries"][history["currentIndex"] - 1]["id"])
    chrome.wait_for("the quit prompt", lambda: state()["state"].get("quitPromptShown"), 10)
    assert js("location.href") == here["url"] and state()["scene"] == "level1"
    no_errors("after Back")

    step("Escape on the menu: the game runs on")
    chrome.load(url + "?scene=menu")
    chrome.wait_for("a second of the menu", lambda: state().get("scene") == "menu" and state()["time"] >= 1000,
                    LOAD_TIMEOUT)
    chrome.key("Escape", "Escape", 27)
    at = state()["time"]
    chrome.wait_for("the menu going on", lambda: state()["time"] > at + 1000, 10)
    assert state()["scene"] == "menu" and "has ended" not in js("statusLine.textContent")

    step("the browser's Back on the menu: the menu leaves it to the system, so the page before comes back")
    chrome.touch("touchStart", [(1, 100, 200)])  # Back reaches the game once the player has touched the page
    chrome.touch("touchEnd", [])
    history = chrome.send("Page.getNavigationHistory")
    guard = history["currentIndex"]
    assert history["entries"][guard]["url"] == history["entries"][guard - 1]["url"], "Back is not guarded"
    chrome.send("Page.navigateToHistoryEntry", entryId=history["entries"][guard - 1]["id"])
    chrome.wait_for("the page before", lambda: chrome.send("Page.getNavigationHistory")["currentIndex"] == guard - 2, 20)

    step("portrait: the sign to turn the phone over the band above the stage; gone in landscape")
    chrome.phone(*PORTRAIT, SCALE)
    chrome.wait_for("the sign shown", lambda: js("getComputedStyle(document.getElementById('turn')).display") == "block", 10)
    sign = js("(() => { const r = document.getElementById('turn').getBoundingClientRect(); return [r.top, r.bottom, r.width]; })()")
    stage_top = (PORTRAIT[1] - PORTRAIT[0] * 320 / 480) / 2
    assert sign[2] > 100 and sign[1] <= stage_top, f"the sign {sign} is not above the stage (from {stage_top})"
    chrome.screenshot(os.path.join(work, "portrait.png"))
    chrome.phone(*LANDSCAPE, SCALE)
    chrome.wait_for("the sign gone", lambda: js("getComputedStyle(document.getElementById('turn')).display") == "none", 10)

    step("a notch and a home indicator: the game's canvas, and so its controls, keep clear of them")
    for shape, insets in [(LANDSCAPE, {"left": 47, "right": 47, "top": 0, "bottom": 21}),
                          (PORTRAIT, {"left": 0, "right": 0, "top": 47, "bottom": 34})]:
        chrome.phone(*shape, SCALE)
        chrome.send("Emulation.setSafeAreaInsetsOverride", insets=insets)
        safe = [insets["left"], insets["top"], shape[0] - insets["left"] - insets["right"],
                shape[1] - insets["top"] - insets["bottom"]]
        chrome.wait_for(f"the canvas in the safe area {safe}", lambda: js(
            "(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()") == safe, 10)
        # The canvas's pixels follow its new box before the next frame.
        chrome.wait_for("the stage fitted", lambda: state()["stage"]["pixelWidth"] == js("canvas.width"), 10)
    chrome.send("Emulation.setSafeAreaInsetsOverride", insets={"left": 0, "right": 0, "top": 0, "bottom": 0})
    chrome.phone(*LANDSCAPE, SCALE)

    step("a browser without the full-screen API (an iPhone): no button, no error")
    chrome.before_each_load("delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen;")
    chrome.load(url + "?scene=menu")
    chrome.wait_for_line("menu: create", LOAD_TIMEOUT)
    assert js("getComputedStyle(document.getElementById('fullscreen')).display") == "none"
    no_errors("without the full-screen API")

    step("a wrong ?scene= says so on the page")
    chrome.load(url + "?scene=nowhere")
    chrome.wait_for("the message", lambda: "no scene named" in js("statusLine.textContent"), LOAD_TIMEOUT)

    step("a program file that does not load (on another origin, so no service worker helps) says so")
    broken = os.path.join(work, "site-broken")
    shutil.copytree(site, broken)
    os.remove(next(os.path.join(broken, f) for f in os.listdir(broken) if f.endswith(".wasm")))
    elsewhere = Server(broken)
    try:
        chrome.load(f"http://127.0.0.1:{elsewhere.port}/")
        chrome.wait_for("the message", lambda: "Reload the page" in js("statusLine.textContent"), LOAD_TIMEOUT)
    finally:
        elsewhere.stop()
finally:
    chrome.close()
    server.stop()

with open(os.path.join(work, "figures.json"), "w") as f:
    json.dump(figures, f, indent=1)
print("figures:", json.dumps(figures))
