# SPDX-License-Identifier: GPL-3.0-or-later
"""What the loopback stand-in servers share: options, the request log, the ready line, SIGTERM."""

import argparse
import json
import os
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def argument_parser(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", help="written with the bound port once listening")
    parser.add_argument("--log", help="one JSON line per request is appended here")
    parser.add_argument("--delay-ms", type=int, default=0, help="wait before every reply")
    return parser


class RequestLog:
    """Appends one JSON object per line; safe across the server's threads."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, record):
        if not self.path:
            return
        line = json.dumps(record, ensure_ascii=False, sort_keys=True)
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(line + "\n")


class Handler(BaseHTTPRequestHandler):
    """Base handler: quiet, delayed replies, a body reader with a size limit."""

    protocol_version = "HTTP/1.1"
    max_body = 64 * 1024

    def log_message(self, fmt, *args):  # requests go to the JSON log instead
        pass

    def read_body(self):
        """The request body as bytes, or None when its length is missing, bad or too big."""
        length = self.headers.get("Content-Length")
        if length is None:
            return b""
        try:
            size = int(length)
        except ValueError:
            return None
        if size < 0 or size > self.max_body:
            return None
        return self.rfile.read(size)

    def reply(self, status, body, content_type):
        delay = self.server.options.delay_ms
        if delay > 0:
            time.sleep(delay / 1000.0)
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)


def write_port_file(path, port):
    """Writes the bound port atomically, so a reader never sees half a number."""
    if not path:
        return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(f"{port}\n")
    os.replace(tmp, path)


def serve(options, handler, name, state=None):
    """Binds, writes the port file and the ready line, and serves until SIGTERM or SIGINT.

    Handlers reach the options, the request log and `state` through self.server.
    """
    server = ThreadingHTTPServer((options.host, options.port), handler)
    server.daemon_threads = True
    server.options = options
    server.log = RequestLog(options.log)
    server.state = state

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    port = server.server_address[1]
    write_port_file(options.port_file, port)
    print(f"{name} listening on {options.host}:{port}", flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
    sys.exit(0)
