#!/usr/bin/env python3
"""make_site.py GAME PICTURES SITE: makes SITE, the folder a web server serves, from the game's
build folder GAME (game.js, game.wasm, game.data), the page's pictures in PICTURES (icons,
the "turn your phone" picture) and the page, manifest and service worker beside this script.

The build's id is a digest of everything that goes into the folder. The game's three files
carry it in their names, the page is written with those names, and the service worker with
the id and its list of files: a new build has a new worker, which the browser installs on the
next visit, and a page never loads one build's program with another's data."""
import hashlib
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GAME_FILES = ["game.js", "game.wasm", "game.data"]
PAGE_FILES = ["index.html", "service-worker.js", "manifest.webmanifest"]


def build_id(game, pictures):
    digest = hashlib.sha256()
    paths = [os.path.join(game, f) for f in GAME_FILES] + [os.path.join(HERE, f) for f in PAGE_FILES]
    paths += [os.path.join(pictures, f) for f in sorted(os.listdir(pictures))]
    for path in paths:
        digest.update(os.path.basename(path).encode() + b"\0")
        with open(path, "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:12]


def write_from(template, out, replacements):
    with open(os.path.join(HERE, template)) as f:
        text = f.read()
    for key, value in replacements.items():
        text = text.replace(key, value)
    with open(out, "w") as f:
        f.write(text)


def make_site(game, pictures, site):
    build = build_id(game, pictures)
    names = {f: f"game-{build}{os.path.splitext(f)[1]}" for f in GAME_FILES}
    os.makedirs(site, exist_ok=True)
    # Whatever an earlier build left goes, so the folder holds one build.
    for old in os.listdir(site):
        path = os.path.join(site, old)
        if os.path.isfile(path):
            os.remove(path)
    for plain, named in names.items():
        shutil.copyfile(os.path.join(game, plain), os.path.join(site, named))
    for picture in sorted(os.listdir(pictures)):
        shutil.copyfile(os.path.join(pictures, picture), os.path.join(site, picture))
    shutil.copyfile(os.path.join(HERE, "manifest.webmanifest"), os.path.join(site, "manifest.webmanifest"))
    write_from("index.html", os.path.join(site, "index.html"),
               {"@BUILD@": build, "@GAME_JS@": names["game.js"], "@GAME_FILES@": json.dumps(names)})
    kept = ["./"] + sorted(names.values()) + sorted(os.listdir(pictures)) + ["manifest.webmanifest"]
    write_from("service-worker.js", os.path.join(site, "service-worker.js"),
               {"@BUILD@": build, "@FILES@": json.dumps(kept)})
    return build


if __name__ == "__main__":
    print(make_site(*sys.argv[1:4]))
