#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Logs in to the run's XMPP server as the dialer's own full JID, so the server ends the
dialer's session with a conflict; exits 0 once its own session has started.

    xmpp_kick.py --env D/env.json [--number N] [--timeout S]

The JID is <number>@<xmpp domain>/IOS-Pelmora with the upper-case MD5 hex of the demo account's
password; TLS is verified against the run's CA. Exits 1 when the session does not start in time.
"""

import argparse
import hashlib
import json
import logging
import pathlib
import sys

import slixmpp

RESOURCE = "IOS-Pelmora"


class Kicker(slixmpp.ClientXMPP):
    def __init__(self, jid, password, ca_file):
        super().__init__(jid, password)
        self.ca_certs = pathlib.Path(ca_file)  # verified against the run's CA only
        self.started = False
        self.failure = None
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("failed_auth", self.on_failed_auth)
        self.add_event_handler("disconnected", self.on_disconnected)
        self.add_event_handler("ssl_invalid_chain", self.on_untrusted)

    async def on_start(self, _event):
        self.started = True
        self.send_presence()
        self.disconnect()

    def on_failed_auth(self, _event):
        self.failure = "the server refused the login"
        self.disconnect()

    def on_untrusted(self, _error):
        self.failure = "the server's certificate is not signed by the run's CA"
        self.loop.stop()

    def on_disconnected(self, _event):
        self.loop.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--env", required=True, help="env.json of the run")
    parser.add_argument("--number", help="telephony number (default: the demo account's)")
    parser.add_argument("--timeout", type=float, default=15.0)
    args = parser.parse_args()
    try:
        with open(args.env, encoding="utf-8") as f:
            env = json.load(f)
        xmpp, demo = env["xmpp"], env["demo"]
        number = args.number or demo["number"]
        password = hashlib.md5(demo["password"].encode("utf-8")).hexdigest().upper()
    except (OSError, ValueError, KeyError, TypeError) as error:
        print(f"xmpp_kick.py: cannot read {args.env}: {error!r}", file=sys.stderr)
        return 2
    logging.basicConfig(level=logging.ERROR, format="xmpp_kick.py: %(message)s")
    client = Kicker(f"{number}@{xmpp['domain']}/{RESOURCE}", password, xmpp["ca_file"])
    # force_starttls: no login on an unencrypted stream (PLAIN only after TLS).
    client.connect(address=(xmpp["host"], int(xmpp["port"])), force_starttls=True,
                   disable_starttls=False)
    client.loop.call_later(args.timeout, client.loop.stop)
    client.loop.run_forever()
    if client.started:
        print(f"xmpp_kick.py: session started as {number}@{xmpp['domain']}/{RESOURCE}",
              flush=True)
        return 0
    why = client.failure or f"no session within {args.timeout:.0f} s"
    print(f"xmpp_kick.py: {why}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
