#!/usr/bin/python3
"""Serves the playground (build/web) on 127.0.0.1 and prints its address: `make play`.

Usage: serve.py DIR [--port N] (8000 by default; 0 picks a free port)."""

import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # WebAssembly needs its own type; module scripts need a JavaScript type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".json": "application/json"}

    def end_headers(self):
        # The pages change with every build: never a stale copy.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def make_server(directory, port, handler=Handler, quiet=False):
    class Quiet(handler):
        def log_message(self, *args):
            pass
    cls = Quiet if quiet else handler
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(cls, directory=directory))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("directory")
    ap.add_argument("--port", type=int, default=8000)
    args = ap.parse_args()
    try:
        server = make_server(args.directory, args.port)
    except OSError as e:
        sys.exit(f"cannot serve on 127.0.0.1:{args.port}: {e.strerror} (choose another port: make play PORT=N)")
    print(f"The playground: http://127.0.0.1:{server.server_address[1]}/  (Ctrl-C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
