#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The kamailio path of env.py as a scrambling client sees it: relay -> kamailio -> the plain
SIP server. REGISTER is challenged and bound by kamailio (an unknown user is refused); calls
reach the SIP server with both record-routes, in-dialog requests take the route both ways (the
server's BYE with its release reason comes back through the relay and its 200 is taken), a
client's BYE and a CANCEL reach the server, RTP is echoed, and an un-REGISTER is answered.
"""

import hashlib
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(ROOT, "tools", "sipscramble"))
from scramble import rc4  # noqa: E402

ENV_PY = os.path.join(ROOT, "tools", "standins", "env.py")
WAIT = 8.0


def fail(message):
    print("kamailio_path_check: " + message, file=sys.stderr)
    sys.exit(1)  # the world is taken down by main's finally; its folder stays


def header(text, name):
    found = re.search(r"^" + name + r":[ \t]*([^\r\n]*)", text, re.M | re.I)
    return found.group(1) if found else None


def first_line(text):
    return text.split("\r\n", 1)[0]


class Client:
    """A UDP SIP client behind the scrambling: every datagram RC4-transformed both ways."""

    def __init__(self, env, key):
        self.key = key
        host, port = env["sip"]["primary"].rsplit(":", 1)
        self.server = (host, int(port))
        self.number = env["demo"]["number"]
        self.password = hashlib.md5(env["demo"]["password"].encode()).hexdigest().upper()
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.seen = []

    def send(self, text):
        self.sock.sendto(rc4(self.key, text.encode()), self.server)

    def expect(self, wanted, what):
        """The first message for which wanted(text) holds; others are kept in self.seen."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            self.sock.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                data, _ = self.sock.recvfrom(65535)
            except socket.timeout:
                break
            text = rc4(self.key, data).decode("utf-8", "replace")
            self.seen.append(text)
            if wanted(text):
                return text
        fail(f"no {what}; got: {[first_line(t) for t in self.seen[-6:]]}")

    def via(self, tag):
        return (f"Via: SIP/2.0/UDP 127.0.0.1:{self.port};rport;"
                f"branch=z9hG4bK{tag}{random.randrange(10**9)}\r\n")

    def request(self, method, uri, call_id, cseq, to, extra="", body="", from_tag="c1"):
        host = "%s:%d" % self.server
        self.last_via = self.via(method.lower())
        self.send(f"{method} {uri} SIP/2.0\r\n{self.last_via}Max-Forwards: 70\r\n"
                  f"From: <sip:{self.number}@{host}>;tag={from_tag}\r\nTo: {to}\r\n"
                  f"Call-ID: {call_id}\r\nCSeq: {cseq} {method}\r\n"
                  f"Contact: <sip:{self.number}@127.0.0.1:{self.port}>\r\n{extra}"
                  f"Content-Length: {len(body)}\r\n\r\n{body}")

    def authorization(self, challenge, method, uri, user=None):
        user = user or self.number
        offer = header(challenge, "WWW-Authenticate")
        realm = re.search(r'realm="([^"]*)"', offer).group(1)
        nonce = re.search(r'nonce="([^"]*)"', offer).group(1)
        ha1 = hashlib.md5(f"{user}:{realm}:{self.password}".encode()).hexdigest()
        ha2 = hashlib.md5(f"{method}:{uri}".encode()).hexdigest()
        response = hashlib.md5(f"{ha1}:{nonce}:{ha2}".encode()).hexdigest()
        return (f'Authorization: Digest username="{user}", realm="{realm}", nonce="{nonce}", '
                f'uri="{uri}", response="{response}", algorithm=MD5\r\n')

    def register(self, expires, user=None):
        """The final status of a REGISTER answered after one challenge."""
        user = user or self.number
        host = "%s:%d" % self.server
        uri, to = f"sip:{host}", f"<sip:{user}@{host}>"
        call_id = f"reg{random.randrange(10**9)}"
        extra = f"Expires: {expires}\r\n"
        self.request("REGISTER", uri, call_id, 1, to, extra)
        challenge = self.expect(lambda t: " 401 " in first_line(t), "401 challenge")
        self.request("REGISTER", uri, call_id, 2, to,
                     extra + self.authorization(challenge, "REGISTER", uri, user))
        final = self.expect(lambda t: header(t, "CSeq") == "2 REGISTER" and
                            int(first_line(t).split()[1]) >= 200, "REGISTER answer")
        return int(first_line(final).split()[1])

    def reply(self, request, status, reason):
        vias = "".join(line + "\r\n" for line in re.findall(r"^Via:[^\r\n]*", request, re.M | re.I))
        self.send(f"SIP/2.0 {status} {reason}\r\n{vias}From: {header(request, 'From')}\r\n"
                  f"To: {header(request, 'To')}\r\nCall-ID: {header(request, 'Call-ID')}\r\n"
                  f"CSeq: {header(request, 'CSeq')}\r\nContent-Length: 0\r\n\r\n")


class Call:
    """One outgoing call: INVITE with a G.729 offer, the route set of its 200."""

    def __init__(self, client, callee):
        self.client = client
        host = "%s:%d" % client.server
        self.id = f"call{random.randrange(10**9)}"
        self.uri = f"sip:0{callee}@{host}"
        self.to = f"<{self.uri}>"
        self.rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.rtp.bind(("127.0.0.1", 0))
        sdp = (f"v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
               f"m=audio {self.rtp.getsockname()[1]} RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\n")
        client.request("INVITE", self.uri, self.id, 1, self.to,
                       "Content-Type: application/sdp\r\n", sdp)
        self.invite_via = client.last_via  # a CANCEL repeats it

    def answered(self):
        ok = self.client.expect(lambda t: header(t, "Call-ID") == self.id and
                                first_line(t).startswith("SIP/2.0 200"), "200 to the INVITE")
        routes = re.findall(r"^Record-Route:[ \t]*([^\r\n]*)", ok, re.M | re.I)
        if len(routes) != 2:
            fail(f"the 200 carries {len(routes)} record-routes, not kamailio's two: {routes}")
        self.route = "".join(f"Route: {r}\r\n" for r in reversed(routes))
        self.to = header(ok, "To")
        self.target = re.search(r"<([^>]*)>", header(ok, "Contact")).group(1)
        self.client.request("ACK", self.target, self.id, 1, self.to, self.route)
        media = re.search(r"m=audio (\d+)", ok)
        self.media = ("127.0.0.1", int(media.group(1)))

    def echoed(self):
        for n in range(5):
            packet = bytes([0x80, 18]) + n.to_bytes(2, "big") + (n * 160).to_bytes(4, "big")
            self.rtp.sendto(packet + b"\x00\x00\x00\x07" + bytes(20), self.media)
        self.rtp.settimeout(WAIT)
        try:
            return len(self.rtp.recv(2048)) > 12
        except socket.timeout:
            return False


def main():
    folder = tempfile.mkdtemp(prefix="dkvoip-kamailio-path-")
    world = os.path.join(folder, "env")
    up = subprocess.run([ENV_PY, "up", "--dir", world, "--addr-base", "any", "--kamailio",
                         "--owner-pid", str(os.getpid())], capture_output=True, text=True)
    if up.returncode != 0:
        fail("env.py up --kamailio failed:\n" + up.stderr)
    try:
        check(world)
    finally:
        subprocess.run([ENV_PY, "down", "--dir", world], capture_output=True)
    shutil.rmtree(folder)  # kept when the check failed, for its logs
    print("kamailio_path_check: register, calls both ways, CANCEL and un-REGISTER through the "
          "relay and kamailio")
    return 0


def control(env, command):
    with socket.create_connection(("127.0.0.1", env["sip"]["control_port"]), timeout=5) as s:
        s.sendall((json.dumps(command) + "\n").encode())
        return json.loads(s.makefile().readline())


def check(world):
    with open(os.path.join(world, "env.json"), encoding="utf-8") as f:
        env = json.load(f)
    with open(os.path.join(world, "sip", "scramble.key"), "rb") as f:
        key = f.read()
    client = Client(env, key)
    if client.register(3600, user="95013999999") != 403:
        fail("kamailio did not refuse an unknown user")
    if client.register(3600) != 200:
        fail("the demo account's REGISTER was not bound")

    # The server hangs up after half a second with its release reason.
    control(env, {"cmd": "set", "number": "13900000091",
                  "behaviour": {"media": "echo", "ring": 0, "final": 200, "bye_after": 0.5,
                                "bye_reason": 533}})
    call = Call(client, "13900000091")
    call.answered()
    if not call.echoed():
        fail("RTP was not echoed")
    bye = client.expect(lambda t: t.startswith("BYE ") and header(t, "Call-ID") == call.id,
                        "the server's BYE")
    if header(bye, "QRelease-Reason") != "533":
        fail("the server's BYE lost its release reason: " + repr(header(bye, "QRelease-Reason")))
    client.reply(bye, 200, "OK")

    # The client hangs up.
    control(env, {"cmd": "set", "number": "13900000092",
                  "behaviour": {"media": "echo", "ring": 0, "final": 200}})
    mine = Call(client, "13900000092")
    mine.answered()
    client.request("BYE", mine.target, mine.id, 2, mine.to, mine.route)
    client.expect(lambda t: header(t, "CSeq") == "2 BYE" and
                  first_line(t).startswith("SIP/2.0 200"), "200 to the client's BYE")

    # A ringing call cancelled: 487 with the callee's release reason.
    control(env, {"cmd": "set", "number": "13900000093",
                  "behaviour": {"ring": 1.0, "final": None, "reason": 769}})
    ringing = Call(client, "13900000093")
    client.expect(lambda t: header(t, "Call-ID") == ringing.id and " 180 " in first_line(t), "180")
    host = "%s:%d" % client.server
    client.send(f"CANCEL {ringing.uri} SIP/2.0\r\n{ringing.invite_via}Max-Forwards: 70\r\n"
                f"From: <sip:{client.number}@{host}>;tag=c1\r\nTo: <{ringing.uri}>\r\n"
                f"Call-ID: {ringing.id}\r\nCSeq: 1 CANCEL\r\nContent-Length: 0\r\n\r\n")
    terminated = client.expect(lambda t: header(t, "Call-ID") == ringing.id and
                               " 487 " in first_line(t), "487 after the CANCEL")
    if header(terminated, "QRelease-Reason") != "769":
        fail("the 487 lost its release reason")

    status = control(env, {"cmd": "status"})
    ended = {c["to"][-11:]: c.get("ended_by") for c in status["calls"]}
    if ended.get("13900000091") != "server" or ended.get("13900000092") != "client" or \
            ended.get("13900000093") != "cancel":
        fail(f"the SIP server saw other endings: {ended}")
    if client.register(0) != 200:
        fail("the un-REGISTER was not answered 200")


if __name__ == "__main__":
    sys.exit(main())
