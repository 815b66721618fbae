#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the SIP server stand-in (tools/standins/sip_server.py) over loopback UDP and its
control channel, scrambling like the dialer does: registration with digest, every call
behaviour, in-dialog requests, media, control commands and bad input."""

import hashlib
import json
import math
import os
import random
import re
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
SERVER = os.path.join(ROOT, "tools", "standins", "sip_server.py")
RELAY = os.path.join(ROOT, "tools", "sipscramble", "relay.py")
SCENARIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sipp")
KEY_FILE = os.path.join(ROOT, "tests", "data", "sip", "test-scramble.key")
sys.path.insert(0, os.path.join(ROOT, "tools", "sipscramble"))
from scramble import rc4  # noqa: E402

USER = "95013000001"
PASSWORD_MD5 = hashlib.md5(b"123456").hexdigest().upper()
OTHER_USER = "95013000002"
OTHER_MD5 = hashlib.md5(b"secret").hexdigest().upper()
REALM = "vudozad"
WAIT = 3.0

BEHAVIOURS = {
    "13900000001": {"media": "echo", "ring": 0.2},
    "13900000002": {"media": "tone", "codecs": [8]},
    "13900000006": {"media": "tone", "codecs": [0]},
    "13900000003": {"ring": 0.2, "final": 486, "reason": 530},
    "13900000004": {"bye_after": 0.3, "bye_reason": 533},
    "13900000005": {"ring": 30, "final": None, "reason": 769},
    "13900000007": {"media": "tone"},
}


def offer(port, payload_types):
    names = {0: "PCMU/8000", 8: "PCMA/8000", 18: "G729/8000"}
    lines = ["v=0", "o=- 1 1 IN IP4 127.0.0.1", "s=-", "c=IN IP4 127.0.0.1", "t=0 0",
             "m=audio %d RTP/AVP %s" % (port, " ".join(str(pt) for pt in payload_types))]
    lines += ["a=rtpmap:%d %s" % (pt, names[pt]) for pt in payload_types]
    return "\r\n".join(lines) + "\r\n"


class Msg:
    """A SIP message as the dialer's side reads it."""

    def __init__(self, wire, plain):
        self.wire = wire
        head, _, self.body = plain.partition(b"\r\n\r\n")
        lines = head.decode("utf-8").split("\r\n")
        self.start = lines[0]
        self.headers = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:]]
        match = re.match(r"SIP/2\.0 (\d{3}) ", self.start)
        self.code = int(match.group(1)) if match else None
        self.method = None if match else self.start.split(" ")[0]

    def all(self, name):
        return [value for key, value in self.headers if key.lower() == name.lower()]

    def get(self, name):
        values = self.all(name)
        return values[0] if values else None

    def param(self, header, name):
        match = re.search(r"[;,]\s*%s=\"?([^\";,>]*)" % name, self.get(header) or "")
        return match.group(1) if match else None


def digest(user, password, method, uri, nonce, qop=None, nc="00000001", cnonce="c0ffee"):
    ha1 = hashlib.md5(("%s:%s:%s" % (user, REALM, password)).encode()).hexdigest()
    ha2 = hashlib.md5(("%s:%s" % (method, uri)).encode()).hexdigest()
    if qop:
        text = "%s:%s:%s:%s:%s:%s" % (ha1, nonce, nc, cnonce, qop, ha2)
    else:
        text = "%s:%s:%s" % (ha1, nonce, ha2)
    return hashlib.md5(text.encode()).hexdigest()


class Server:
    """One sip_server.py process in a temporary folder, stopped at the end."""

    def __init__(self, *extra, plain=False):
        self.dir = tempfile.mkdtemp(prefix="sip-server-check-")
        users = os.path.join(self.dir, "users.json")
        with open(users, "w") as handle:
            json.dump([{"number": USER, "md5": PASSWORD_MD5},
                       {"number": OTHER_USER, "md5": OTHER_MD5}], handle)
        behaviours = os.path.join(self.dir, "behaviours.json")
        with open(behaviours, "w") as handle:
            json.dump(BEHAVIOURS, handle)
        self.log = os.path.join(self.dir, "sip.log")
        self.plain = plain
        args = [SERVER, "--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0", "--users", users,
                "--behaviours", behaviours, "--log", self.log, "--max-seconds", "120",
                "--expires", "600"]
        args += ["--plain"] if plain else ["--key-file", KEY_FILE]
        self.process = subprocess.Popen(args + list(extra), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        line = self.process.stdout.readline() if ready else b""
        if not line:
            self.process.kill()
            raise RuntimeError("no ready line: %s" % self.process.stderr.read().decode())
        self.ready = json.loads(line)
        self.listen = [(host, int(port)) for host, _, port in
                       (text.rpartition(":") for text in self.ready["listen"])]
        self.control_socket = socket.create_connection(("127.0.0.1",
                                                        self.ready["control_port"]), timeout=5)
        self.control_file = self.control_socket.makefile("rwb")

    def control(self, command):
        line = command if isinstance(command, bytes) else json.dumps(command).encode()
        self.control_file.write(line + b"\n")
        self.control_file.flush()
        return json.loads(self.control_file.readline())

    def status(self):
        return self.control({"cmd": "status"})

    def call(self, call_id):
        return next(call for call in self.status()["calls"] if call["call_id"] == call_id)

    def log_text(self):
        with open(self.log, encoding="utf-8") as handle:
            return handle.read()

    def stop(self):
        try:
            if self.process.poll() is None:
                self.control({"cmd": "quit"})
                self.process.wait(5)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.control_socket.close()
            self.process.stdout.close()
            self.process.stderr.close()
            shutil.rmtree(self.dir, ignore_errors=True)


class Phone:
    """The dialer's side: one UDP socket on loopback that scrambles like the stack."""

    def __init__(self, server, user=USER, listen=0):
        self.server = server
        self.user = user
        self.target = server.listen[listen]
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.tag = "t%06d" % random.randrange(10**6)
        self.cseq = 0

    def close(self):
        self.sock.close()

    def wire(self, plain):
        return plain if self.server.plain else rc4(self.server_key(), plain)

    @staticmethod
    def server_key():
        with open(KEY_FILE, "rb") as handle:
            return handle.read().strip()

    def send_raw(self, data):
        self.sock.sendto(data, self.target)

    def send(self, text):
        self.send_raw(self.wire(text.encode()))

    def recv(self, timeout=WAIT):
        self.sock.settimeout(timeout)
        data, _ = self.sock.recvfrom(65535)
        return Msg(data, self.wire(data))

    def recv_until(self, predicate, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            message = self.recv(max(0.01, deadline - time.monotonic()))
            if predicate(message):
                return message

    def request(self, method, uri, call_id, headers=(), body="", branch=None, cseq=None,
                to_tag=None, to_user=None):
        if cseq is None:
            self.cseq += 1
            cseq = self.cseq
        branch = branch or "z9hG4bK%08x" % random.getrandbits(32)
        to = "<sip:%s@%s:%d>" % (to_user or self.user, *self.target)
        lines = ["%s %s SIP/2.0" % (method, uri),
                 "Via: SIP/2.0/UDP 127.0.0.1:%d;rport;branch=%s" % (self.port, branch),
                 "Max-Forwards: 70",
                 "From: <sip:%s@%s:%d>;tag=%s" % (self.user, *self.target, self.tag),
                 "To: " + to + (";tag=" + to_tag if to_tag else ""),
                 "Call-ID: " + call_id, "CSeq: %d %s" % (cseq, method)]
        lines += list(headers)
        lines.append("Content-Length: %d" % len(body.encode()))
        text = "\r\n".join(lines) + "\r\n\r\n" + body
        self.send(text)
        return text, branch, cseq

    def register(self, password=PASSWORD_MD5, expires=600, qop=None, extra=(), call_id=None,
                 authorization=None):
        """REGISTER, answer the 401 with a digest; returns (challenge, final answer)."""
        call_id = call_id or "reg-%08x" % random.getrandbits(32)
        uri = "sip:%s:%d" % self.target
        headers = ["Contact: <sip:%s@127.0.0.1:%d>" % (self.user, self.port),
                   "Expires: %d" % expires, "QUser-Agent: check*1.0"] + list(extra)
        self.request("REGISTER", uri, call_id, headers)
        challenge = self.recv()
        if challenge.code != 401:
            return challenge, challenge
        nonce = challenge.param("WWW-Authenticate", "nonce")
        if authorization is None:
            qop_part = ""
            if qop:
                qop_part = ', qop=%s, nc=00000001, cnonce="c0ffee"' % qop
            authorization = ('Digest username="%s", realm="%s", nonce="%s", uri="%s", '
                             'response="%s", algorithm=MD5%s' % (
                                 self.user, REALM, nonce, uri,
                                 digest(self.user, password, "REGISTER", uri, nonce, qop),
                                 qop_part))
        self.request("REGISTER", uri, call_id, headers + ["Authorization: " + authorization])
        return challenge, self.recv()


def goertzel(samples, frequency, rate=8000):
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for sample in samples:
        s1, s2 = sample + coefficient * s1 - s2, s1
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2


def alaw_to_linear(byte):
    byte ^= 0x55
    value = (byte & 0x0F) << 4
    segment = (byte & 0x70) >> 4
    value += 8 if segment == 0 else 0x108
    if segment > 1:
        value <<= segment - 1
    return value if byte & 0x80 else -value


def ulaw_to_linear(byte):
    byte = ~byte & 0xFF
    value = (((byte & 0x0F) << 3) + 0x84) << ((byte & 0x70) >> 4)
    return 0x84 - value if byte & 0x80 else value - 0x84


class Fixture(unittest.TestCase):
    server_args = ()
    plain = False

    @classmethod
    def setUpClass(cls):
        cls.server = Server(*cls.server_args, plain=cls.plain)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def phone(self, user=USER, listen=0):
        phone = Phone(self.server, user, listen)
        self.addCleanup(phone.close)
        return phone

    def registered_phone(self, user=USER):
        phone = self.phone(user)
        _, answer = phone.register(OTHER_MD5 if user == OTHER_USER else PASSWORD_MD5)
        self.assertEqual(answer.code, 200)
        return phone


class Scrambling(unittest.TestCase):
    def test_rc4_published_vector(self):
        self.assertEqual(rc4(b"Key", b"Plaintext").hex(), "bbf316e8d940af0ad3")


class Registration(Fixture):
    def test_challenge_then_digest_without_qop(self):
        phone = self.phone(listen=1)
        challenge, answer = phone.register(expires=7200)
        value = challenge.get("WWW-Authenticate")
        self.assertTrue(value.startswith("Digest "), value)
        self.assertIn('realm="vudozad"', value)
        self.assertIn("algorithm=MD5", value)
        self.assertNotIn("qop", value)
        self.assertEqual(answer.code, 200)
        self.assertRegex(answer.get("Contact"),
                         r"^<sip:%s@127\.0\.0\.1:%d>;expires=(600|599)$" % (USER, phone.port))
        via = answer.get("Via")
        self.assertIn("rport=%d" % phone.port, via)
        self.assertIn("received=127.0.0.1", via)
        self.assertIn(";tag=", answer.get("To"))
        self.assertEqual(answer.get("CSeq"), "2 REGISTER")
        binding = next(b for b in self.server.status()["bindings"]
                       if b["contact"] == "<sip:%s@127.0.0.1:%d>" % (USER, phone.port))
        self.assertEqual(binding["user"], USER)
        self.assertEqual(binding["listen"], "%s:%d" % self.server.listen[1])
        last = self.server.status()["registers"][-2:]
        self.assertEqual([r["code"] for r in last], [401, 200])
        self.assertEqual(last[1]["expires"], 600)
        self.assertTrue(last[1]["quser_agent"])
        self.assertFalse(last[1]["qbackground"])

    def test_refusals(self):
        rows = [  # user, password, authorization, code
            ("bad digest", USER, "0" * 32, None, 403),
            ("unknown user", "95013999999", PASSWORD_MD5, None, 404),
            ("malformed Authorization", USER, PASSWORD_MD5, "Digest username=, garbage", 403),
            ("other scheme", USER, PASSWORD_MD5, "Basic dXNlcjpwdw==", 403),
            ("other user's name", USER, PASSWORD_MD5,
             'Digest username="%s", realm="vudozad", nonce="x", uri="sip:x", response="0"'
             % OTHER_USER, 403),
        ]
        for name, user, password, authorization, code in rows:
            with self.subTest(name):
                phone = self.phone(user)
                _, answer = phone.register(password, authorization=authorization)
                self.assertEqual(answer.code, code)
                self.assertEqual(self.server.status()["registers"][-1]["code"], code)
        log = self.server.log_text()
        self.assertIn("Authorization: Basic <redacted>", log)
        self.assertNotIn("dXNlcjpwdw", log)

    def test_unregister_removes_the_binding(self):
        phone = self.registered_phone(OTHER_USER)
        contact = "<sip:%s@127.0.0.1:%d>" % (OTHER_USER, phone.port)
        self.assertIn(contact, [b["contact"] for b in self.server.status()["bindings"]])
        _, answer = phone.register(OTHER_MD5, expires=0, extra=["QBackground: 1"])
        self.assertEqual(answer.code, 200)
        status = self.server.status()
        self.assertNotIn(contact, [b["contact"] for b in status["bindings"]])
        self.assertEqual(status["unregisters"][-1], OTHER_USER)
        self.assertEqual(status["registers"][-1]["expires"], 0)
        self.assertTrue(status["registers"][-1]["qbackground"])

    def test_retransmitted_request_gets_identical_bytes(self):
        phone = self.phone()
        text, _, _ = phone.request("OPTIONS", "sip:%s:%d" % phone.target, "opt-retransmit")
        first = phone.recv()
        phone.send(text)
        second = phone.recv()
        self.assertEqual(first.code, 200)
        self.assertEqual(first.wire, second.wire)
        self.assertIn("INVITE", first.get("Allow"))

    def test_secrets_stay_out_of_the_log(self):
        self.registered_phone()
        log = self.server.log_text()
        self.assertIn("REGISTER sip:", log)
        self.assertIn('response="<redacted>"', log)
        self.assertNotIn(PASSWORD_MD5, log)
        self.assertNotIn(Phone.server_key().decode(), log)
        self.assertIsNone(re.search(r'response="[0-9a-f]{32}"', log))


class RegistrationWithQop(Fixture):
    server_args = ("--qop", "--expires", "1")

    def test_qop_auth_digest(self):
        phone = self.phone()
        challenge, answer = phone.register(qop="auth")
        self.assertIn('qop="auth"', challenge.get("WWW-Authenticate"))
        self.assertEqual(answer.code, 200)
        _, refused = self.phone().register("F" * 32, qop="auth")
        self.assertEqual(refused.code, 403)

    def test_client_without_qop_is_still_accepted(self):
        _, answer = self.phone().register()
        self.assertEqual(answer.code, 200)

    def test_binding_lasts_until_its_granted_expiry(self):
        phone = self.phone(OTHER_USER)
        _, answer = phone.register(OTHER_MD5, expires=3600)
        self.assertTrue(answer.get("Contact").endswith(";expires=1"), answer.get("Contact"))
        self.assertIn(OTHER_USER, [b["user"] for b in self.server.status()["bindings"]])
        time.sleep(1.2)
        self.assertNotIn(OTHER_USER, [b["user"] for b in self.server.status()["bindings"]])
        phone.request("INVITE", "sip:013900000001@%s:%d" % phone.target, "expired-call",
                      ["Content-Type: application/sdp"], offer(4000, [18]))
        self.assertEqual(phone.recv_until(lambda m: m.code >= 200).code, 403)


class Calls(Fixture):
    def invite(self, phone, number, payload_types, rtp_port=None, extra=()):
        call_id = "call-%08x" % random.getrandbits(32)
        uri = "sip:%s@%s:%d" % (number, *phone.target)
        headers = ["Contact: <sip:%s@127.0.0.1:%d>" % (phone.user, phone.port),
                   "Content-Type: application/sdp"] + list(extra)
        text, branch, cseq = phone.request("INVITE", uri, call_id, headers,
                                           offer(rtp_port or 4000, payload_types),
                                           to_user=number)
        return call_id, uri, text, branch, cseq

    def ack(self, phone, call_id, uri, final, cseq, branch=None):
        phone.request("ACK", uri, call_id, cseq=cseq, branch=branch,
                      to_tag=final.param("To", "tag"))

    def answered(self, phone, number, payload_types, rtp_port=None):
        call_id, uri, _, _, cseq = self.invite(phone, number, payload_types, rtp_port)
        final = phone.recv_until(lambda m: m.code and m.code >= 200)
        self.assertEqual(final.code, 200, final.start)
        self.ack(phone, call_id, uri, final, cseq)
        return call_id, uri, final

    def hang_up(self, phone, call_id, uri, final):
        phone.request("BYE", uri, call_id, to_tag=final.param("To", "tag"))
        self.assertEqual(phone.recv_until(lambda m: m.code is not None).code, 200)

    def test_final_answers(self):
        rows = [  # name, number, offer, provisionals, final, release reason, codec
            ("echo after ring, our first choice", "013900000001", [0, 8, 18], [100, 180], 200,
             None, 18),
            ("echo takes A-law when offered", "13900000001", [0, 8], [100, 180], 200, None, 8),
            ("tone PCMA", "013900000002", [18, 8, 0], [100], 200, None, 8),
            ("tone without a G.711 offer", "013900000007", [18], [100], 488, None, None),
            ("busy with reason", "013900000003", [18], [100, 180], 486, "530", None),
            ("unknown number", "013900000999", [18], [100], 404, None, None),
        ]
        phone = self.registered_phone()
        for name, number, offered, provisionals, code, reason, codec in rows:
            with self.subTest(name):
                call_id, uri, _, branch, cseq = self.invite(phone, number, offered)
                seen = []
                while True:
                    message = phone.recv()
                    seen.append(message.code)
                    if message.code >= 200:
                        break
                    self.assertEqual(message.body, b"")
                self.assertEqual(seen, provisionals + [code])
                self.assertEqual(message.get("QRelease-Reason"), reason)
                self.assertEqual(message.get("Call-ID"), call_id)
                if code == 200:
                    self.assertEqual(message.get("Content-Type"), "application/sdp")
                    self.assertIn("m=audio ", message.body.decode())
                    self.assertIn("RTP/AVP %d\r\n" % codec, message.body.decode())
                    self.ack(phone, call_id, uri, message, cseq)
                    self.hang_up(phone, call_id, uri, message)
                else:
                    self.ack(phone, call_id, uri, message, cseq, branch)
                status = self.server.call(call_id)
                self.assertEqual(status["final"], code)
                self.assertEqual(status["codec"], codec)
                self.assertEqual(status["state"], "ended" if code == 200 else "rejected")

    def test_unregistered_caller_is_refused(self):
        phone = self.phone("95013000077")
        self.invite(phone, "013900000001", [18])
        self.assertEqual(phone.recv_until(lambda m: m.code >= 200).code, 403)

    def test_final_is_retransmitted_until_ack_with_identical_bytes(self):
        phone = self.registered_phone()
        call_id, uri, _, branch, cseq = self.invite(phone, "013900000003", [18])
        first = phone.recv_until(lambda m: m.code >= 200)
        again = phone.recv_until(lambda m: m.code >= 200)
        self.assertEqual(first.wire, again.wire)
        self.ack(phone, call_id, uri, first, cseq, branch)
        with self.assertRaises(socket.timeout):
            phone.recv(1.2)

    def test_echo_returns_rtp_under_its_own_stream(self):
        phone = self.registered_phone()
        rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(rtp.close)
        rtp.bind(("127.0.0.1", 0))
        call_id, uri, final = self.answered(phone, "013900000001", [18, 0],
                                            rtp.getsockname()[1])
        port = int(re.search(r"m=audio (\d+) ", final.body.decode()).group(1))
        rtp.settimeout(WAIT)
        returned = []
        for n in range(5):
            payload = bytes([n]) * 20
            rtp.sendto(struct.pack("!BBHII", 0x80, 18, 1000 + n, 5000 + 160 * n, 0x1234) +
                       payload, ("127.0.0.1", port))
            returned.append(rtp.recvfrom(2048)[0])
        rtp.sendto(b"\x81\xc8" + b"\0" * 26, ("127.0.0.1", port))  # RTCP: not echoed
        phone.request("INFO", uri, call_id, ["Content-Type: application/dtmf-relay"],
                      "Signal=5\r\nDuration=160", to_tag=final.param("To", "tag"))
        self.assertEqual(phone.recv().code, 200)
        phone.request("INVITE", uri, call_id, ["Content-Type: application/sdp"],
                      offer(rtp.getsockname()[1], [18]), to_tag=final.param("To", "tag"))
        reinvite = phone.recv_until(lambda m: m.code is not None and m.code >= 200)
        self.assertEqual((reinvite.code, reinvite.body), (200, final.body))
        self.ack(phone, call_id, uri, reinvite, phone.cseq)
        self.hang_up(phone, call_id, uri, final)
        headers = [struct.unpack("!BBHII", packet[:12]) for packet in returned]
        self.assertEqual([packet[12:] for packet in returned],
                         [bytes([n]) * 20 for n in range(5)])
        self.assertEqual({h[1] for h in headers}, {18})
        self.assertEqual(len({h[4] for h in headers}), 1)
        self.assertNotEqual(headers[0][4], 0x1234)
        self.assertEqual([(h[2] - headers[0][2]) & 0xFFFF for h in headers], list(range(5)))
        self.assertEqual([(h[3] - headers[0][3]) & 0xFFFFFFFF for h in headers],
                         [160 * n for n in range(5)])
        status = self.server.call(call_id)
        self.assertEqual(status["rtp"], {"rx": {"18": 5}, "tx": {"18": 5}})
        self.assertEqual(status["infos"], ["Signal=5\r\nDuration=160"])
        self.assertIn("Signal=5\r\nDuration=160", self.server.status()["infos"])
        self.assertEqual(status["ended_by"], "client")
        self.assertIsNotNone(status["duration"])
        with self.assertRaises(socket.timeout):  # media stopped with the BYE
            rtp.sendto(struct.pack("!BBHII", 0x80, 18, 9, 9, 9) + b"x" * 20, ("127.0.0.1", port))
            rtp.settimeout(0.5)
            rtp.recvfrom(2048)

    def test_tone_is_a_1khz_sine(self):
        rows = [("PCMA", "013900000002", 8, alaw_to_linear),
                ("PCMU", "013900000006", 0, ulaw_to_linear)]
        phone = self.registered_phone()
        for name, number, payload_type, decode in rows:
            with self.subTest(name):
                rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                self.addCleanup(rtp.close)
                rtp.bind(("127.0.0.1", 0))
                rtp.settimeout(WAIT)
                call_id, uri, final = self.answered(phone, number, [18, 8, 0],
                                                    rtp.getsockname()[1])
                packets = [rtp.recvfrom(2048)[0] for _ in range(10)]
                self.hang_up(phone, call_id, uri, final)
                self.assertEqual({p[1] & 0x7F for p in packets}, {payload_type})
                self.assertEqual({len(p) for p in packets}, {12 + 160})
                stamps = [struct.unpack("!I", p[4:8])[0] for p in packets]
                self.assertEqual([(s - stamps[0]) & 0xFFFFFFFF for s in stamps],
                                 [160 * n for n in range(10)])
                samples = [decode(byte) for p in packets for byte in p[12:]]
                tone = goertzel(samples, 1000)
                for other in (300, 700, 1400, 2000, 3000):
                    self.assertGreater(tone, 100 * goertzel(samples, other), other)
                self.assertGreater(max(samples), 12000)
                self.assertGreaterEqual(self.server.call(call_id)["rtp"]["tx"][str(payload_type)],
                                        10)

    def test_cancel_while_ringing(self):
        phone = self.registered_phone()
        call_id, uri, text, branch, cseq = self.invite(phone, "013900000005", [18])
        self.assertEqual(phone.recv().code, 100)
        self.assertEqual(phone.recv().code, 180)
        with self.assertRaises(socket.timeout):  # never answers by itself
            phone.recv(1.0)
        phone.send(text)  # a retransmitted INVITE gets the last provisional again
        self.assertEqual(phone.recv().code, 180)
        phone.request("CANCEL", uri, call_id, cseq=cseq, branch=branch, to_user="013900000005")
        answers = {}
        for _ in range(2):
            message = phone.recv()
            answers[message.get("CSeq")] = message
        self.assertEqual(answers["%d CANCEL" % cseq].code, 200)
        terminated = answers["%d INVITE" % cseq]
        self.assertEqual(terminated.code, 487)
        self.assertEqual(terminated.get("QRelease-Reason"), "769")
        self.ack(phone, call_id, uri, terminated, cseq, branch)
        status = self.server.call(call_id)
        self.assertEqual((status["state"], status["ended_by"], status["final"]),
                         ("cancelled", "cancel", 487))

    def test_server_hangs_up_with_reason(self):
        phone = self.registered_phone()
        call_id, uri, _, _, cseq = self.invite(
            phone, "013900000004", [18],
            extra=["Record-Route: <sip:127.0.0.1:%d;lr>" % phone.port])
        final = phone.recv_until(lambda m: m.code and m.code >= 200)
        self.assertEqual(final.get("Record-Route"), "<sip:127.0.0.1:%d;lr>" % phone.port)
        self.ack(phone, call_id, uri, final, cseq)
        bye = phone.recv_until(lambda m: m.method == "BYE")
        self.assertEqual(bye.start, "BYE sip:%s@127.0.0.1:%d SIP/2.0" % (USER, phone.port))
        self.assertEqual(bye.get("QRelease-Reason"), "533")
        self.assertEqual(bye.get("Route"), "<sip:127.0.0.1:%d;lr>" % phone.port)
        self.assertEqual(bye.param("From", "tag"), final.param("To", "tag"))
        self.assertEqual(bye.param("To", "tag"), phone.tag)
        self.assertEqual(bye.get("Call-ID"), call_id)
        self.assertRegex(bye.get("CSeq"), r"^\d+ BYE$")
        again = phone.recv_until(lambda m: m.method == "BYE")  # retransmitted until answered
        self.assertEqual(again.wire, bye.wire)
        via = bye.get("Via")
        ok = ("SIP/2.0 200 OK\r\nVia: %s\r\nFrom: %s\r\nTo: %s\r\nCall-ID: %s\r\nCSeq: %s\r\n"
              "Content-Length: 0\r\n\r\n" % (via, bye.get("From"), bye.get("To"), call_id,
                                             bye.get("CSeq")))
        phone.send(ok)
        with self.assertRaises(socket.timeout):
            phone.recv(1.2)
        status = self.server.call(call_id)
        self.assertEqual((status["state"], status["ended_by"]), ("ended", "server"))


class Requests(Fixture):
    def test_out_of_dialog_answers(self):
        rows = [("OPTIONS", 200), ("SUBSCRIBE", 501), ("MESSAGE", 501), ("BYE", 481),
                ("INFO", 481)]
        phone = self.phone()
        for method, code in rows:
            with self.subTest(method):
                phone.request(method, "sip:%s:%d" % phone.target, "ood-" + method)
                answer = phone.recv()
                self.assertEqual(answer.code, code)
                self.assertEqual(answer.get("CSeq").split()[1], method)
        self.assertEqual(self.server.status()["requests"]["SUBSCRIBE"], 1)
        phone.send("OPTIONS sip:127.0.0.1 SIP/2.0\r\n"
                   "v: SIP/2.0/UDP 127.0.0.1:%d;branch=z9hG4bKc\r\nf: <sip:a@b>;tag=1\r\n"
                   "t: <sip:c@d>\r\ni: compact\r\nCSeq: 7 OPTIONS\r\nl: 0\r\n\r\n" % phone.port)
        compact = phone.recv()
        self.assertEqual((compact.code, compact.get("Call-ID")), (200, "compact"))

    def test_control_commands(self):
        rows = [({"cmd": "nothing"}, False), (b"not json", False), ({"cmd": "set"}, False),
                ({"cmd": "set", "number": "1", "behaviour": {"media": "video"}}, False),
                ({"cmd": "set", "number": "1", "behaviour": {"final": 99}}, False),
                ({"cmd": "reject_register", "code": 200}, False)]
        for command, ok in rows:
            with self.subTest(str(command)):
                reply = self.server.control(command)
                self.assertEqual(reply["ok"], ok)
                self.assertIn("error", reply)
        self.assertTrue(self.server.control({"cmd": "reject_register", "code": 503})["ok"])
        _, refused = self.phone().register()
        self.assertEqual(refused.code, 503)
        self.assertTrue(self.server.control({"cmd": "accept_register"})["ok"])
        challenge, answer = self.phone().register()
        self.assertEqual((challenge.code, answer.code), (401, 200))
        reply = self.server.control({"cmd": "set", "number": "8613900000009",
                                     "behaviour": {"final": 603, "reason": 777}})
        self.assertTrue(reply["ok"])
        phone = self.registered_phone()
        phone.request("INVITE", "sip:013900000009@%s:%d" % phone.target, "set-call",
                      ["Content-Type: application/sdp"], offer(4000, [18]))
        final = phone.recv_until(lambda m: m.code >= 200)
        self.assertEqual((final.code, final.get("QRelease-Reason")), (603, "777"))

    def test_bad_datagrams_are_dropped_and_it_keeps_serving(self):
        phone = self.phone()
        generator = random.Random(19)
        good = ("REGISTER sip:127.0.0.1 SIP/2.0\r\n"
                "Via: SIP/2.0/UDP 127.0.0.1:5;branch=z9hG4bKa\r\nFrom: <sip:%s@x>;tag=1\r\n"
                "To: <sip:%s@x>\r\nCall-ID: g\r\nCSeq: 1 REGISTER\r\n"
                "Contact: <sip:a@127.0.0.1:5>\r\nAuthorization: Digest username=\"%s\"\r\n"
                "Content-Length: 10\r\n\r\n0123456789" % (USER, USER, USER)).encode()
        for n in range(300):
            kind = n % 3
            if kind == 0:
                data = bytes(generator.getrandbits(8) for _ in range(generator.randrange(0, 400)))
            elif kind == 1:
                data = phone.wire(good[:generator.randrange(0, len(good))])
            else:
                mutated = bytearray(good)
                for _ in range(generator.randrange(1, 8)):
                    mutated[generator.randrange(len(mutated))] = generator.getrandbits(8)
                data = phone.wire(bytes(mutated))
            phone.send_raw(data)
            if n % 25 == 24:  # paced: an OPTIONS answered shows the server caught up
                phone.request("OPTIONS", "sip:%s:%d" % phone.target, "probe-%d" % n)
                probe = phone.recv_until(lambda m: m.get("Call-ID") == "probe-%d" % n)
                self.assertEqual(probe.code, 200)
        for extra in (b"\r\n\r\n", b"x" * 32):
            phone.send_raw(extra)
        challenge, answer = self.phone().register()
        self.assertEqual((challenge.code, answer.code), (401, 200))
        self.assertIsNone(self.server.process.poll())
        self.assertNotIn("Traceback", self.server.log_text())


class Plain(Fixture):
    plain = True

    def test_plain_register_and_call_behind_a_proxy(self):
        challenge, answer = self.phone().register()
        self.assertEqual((challenge.code, answer.code), (401, 200))
        self.assertIn(b"SIP/2.0 200 OK\r\n", answer.wire)
        phone = self.phone("95013000055")  # the proxy in front authenticated this caller
        phone.request("INVITE", "sip:013900000001@%s:%d" % phone.target, "plain-call",
                      ["Content-Type: application/sdp"], offer(4000, [8]))
        self.assertEqual(phone.recv_until(lambda m: m.code >= 200).code, 200)


def free_udp_port(count=1):
    """The first of `count` UDP ports in a row on 127.0.0.1 that are free now."""
    for _ in range(100):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as first:
            first.bind(("127.0.0.1", 0))
            base = first.getsockname()[1]
            if base + count > 65536:
                continue
            others = []
            try:
                for port in range(base + 1, base + count):
                    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                    others.append(sock)
                    sock.bind(("127.0.0.1", port))
                return base
            except OSError:
                continue
            finally:
                for sock in others:
                    sock.close()
    raise RuntimeError("no %d free UDP ports in a row" % count)


class SippThroughTheRelay(Fixture):
    """SIPp, an independent SIP implementation, as the caller; the relay scrambles for it."""

    server_args = ("--qop",)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        target = "%s:%d" % cls.server.listen[0]
        cls.relay_port = free_udp_port()
        cls.relay = subprocess.Popen(
            [RELAY, "--map", "127.0.0.1:%d=%s" % (cls.relay_port, target), "--key-file",
             KEY_FILE, "--max-seconds", "120"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([cls.relay.stdout], [], [], 10)
        if not ready or not cls.relay.stdout.readline().startswith(b'{"ready": true'):
            cls.tearDownClass()
            raise RuntimeError("the relay did not start")

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "relay", None) is not None:
            cls.relay.terminate()
            cls.relay.communicate(timeout=10)
        super().tearDownClass()

    def sipp(self, scenario, service, **keys):
        with tempfile.TemporaryDirectory(prefix="sipp-") as folder:
            # SIPp binds its audio and video RTP and RTCP ports from -mp up: four in a row.
            args = ["sipp", "127.0.0.1:%d" % self.relay_port, "-sf",
                    os.path.join(SCENARIOS, scenario), "-i", "127.0.0.1", "-p",
                    str(free_udp_port()), "-mp", str(free_udp_port(4)), "-nostdin", "-m", "1",
                    "-timeout", "20", "-timeout_error", "-trace_err", "-s", service,
                    "-au", USER, "-ap", PASSWORD_MD5, "-key", "caller", USER]
            for name, value in keys.items():
                args += ["-key", name, str(value)]
            result = subprocess.run(args, cwd=folder, capture_output=True, timeout=40)
            errors = ""
            for name in os.listdir(folder):
                if name.endswith(".log"):
                    with open(os.path.join(folder, name), errors="replace") as handle:
                        errors += handle.read()
            self.assertEqual(result.returncode, 0, errors[-3000:])

    def test_register_then_calls(self):
        self.sipp("register-uac.xml", USER)
        self.assertEqual(self.server.status()["registers"][-1]["code"], 200)
        rows = [  # name, scenario, dialled number, keys, state, ended by
            ("answered, our BYE", "call-uac.xml", "013900000001", {}, "ended", "client"),
            ("server BYE with 533", "server-bye-uac.xml", "013900000004", {}, "ended", "server"),
            ("busy, 486 with 530", "reject-uac.xml", "013900000003", {}, "rejected", None),
        ]
        for name, scenario, number, keys, state, ended_by in rows:
            with self.subTest(name):
                self.sipp(scenario, number, **keys)
                call = self.server.status()["calls"][-1]
                self.assertEqual((call["to"], call["state"], call["ended_by"]),
                                 (number, state, ended_by))
        self.assertTrue(self.server.status()["infos"][-1].startswith("Signal=5\r\nDuration=160"))


class Quit(unittest.TestCase):
    def test_quit_exits_zero(self):
        server = Server()
        try:
            self.assertEqual(server.control({"cmd": "quit"}), {"ok": True})
            self.assertEqual(server.process.wait(5), 0)
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
