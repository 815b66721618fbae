#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stand-in for the maker's web host, on loopback: serves the files under --root.

The configuration document (app/ios/zl/iphone_config.xml), the product family's page
(static/ZL/zl_index.html) and any page added under the root. Paths that leave the root or name
no file are answered 404 with a reason.
"""

import mimetypes
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standin_http  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def resolve(root, raw_path):
    """The file a request path names inside root, or (None, reason)."""
    path = urllib.parse.urlsplit(raw_path).path
    try:
        decoded = urllib.parse.unquote(path, errors="strict")
    except UnicodeDecodeError:
        return None, "path is not UTF-8"
    if "\0" in decoded:
        return None, "path holds a NUL"
    candidate = os.path.realpath(os.path.join(root, decoded.lstrip("/")))
    if candidate != root and not candidate.startswith(root + os.sep):
        return None, "path outside the root"
    if not os.path.isfile(candidate):
        return None, "no such file"
    return candidate, None


class Handler(standin_http.Handler):
    def do_GET(self):
        options = self.server.options
        found, reason = resolve(options.root, self.path)
        record = {"method": self.command, "path": self.path}
        if found is None:
            record.update(status=404, reason=reason)
            self.server.log.write(record)
            self.reply(404, reason + "\n", "text/plain; charset=utf-8")
            return
        with open(found, "rb") as f:
            body = f.read()
        record.update(status=200, bytes=len(body))
        self.server.log.write(record)
        # Pages without an extension (the short link's "zl") are HTML.
        plain = "." not in os.path.basename(found)
        fallback = "text/html" if plain else "application/octet-stream"
        kind = mimetypes.guess_type(found)[0] or fallback
        if kind.startswith("text/") or kind.endswith("xml"):
            kind += "; charset=utf-8"
        self.reply(200, body, kind)

    do_HEAD = do_GET


def main():
    parser = standin_http.argument_parser(__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(HERE, "maker_web"))
    options = parser.parse_args()
    options.root = os.path.realpath(options.root)
    if not os.path.isdir(options.root):
        parser.error(f"--root {options.root} is not a folder")
    standin_http.serve(options, Handler, "maker web host")


if __name__ == "__main__":
    main()
