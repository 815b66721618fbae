#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Answers the dialer's newest WeChat or Weibo request as the sharing app would.

Reads the last line of the dialer's share outbox and prints the answer URL
<scheme>://response?request=<id>&kind=<kind>&code=<n>[&token=<t>]; with --send it also starts
the dialer with that URL, which hands it to the running one.
"""

import argparse
import json
import os
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))


def outbox_under(data_home):
    return os.path.join(data_home, "dkvoip", "dkvoip", "share-outbox.jsonl")


def default_outbox():
    return outbox_under(os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share"))


def newest_request(path):
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    if not lines:
        raise ValueError(f"{path} holds no request")
    record = json.loads(lines[-1])
    for field in ("request", "kind", "scheme"):
        if not isinstance(record.get(field), str) or not record[field]:
            raise ValueError(f"the newest request has no {field}")
    return record


def answer_url(record, code, token):
    query = {"request": record["request"], "kind": record["kind"], "code": str(code)}
    if token is not None:
        query["token"] = token
    return f"{record['scheme']}://response?{urllib.parse.urlencode(query)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state", help="scripts/run's state folder (its outbox and dialer)")
    parser.add_argument("--outbox", help="the share outbox (default: the user's, or --state's)")
    parser.add_argument("--code", type=int, default=0, help="0 success; anything else failed")
    parser.add_argument("--token", help="the access token of an authorize answer")
    parser.add_argument("--send", action="store_true", help="hand the URL to the running dialer")
    parser.add_argument("--dialer", default=os.path.join(HERE, "..", "..", "build", "App",
                                                         "dkvoip"))
    options = parser.parse_args()
    environment = dict(os.environ)
    if options.state:
        state = os.path.abspath(options.state)
        options.outbox = options.outbox or outbox_under(os.path.join(state, "data"))
        environment["XDG_RUNTIME_DIR"] = os.path.join(state, "runtime")
        environment["DKVOIP_DEPLOYMENT"] = os.path.join(state, "deployment.plist")
    options.outbox = options.outbox or default_outbox()
    try:
        url = answer_url(newest_request(options.outbox), options.code, options.token)
    except (OSError, ValueError) as error:
        print(f"share_reply.py: {error}", file=sys.stderr)
        return 1
    print(url)
    if options.send:
        return subprocess.run([options.dialer, url], env=environment, check=False).returncode
    return 0


if __name__ == "__main__":
    sys.exit(main())
