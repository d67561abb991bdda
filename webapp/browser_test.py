#!/usr/bin/env python3
"""The web build in headless Chromium, played with real input events: first start, the save
kept across reloads, the menu into level1, touch with two fingers, Escape as back, the stage
frame at other window shapes, refused storage, and the frame rate (webapp/phone_test.py plays it
as a phone does). Screens are compared with
the desktop build's headless screenshots of the same scene.

usage: browser_test.py SITE_FOLDER NATIVE_BINARY WORK_FOLDER"""
import json
import os
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import png  # noqa: E402
import serve  # noqa: E402

LOAD_TIMEOUT = 240  # s; the machine may be busy with other builds
STEP_TIMEOUT = 120
WIDTH, HEIGHT = 960, 640
# Mean colour difference (0-255, over small squares) that two renderings of the same still region
# may show: WebGL and the desktop's renderer filter scaled images a little differently. Measured
# here: at most 6 at any window shape, and 16 for the aim knob drawn 4 pixels off.
SAME_REGION = 10.0

site, native, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
figures = {}


def step(text):
    print(f"-- {text}", flush=True)


def native_screen(scene, at, size, name):
    """The desktop build's headless screenshot and dump of `scene` at `at` ms."""
    shot, dump = os.path.join(work, name + "-native.png"), os.path.join(work, name + "-native.json")
    data = os.path.join(work, name + "-native-data")
    subprocess.run([native, "--headless", "--start-scene", scene, "--run-for", str(at + 100), "--size",
                    f"{size[0]}x{size[1]}", "--data-dir", data, "--screenshot", f"{at}:{shot}", "--dump",
                    f"{at}:{dump}"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=STEP_TIMEOUT)
    with open(dump) as f:
        return png.read(shot), json.load(f)


def stage(size):
    """Content units to page pixels for a window of `size` (letterboxed 480 x 320)."""
    scale = min(size[0] / 480, size[1] / 320)
    ox, oy = (size[0] - 480 * scale) / 2, (size[1] - 320 * scale) / 2
    return lambda x, y: (ox + x * scale, oy + y * scale), scale


def box_around(size, x, y, w, h):
    to_page, scale = stage(size)
    px, py = to_page(x - w / 2, y - h / 2)
    return (max(0, int(px)), max(0, int(py)), int(w * scale), int(h * scale))


def compare(name, ours, theirs, size, regions):
    for label, (x, y, w, h) in regions.items():
        diff = png.difference(ours, theirs, box_around(size, x, y, w, h))
        print(f"   {name} {label}: mean difference {diff:.1f}")
        assert diff < SAME_REGION, f"{name}: {label} differs from the desktop build ({diff:.1f})"


httpd = serve.serve(site, 0)
threading.Thread(target=httpd.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{httpd.server_address[1]}/"
chrome = browser.Chromium(WIDTH, HEIGHT)
try:
    chrome.open_page()
    chrome.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def dump():
        return chrome.evaluate("window.Module && Module.dump ? JSON.stringify(Module.dump()) : '{}'")

    def scene():
        return json.loads(dump()).get("scene")

    def wait_scene(name, timeout=STEP_TIMEOUT):
        chrome.wait_for(f"scene {name}", lambda: scene() == name, timeout)

    def state():
        return json.loads(dump())

    def frames_run():
        return chrome.evaluate("window.Module && Module.calledRun ? Module._tunnelGunnerFramesRun() : 0")

    def save_writes():
        return chrome.evaluate("window.Module ? Module.saveWrites : 0")

    def audio_state():
        return chrome.evaluate("window.Module && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")

    step("first start: a new save, so the guided tour")
    chrome.load(url)
    started = chrome.wait_for_line("web: game started", LOAD_TIMEOUT)
    chrome.wait_for_line("CREATE TABLE IF NOT EXISTS savedata", 10)
    wait_scene("Tour")
    chrome.wait_for("the seed row written to IndexedDB", lambda: save_writes() > 0, 30)
    print(f"   game started {started:.1f} s after the page was opened")
    assert chrome.evaluate("document.getElementById('bar').style.width") == "100%", "the loading bar did not fill"
    assert chrome.evaluate("getComputedStyle(document.getElementById('loading')).display") == "none"
    assert audio_state() != "running", "sound started before any gesture"

    step("a battle level is shown, which clears the first-run flag")
    chrome.load(url + "?scene=level1")
    chrome.wait_for_line("tick 1", LOAD_TIMEOUT)
    chrome.wait_for("the flag written to IndexedDB", lambda: save_writes() > 0, 30)

    step("reload: the save is kept, so the menu")
    chrome.load(url)
    menu_at = chrome.wait_for_line("menu: create", LOAD_TIMEOUT)
    figures["time to the menu (s)"] = round(menu_at, 1)
    print(f"   menu {menu_at:.1f} s after the page was opened")
    chrome.wait_for("the menu 4 s in", lambda: scene() == "menu" and state()["time"] >= 4000 + 2000, STEP_TIMEOUT)
    chrome.screenshot(os.path.join(work, "menu.png"))
    theirs, _ = native_screen("menu", 4000, (WIDTH, HEIGHT), "menu")
    compare("menu", png.read(os.path.join(work, "menu.png")), theirs, (WIDTH, HEIGHT),
            {"logo": (240, 80, 180, 70), "Easy": (240, 200, 140, 40), "Hard": (240, 270, 140, 40),
             "leaderboard button": (30, 295, 36, 36), "credits button": (450, 25, 36, 36)})

    step("a click on Easy leads into level1 and lets the sound start")
    to_page, _ = stage((WIDTH, HEIGHT))
    chrome.click(*to_page(240, 200))
    chrome.wait_for_line("LoadingPageOne: loading", STEP_TIMEOUT)
    wait_scene("level1")
    chrome.wait_for("sound running after the click", lambda: audio_state() == "running", 30)
    chrome.wait_for("three seconds of level1", lambda: state()["state"].get("clockSeconds", 0) >= 3, STEP_TIMEOUT)
    chrome.screenshot(os.path.join(work, "level1.png"))
    theirs, _ = native_screen("level1", 3500, (WIDTH, HEIGHT), "level1")
    compare("level1", png.read(os.path.join(work, "level1.png")), theirs, (WIDTH, HEIGHT),
            {"fire button": (50, 295, 60, 40), "aim knob": (430, 300, 50, 40), "tunnel arch": (240, 230, 60, 20),
             "energy frame": (315, 19, 60, 16)})

    step("two fingers at once: one holds fire while the other sweeps the aim")
    knob, fire = to_page(430, 300), to_page(50, 295)
    chrome.touch("touchStart", [(2, *knob)])
    aim = to_page(380, 300)
    chrome.touch("touchMove", [(2, *aim)])
    chrome.touch("touchStart", [(2, *aim), (1, *fire)])
    chrome.wait_for("fire held", lambda: state()["state"]["firing"], 10)
    for x in range(370, 310, -10):  # the knob sweeps while the other finger stays on fire
        chrome.touch("touchMove", [(2, *to_page(x, 300)), (1, *fire)])
    chrome.wait_for("the knob moved with fire held", lambda: state()["objects"]["aimKnob"]["x"] < 330, 10)
    chrome.wait_for("the gunman turned with the aim", lambda: state()["state"]["aimPose"] != 8, 10)
    chrome.touch("touchEnd", [])

    step("frames per second over 10 s of level1")
    frames0, t0 = frames_run(), time.monotonic()
    time.sleep(10)
    frames1, t1 = frames_run(), time.monotonic()
    fps = (frames1 - frames0) / (t1 - t0)
    figures["frames per second in level1"] = round(fps, 1)
    print(f"   {fps:.1f} frames per second")
    assert fps > 1, "the game stopped running frames"

    step("Escape is the back key: the quit prompt")
    chrome.key("Escape", "Escape", 27)
    chrome.wait_for("the quit prompt", lambda: state()["state"]["quitPromptShown"], 10)

    step("the full-screen button")
    chrome.mouse("mouseMoved", 100, 100)
    chrome.wait_for("the button shown", lambda: chrome.evaluate(
        "!document.getElementById('fullscreen').classList.contains('idle')"), 10)
    button = chrome.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();"
                             " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    chrome.click(*button)
    chrome.wait_for("full screen", lambda: chrome.evaluate("document.fullscreenElement !== null"), 10)
    chrome.evaluate("document.exitFullscreen()")

    for shape in [(1200, 600), (600, 900)]:
        step(f"the window at {shape[0]} x {shape[1]}: the same stage frame as the desktop")
        chrome.send("Emulation.setDeviceMetricsOverride", width=shape[0], height=shape[1], deviceScaleFactor=1,
                    mobile=False)
        name = f"level1-{shape[0]}x{shape[1]}"
        chrome.load(url + "?scene=level1")
        chrome.wait_for("three seconds of level1", lambda: scene() == "level1" and
                        state()["state"].get("clockSeconds", 0) >= 3, LOAD_TIMEOUT)
        chrome.screenshot(os.path.join(work, name + ".png"))
        ours = png.read(os.path.join(work, name + ".png"))
        assert (ours.width, ours.height) == shape, f"screenshot is {ours.width} x {ours.height}"
        theirs, native_dump = native_screen("level1", 3500, shape, name)
        objects = native_dump["objects"]
        compare(name, ours, theirs, shape,
                {"fire button": (objects["fireButton"]["x"], objects["fireButton"]["y"], 60, 40),
                 "aim knob": (objects["aimKnob"]["x"], objects["aimKnob"]["y"], 50, 40),
                 "tunnel arch": (240, 230, 60, 20)})

    step("storage refused (as in a private window): play on from memory")
    chrome.send("Emulation.clearDeviceMetricsOverride")
    chrome.before_each_load("Object.defineProperty(window, 'indexedDB', {get() { throw new Error('refused'); }});")
    chrome.load(url)
    chrome.wait_for_line("playing on without saving", LOAD_TIMEOUT)
    wait_scene("Tour")
    assert save_writes() == 0
finally:
    chrome.close()
    httpd.shutdown()

with open(os.path.join(work, "figures.json"), "w") as f:
    json.dump(figures, f, indent=1)
print("figures:", json.dumps(figures))
