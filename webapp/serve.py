#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1: `serve.py FOLDER PORT` (port 0 picks a free one
and prints it). WebAssembly and the manifest go out with their own MIME types. The game's files
carry their build in their names (game-ID.wasm), so the browser may keep them for good; every
other file is asked for again on each visit, so a rebuilt game is what the next visit gets."""
import functools
import http.server
import re
import sys

BUILD_FILE = re.compile(r"^/game-[0-9a-f]+\.(js|wasm|data)$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        kept = BUILD_FILE.match(self.path.split("?")[0])
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if kept else "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder, port):
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    return server


if __name__ == "__main__":
    server = serve(sys.argv[1], int(sys.argv[2]))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
