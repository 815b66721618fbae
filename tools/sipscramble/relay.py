#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Scrambling relay between the dialer's SIP stack and a plain SIP peer (SIPp, kamailio).

For each --map A_HOST:A_PORT=P_HOST:P_PORT it binds a client-facing socket A (where the client
believes a server is) and a peer-facing socket B on 127.0.0.1 (a free port) toward the plain
peer P. Client -> A: datagrams of more than 32 bytes are RC4-transformed and sent from B to P,
shorter ones are dropped; the client's address is remembered (or given with --client). P -> B:
every datagram is RC4-transformed and sent from A to the client. RC4 with a fixed key is the
obfuscation the servers require, not confidentiality. Standard library only.
"""

import argparse
import json
import os
import selectors
import signal
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scramble import MIN_SCRAMBLED, rc4, read_key as read_scramble_key  # noqa: E402

MAX_DATAGRAM = 65535


def fail(message):
    print("relay.py: " + message, file=sys.stderr)
    sys.exit(2)


def parse_host_port(text, what):
    host, sep, port = text.rpartition(":")
    if not sep or not host:
        fail("%s must be HOST:PORT, got %r" % (what, text))
    try:
        socket.inet_aton(host)
        value = int(port)
    except (OSError, ValueError):
        fail("%s must be an IPv4 HOST:PORT, got %r" % (what, text))
    if not 0 < value < 65536:
        fail("%s port must be 1..65535, got %r" % (what, text))
    return host, value


def read_key(path):
    try:
        return read_scramble_key(path)
    except ValueError as error:
        fail(str(error))


class Relay:
    def __init__(self, args):
        self.key = read_key(args.key_file)
        self.plain = args.plain
        self.client = parse_host_port(args.client, "--client") if args.client else None
        self.log = open(args.log, "a", buffering=1) if args.log else None
        self.selector = selectors.DefaultSelector()
        self.maps = []
        for text in args.map:
            client_side, sep, peer_side = text.partition("=")
            if not sep:
                fail("--map must be A_HOST:A_PORT=P_HOST:P_PORT, got %r" % text)
            a_address = parse_host_port(client_side, "--map client side")
            peer = parse_host_port(peer_side, "--map peer side")
            a_socket = self.bind(a_address)
            b_socket = self.bind(("127.0.0.1", 0))
            entry = {"name": text, "a": a_socket, "b": b_socket, "peer": peer,
                     "client": self.client}
            self.maps.append(entry)
            self.selector.register(a_socket, selectors.EVENT_READ, (entry, "a"))
            self.selector.register(b_socket, selectors.EVENT_READ, (entry, "b"))

    @staticmethod
    def bind(address):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            sock.bind(address)
        except OSError as error:
            fail("cannot bind %s:%d: %s" % (address[0], address[1], error))
        return sock

    def transform(self, data):
        scrambled = rc4(self.key, data)
        return data if self.plain else scrambled

    def record(self, entry, direction, wire, plain):
        if not self.log:
            return
        line = {"t": time.monotonic(), "map": entry["name"], "dir": direction,
                "wire": wire.hex(), "plain": plain.decode("utf-8", "replace")}
        self.log.write(json.dumps(line) + "\n")

    def ready_line(self):
        maps = [{"map": entry["name"], "a": "%s:%d" % entry["a"].getsockname(),
                 "b": entry["b"].getsockname()[1]} for entry in self.maps]
        print(json.dumps({"ready": True, "maps": maps}), flush=True)

    def handle(self, entry, side):
        sock = entry[side]
        data, source = sock.recvfrom(MAX_DATAGRAM)
        if side == "a":
            if entry["client"] is None or self.client is None:
                entry["client"] = source
            if len(data) < MIN_SCRAMBLED:
                self.record(entry, "client-dropped", data, data)
                return
            plain = self.transform(data)
            self.record(entry, "client>peer", data, plain)
            entry["b"].sendto(plain, entry["peer"])
        else:
            wire = self.transform(data)
            self.record(entry, "peer>client", wire, data)
            if entry["client"] is None:
                self.record(entry, "peer-dropped-no-client", wire, data)
                return
            entry["a"].sendto(wire, entry["client"])

    def run(self, max_seconds):
        deadline = time.monotonic() + max_seconds
        self.ready_line()
        while time.monotonic() < deadline:
            for key, _ in self.selector.select(timeout=0.2):
                entry, side = key.data
                try:
                    self.handle(entry, side)
                except OSError as error:
                    self.record(entry, "error " + str(error), b"", b"")

    def close(self):
        if self.log:
            self.log.flush()
            self.log.close()
        for entry in self.maps:
            entry["a"].close()
            entry["b"].close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--map", action="append", required=True,
                        help="A_HOST:A_PORT=P_HOST:P_PORT (repeatable)")
    parser.add_argument("--key-file", required=True, help="8 printable ASCII bytes")
    parser.add_argument("--client", help="HOST:PORT of the client, for peer-first tests")
    parser.add_argument("--log", help="JSON lines of every datagram")
    parser.add_argument("--plain", action="store_true",
                        help="no transform (the same RC4 work on a scratch copy)")
    parser.add_argument("--max-seconds", type=float, default=600.0)
    args = parser.parse_args()

    relay = Relay(args)

    def stop(_signum, _frame):
        relay.close()
        sys.stdout.flush()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        relay.run(args.max_seconds)
    finally:
        relay.close()


if __name__ == "__main__":
    main()
