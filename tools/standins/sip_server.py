#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""SIP server stand-in: registrar with digest auth and a callee with echo or tone media.

It listens on UDP at each --listen address (primary, backup). Datagrams of more than 32 bytes
are RC4-descrambled under the key file's bytes before parsing (shorter ones are dropped), and
every SIP datagram it sends is scrambled once, so retransmissions are byte-identical; --plain
turns that off for a place behind a proxy. REGISTER is challenged with a digest (user = the
telephony number, password = the upper-case MD5 hex of the plain password) and bindings are kept
until they expire or are removed. INVITE from a registered user gets 100, then what the
behaviour table says for the dialled number: ring with 180, answer with an SDP answer and echo
or 1 kHz tone media, reject with "QRelease-Reason", or never answer; the table may also hang up
after some seconds of talk. A line-based JSON control channel on 127.0.0.1 reports what it saw
and changes its behaviour. Standard library only; bad input is logged and dropped.
"""

import argparse
import hashlib
import heapq
import hmac
import itertools
import json
import math
import os
import random
import re
import secrets
import selectors
import signal
import socket
import struct
import sys
import time
import traceback
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "sipscramble"))
from scramble import MIN_SCRAMBLED, rc4, read_key  # noqa: E402

T1 = 0.5
T2 = 4.0
TRANSACTION_LIFETIME = 64 * T1
MAX_DATAGRAM = 65535
MAX_CONTROL_LINE = 1 << 20
NUMBER_DIGITS = 11
FRAME_SECONDS = 0.02
SAMPLES_PER_FRAME = 160
TONE_HZ = 1000.0
SAMPLE_RATE = 8000
PT_PCMU = 0
PT_PCMA = 8
PT_G729 = 18
CODEC_NAMES = {PT_PCMU: "PCMU/8000", PT_PCMA: "PCMA/8000", PT_G729: "G729/8000"}
ALLOW = "INVITE, ACK, BYE, CANCEL, OPTIONS, INFO, REGISTER"
MEDIA_MODES = ("echo", "tone")
DEFAULT_CODECS = {"echo": [PT_G729, PT_PCMA, PT_PCMU], "tone": [PT_PCMA, PT_PCMU]}
REDACTED = "<redacted>"

REASONS = {
    100: "Trying", 180: "Ringing", 183: "Session Progress", 200: "OK",
    300: "Multiple Choices", 301: "Moved Permanently", 302: "Moved Temporarily",
    380: "Alternative Service", 400: "Bad Request", 401: "Unauthorized",
    402: "Payment Required", 403: "Forbidden", 404: "Not Found", 405: "Method Not Allowed",
    406: "Not Acceptable", 407: "Proxy Authentication Required", 408: "Request Timeout",
    410: "Gone", 415: "Unsupported Media Type", 416: "Unsupported URI Scheme",
    420: "Bad Extension", 423: "Interval Too Brief", 480: "Temporarily Unavailable",
    481: "Call/Transaction Does Not Exist", 482: "Loop Detected", 483: "Too Many Hops",
    484: "Address Incomplete", 486: "Busy Here", 487: "Request Terminated",
    488: "Not Acceptable Here", 491: "Request Pending", 500: "Server Internal Error",
    501: "Not Implemented", 502: "Bad Gateway", 503: "Service Unavailable",
    504: "Server Time-out", 505: "Version Not Supported", 513: "Message Too Large",
    600: "Busy Everywhere", 603: "Decline", 604: "Does Not Exist Anywhere",
    606: "Not Acceptable",
}

# Compact header forms (RFC 3261 7.3.3 and extensions) to their full lower-case names.
COMPACT = {"v": "via", "f": "from", "t": "to", "i": "call-id", "m": "contact",
           "l": "content-length", "c": "content-type", "k": "supported", "e": "content-encoding",
           "s": "subject", "o": "event", "u": "allow-events", "r": "refer-to",
           "x": "session-expires"}
# Headers whose value may be a comma-separated list of entries.
LIST_HEADERS = {"via", "contact", "route", "record-route"}
TOKEN = r"[A-Za-z0-9.!%*_+`'~-]+"
REQUEST_LINE = re.compile(r"^(" + TOKEN + r") (\S+) SIP/2\.0$")
STATUS_LINE = re.compile(r"^SIP/2\.0 ([1-6][0-9][0-9]) ?(.*)$")
HEADER_LINE = re.compile(r"^(" + TOKEN + r")[ \t]*:[ \t]*(.*)$")
VIA_VALUE = re.compile(r"^SIP\s*/\s*2\.0\s*/\s*(" + TOKEN + r")\s+([^;\s]+)\s*(.*)$")
SIP_URI = re.compile(r"^sips?:(?:([^@;?>]*)@)?([^;?>]+)(.*)$", re.IGNORECASE)
CSEQ_VALUE = re.compile(r"^(\d{1,10})\s+(" + TOKEN + r")$")
DIGEST_PARAM = re.compile(r'\s*(' + TOKEN + r')\s*=\s*("(?:[^"\\]|\\.)*"|[^\s,"]+)\s*(?:,|$)')
AUTH_RESPONSE = re.compile(r'(\bresponse\s*=\s*)("(?:[^"\\]|\\.)*"|[^\s,]+)', re.IGNORECASE)


class ParseError(Exception):
    pass


class ConfigError(Exception):
    pass


def split_list(text):
    """Splits a header value at commas outside quotes and angle brackets."""
    parts, current, quoted, bracket = [], [], False, False
    previous = ""
    for char in text:
        if char == '"' and previous != "\\":
            quoted = not quoted
        elif not quoted and char == "<":
            bracket = True
        elif not quoted and char == ">":
            bracket = False
        if char == "," and not quoted and not bracket:
            parts.append("".join(current).strip())
            current = []
        else:
            current.append(char)
        previous = char
    parts.append("".join(current).strip())
    return [part for part in parts if part]


def parse_params(text):
    """';a=b;c' into an ordered list of (lower-case name, value or None)."""
    params = []
    for item in text.split(";"):
        item = item.strip()
        if not item:
            continue
        name, sep, value = item.partition("=")
        params.append((name.strip().lower(), value.strip() if sep else None))
    return params


def param(params, name):
    for key, value in params:
        if key == name:
            return value
    return None


class NameAddr:
    """A From/To/Contact/Route value: its URI (without brackets) and the header parameters."""

    def __init__(self, text):
        text = text.strip()
        if "<" in text:
            start = text.index("<")
            end = text.find(">", start)
            if end < 0:
                raise ParseError("unclosed '<' in %r" % text)
            self.uri = text[start + 1:end].strip()
            rest = text[end + 1:]
        else:
            self.uri, sep, rest = text.partition(";")
            self.uri = self.uri.strip()
            rest = sep + rest
        if not self.uri:
            raise ParseError("empty URI in %r" % text)
        self.params = parse_params(rest)
        self.tag = param(self.params, "tag")
        match = SIP_URI.match(self.uri)
        self.user = match.group(1) if match and match.group(1) is not None else ""
        self.hostport = match.group(2) if match else ""
        self.uri_params = parse_params(match.group(3)) if match else []


def split_host_port(text, default_port=5060):
    text = text.strip()
    if text.startswith("["):
        host, _, rest = text[1:].partition("]")
        port = rest[1:] if rest.startswith(":") else ""
    else:
        host, _, port = text.partition(":")
    if not host:
        raise ParseError("no host in %r" % text)
    if not port:
        return host, default_port
    if not port.isdigit() or not 0 < int(port) < 65536:
        raise ParseError("bad port in %r" % text)
    return host, int(port)


class Via:
    def __init__(self, text):
        match = VIA_VALUE.match(text.strip())
        if not match:
            raise ParseError("bad Via %r" % text)
        self.transport = match.group(1).upper()
        self.host, self.port = split_host_port(match.group(2))
        self.params = parse_params(match.group(3))
        self.branch = param(self.params, "branch") or ""

    def answered_from(self, source):
        """This Via as the top Via of a response: received= and a filled rport= (RFC 3581)."""
        params = [(name, value) for name, value in self.params if name != "received"]
        if any(name == "rport" for name, _ in params):
            params = [(name, str(source[1]) if name == "rport" else value)
                      for name, value in params]
        params.append(("received", source[0]))
        text = "SIP/2.0/%s %s:%d" % (self.transport, self.host, self.port)
        for name, value in params:
            text += ";" + name + ("=" + value if value is not None else "")
        return text


class Message:
    """One parsed SIP request or response."""

    def __init__(self):
        self.method = None
        self.uri = None
        self.code = None
        self.reason = ""
        self.headers = []
        self.body = b""

    @property
    def is_request(self):
        return self.method is not None

    def values(self, name):
        """Every value of a header (list headers split into entries), in order."""
        result = []
        for key, value in self.headers:
            if key == name:
                result.extend(split_list(value) if name in LIST_HEADERS else [value])
        return result

    def get(self, name):
        for key, value in self.headers:
            if key == name:
                return value
        return None

    def has(self, name):
        return any(key == name for key, _ in self.headers)


def parse_message(data):
    """Parses a datagram into a Message with the headers every transaction needs; ParseError."""
    end = data.find(b"\r\n\r\n")
    separator = 4
    if end < 0:
        end = data.find(b"\n\n")
        separator = 2
    if end < 0:
        raise ParseError("no empty line after the headers")
    head = data[:end].decode("utf-8", "replace")
    body = data[end + separator:]
    lines = re.split(r"\r?\n", head)
    message = Message()
    start = lines[0].strip()
    request = REQUEST_LINE.match(start)
    status = STATUS_LINE.match(start)
    if request:
        message.method, message.uri = request.group(1).upper(), request.group(2)
    elif status:
        message.code, message.reason = int(status.group(1)), status.group(2)
    else:
        raise ParseError("bad start line %r" % start[:80])
    for line in lines[1:]:
        if line[:1] in (" ", "\t") and message.headers:
            name, value = message.headers[-1]
            message.headers[-1] = (name, value + " " + line.strip())
            continue
        match = HEADER_LINE.match(line)
        if not match:
            raise ParseError("bad header line %r" % line[:80])
        name = match.group(1).lower()
        message.headers.append((COMPACT.get(name, name), match.group(2).strip()))
    length = message.get("content-length")
    if length is not None:
        if not length.isdigit():
            raise ParseError("bad Content-Length %r" % length)
        if int(length) > len(body):
            raise ParseError("body shorter than its Content-Length")
        body = body[:int(length)]
    message.body = body
    for name in ("via", "from", "to", "call-id", "cseq"):
        if not message.get(name):
            raise ParseError("no %s header" % name)
    cseq = CSEQ_VALUE.match(message.get("cseq"))
    if not cseq:
        raise ParseError("bad CSeq %r" % message.get("cseq"))
    message.cseq, message.cseq_method = int(cseq.group(1)), cseq.group(2).upper()
    if message.is_request and message.cseq_method != message.method:
        raise ParseError("CSeq method %s on a %s" % (message.cseq_method, message.method))
    message.via = [Via(text) for text in message.values("via")]
    message.from_ = NameAddr(message.get("from"))
    message.to = NameAddr(message.get("to"))
    message.call_id = message.get("call-id")
    return message


def parse_digest(text):
    """The parameters of a 'Digest a=b, c="d"' credential, or None when it is malformed."""
    scheme, _, rest = text.strip().partition(" ")
    if scheme.lower() != "digest":
        return None
    params, position = {}, 0
    rest = rest.strip()
    while position < len(rest):
        match = DIGEST_PARAM.match(rest, position)
        if not match or match.end() == position:
            return None
        value = match.group(2)
        if value.startswith('"'):
            value = re.sub(r"\\(.)", r"\1", value[1:-1])
        params[match.group(1).lower()] = value
        position = match.end()
    return params


def redact_credentials(value):
    """An Authorization value fit for the log: a digest without its response, else the scheme."""
    scheme = value.split(" ", 1)[0]
    if scheme.lower() != "digest":
        return scheme + " " + REDACTED
    return AUTH_RESPONSE.sub(lambda match: match.group(1) + '"' + REDACTED + '"', value)


def md5_hex(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def last_digits(text):
    """The dialled number as the behaviour table keys it: its last 11 characters."""
    return text[-NUMBER_DIGITS:]


# --- G.711 ---------------------------------------------------------------------------------

ALAW_SEGMENT_ENDS = (0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF)
ULAW_SEGMENT_ENDS = (0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF)
ULAW_BIAS = 0x84
ULAW_CLIP = 8159


def segment(value, ends):
    for index, end in enumerate(ends):
        if value <= end:
            return index
    return len(ends)


def linear_to_alaw(sample):
    """A 16-bit linear sample as a G.711 A-law byte."""
    value = sample >> 3
    if value >= 0:
        mask = 0xD5
    else:
        mask = 0x55
        value = -value - 1
    seg = segment(value, ALAW_SEGMENT_ENDS)
    if seg >= 8:
        return 0x7F ^ mask
    code = seg << 4
    code |= (value >> 1 if seg < 2 else value >> seg) & 0x0F
    return code ^ mask


def linear_to_ulaw(sample):
    """A 16-bit linear sample as a G.711 µ-law byte."""
    value = sample >> 2
    if value < 0:
        value, mask = -value, 0x7F
    else:
        mask = 0xFF
    value = min(value, ULAW_CLIP) + (ULAW_BIAS >> 2)
    seg = segment(value, ULAW_SEGMENT_ENDS)
    if seg >= 8:
        return 0x7F ^ mask
    return ((seg << 4) | ((value >> (seg + 1)) & 0x0F)) ^ mask


def tone_frame(payload_type):
    """One 20 ms frame of a 1 kHz sine at half scale; 160 samples hold 20 whole periods."""
    encode = linear_to_alaw if payload_type == PT_PCMA else linear_to_ulaw
    return bytes(encode(int(round(16384 * math.sin(2 * math.pi * TONE_HZ * n / SAMPLE_RATE))))
                 for n in range(SAMPLES_PER_FRAME))


# --- SDP and RTP ---------------------------------------------------------------------------

class SdpOffer:
    """The first audio stream of an SDP offer: address, port and payload types."""

    def __init__(self, body):
        text = body.decode("utf-8", "replace")
        session_address = media_address = None
        self.port = None
        self.payload_types = []
        in_audio = False
        for line in re.split(r"\r?\n", text):
            if line.startswith("m="):
                if self.port is not None:
                    break
                fields = line[2:].split()
                in_audio = len(fields) >= 4 and fields[0] == "audio" and fields[1].isdigit()
                if in_audio:
                    self.port = int(fields[1])
                    self.payload_types = [int(pt) for pt in fields[3:] if pt.isdigit()]
            elif line.startswith("c="):
                fields = line[2:].split()
                if len(fields) >= 3 and fields[1] == "IP4":
                    if in_audio:
                        media_address = fields[2].split("/")[0]
                    elif self.port is None:
                        session_address = fields[2].split("/")[0]
        self.address = media_address or session_address
        if self.port is None or not self.address:
            raise ParseError("no audio stream with an IPv4 address in the offer")


def answer_sdp(host, port, payload_type, session_id):
    lines = ["v=0", "o=- %d %d IN IP4 %s" % (session_id, session_id, host), "s=-",
             "c=IN IP4 %s" % host, "t=0 0", "m=audio %d RTP/AVP %d" % (port, payload_type),
             "a=rtpmap:%d %s" % (payload_type, CODEC_NAMES.get(payload_type, "unknown/8000")),
             "a=ptime:20", "a=sendrecv"]
    return ("\r\n".join(lines) + "\r\n").encode()


def rtp_packet(payload_type, marker, sequence, timestamp, ssrc, payload):
    return struct.pack("!BBHII", 0x80, (0x80 if marker else 0) | payload_type,
                       sequence & 0xFFFF, timestamp & 0xFFFFFFFF, ssrc) + payload


def parse_rtp(data):
    """(marker, payload type, timestamp, payload) of an RTP packet, or None (RTCP, junk)."""
    if len(data) < 12 or data[0] >> 6 != 2 or 192 <= data[1] <= 223:
        return None
    offset = 12 + 4 * (data[0] & 0x0F)
    if data[0] & 0x10:
        if len(data) < offset + 4:
            return None
        offset += 4 + 4 * struct.unpack_from("!H", data, offset + 2)[0]
    end = len(data) - (data[-1] if data[0] & 0x20 else 0)
    if offset > end:
        return None
    timestamp = struct.unpack_from("!I", data, 4)[0]
    return bool(data[1] & 0x80), data[1] & 0x7F, timestamp, data[offset:end]


# --- Behaviours ----------------------------------------------------------------------------

def number_field(entry, name, where, minimum=0.0, allow_none=False):
    value = entry.get(name)
    if value is None and allow_none:
        return None
    if isinstance(value, bool) or not isinstance(value, (int, float)) or value < minimum:
        raise ConfigError("%s: %r must be a number >= %g" % (where, name, minimum))
    return float(value)


def code_field(entry, name, where, low, high, allow_none):
    value = entry.get(name)
    if value is None and allow_none:
        return None
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise ConfigError("%s: %r must be an integer %d..%d" % (where, name, low, high))
    return value


def parse_behaviour(entry, where):
    """A checked behaviour with every field filled; ConfigError naming the bad field."""
    if not isinstance(entry, dict):
        raise ConfigError("%s: a behaviour must be a JSON object" % where)
    unknown = set(entry) - {"media", "codecs", "ring", "final", "reason", "bye_after",
                            "bye_reason", "what"}
    if unknown:
        raise ConfigError("%s: unknown field %r" % (where, sorted(unknown)[0]))
    media = entry.get("media", "echo")
    if media not in MEDIA_MODES:
        raise ConfigError("%s: 'media' must be \"echo\" or \"tone\"" % where)
    codecs = entry.get("codecs", DEFAULT_CODECS[media])
    allowed = DEFAULT_CODECS[media]
    if not isinstance(codecs, list) or not codecs or any(
            isinstance(pt, bool) or pt not in allowed for pt in codecs):
        raise ConfigError("%s: 'codecs' must be a list of payload types from %s"
                          % (where, allowed))
    final = entry.get("final", 200)
    if final is not None and final != 200:
        final = code_field(entry, "final", where, 300, 699, False)
    return {"media": media, "codecs": list(codecs),
            "ring": number_field({"ring": entry.get("ring", 0)}, "ring", where),
            "final": final,
            "reason": code_field(entry, "reason", where, 0, 2**31 - 1, True),
            "bye_after": number_field(entry, "bye_after", where, 0.0, True),
            "bye_reason": code_field(entry, "bye_reason", where, 0, 2**31 - 1, True)}


# --- Timers --------------------------------------------------------------------------------

class Timer:
    def __init__(self, when, action):
        self.when = when
        self.action = action
        self.cancelled = False

    def cancel(self):
        self.cancelled = True


class Retransmission:
    """Sends a datagram at T1, doubling up to T2, until stopped or 64*T1 have passed."""

    def __init__(self, server, sock, wire, destination, on_timeout=None):
        self.server = server
        self.sock = sock
        self.wire = wire
        self.destination = destination
        self.on_timeout = on_timeout
        self.interval = T1
        self.deadline = time.monotonic() + TRANSACTION_LIFETIME
        self.timer = server.later(self.interval, self.fire)

    def fire(self):
        now = time.monotonic()
        if now >= self.deadline:
            if self.on_timeout:
                self.on_timeout()
            return
        self.server.send_wire(self.sock, self.wire, self.destination, retransmission=True)
        self.interval = min(self.interval * 2, T2)
        self.timer = self.server.later(min(self.interval, self.deadline - now), self.fire)

    def stop(self):
        self.timer.cancel()


# --- Calls and media -----------------------------------------------------------------------

class Media:
    """One call's RTP socket: echo returns each packet to its source, tone sends 1 kHz."""

    def __init__(self, server, call, host, payload_type, mode, remote):
        self.server = server
        self.call = call
        self.mode = mode
        self.payload_type = payload_type
        self.remote = remote
        self.symmetric = False
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((host, 0))
        self.sock.setblocking(False)
        self.port = self.sock.getsockname()[1]
        self.ssrc = random.getrandbits(32)
        self.sequence = random.getrandbits(16)
        self.timestamp_base = random.getrandbits(32)
        self.their_first_timestamp = None
        self.timer = None
        self.frame = tone_frame(payload_type) if mode == "tone" else b""
        self.frames_sent = 0
        self.started = None
        server.selector.register(self.sock, selectors.EVENT_READ, ("rtp", self))

    def start(self):
        if self.mode == "tone":
            self.started = time.monotonic()
            self.send_tone()

    def send(self, packet, destination, payload_type):
        try:
            self.sock.sendto(packet, destination)
        except OSError as error:
            self.server.log("rtp send to %s:%d failed: %s" % (destination + (error,)))
            return
        tx = self.call.rtp["tx"]
        tx[str(payload_type)] = tx.get(str(payload_type), 0) + 1

    def send_tone(self):
        now = time.monotonic()
        due = int((now - self.started) / FRAME_SECONDS) + 1
        if due - self.frames_sent > 10:
            self.frames_sent = due - 1  # the loop stalled: skip ahead rather than burst
        while self.frames_sent < due:
            packet = rtp_packet(self.payload_type, self.frames_sent == 0,
                                self.sequence + self.frames_sent,
                                self.timestamp_base + SAMPLES_PER_FRAME * self.frames_sent,
                                self.ssrc, self.frame)
            self.send(packet, self.remote, self.payload_type)
            self.frames_sent += 1
        self.timer = self.server.later(
            self.started + self.frames_sent * FRAME_SECONDS - time.monotonic(), self.send_tone)

    def readable(self):
        try:
            data, source = self.sock.recvfrom(MAX_DATAGRAM)
        except OSError:
            return
        packet = parse_rtp(data)
        if packet is None:
            return
        marker, payload_type, timestamp, payload = packet
        rx = self.call.rtp["rx"]
        rx[str(payload_type)] = rx.get(str(payload_type), 0) + 1
        if self.mode == "tone":
            if not self.symmetric:
                self.symmetric = True
                self.remote = source
            return
        if self.their_first_timestamp is None:
            self.their_first_timestamp = timestamp
        own_timestamp = self.timestamp_base + (timestamp - self.their_first_timestamp)
        self.send(rtp_packet(payload_type, marker, self.sequence, own_timestamp, self.ssrc,
                             payload), source, payload_type)
        self.sequence += 1

    def stop(self):
        if self.timer:
            self.timer.cancel()
        self.server.selector.unregister(self.sock)
        self.sock.close()


class Call:
    def __init__(self, invite, context):
        self.invite = invite
        self.transaction = (invite, context)  # the INVITE being answered (a re-INVITE later)
        self.sock, self.source, self.listen = context
        self.call_id = invite.call_id
        self.branch = invite.via[0].branch
        self.from_user = invite.from_.user
        try:
            self.to_user = urllib.parse.unquote(NameAddr(invite.uri).user)
        except ParseError:
            self.to_user = invite.to.user
        self.to_tag = secrets.token_hex(6)
        self.state = "trying"
        self.codec = None
        self.offered_codec = None
        self.offer = None
        self.final = None
        self.ended_by = None
        self.answered_at = None
        self.ended_at = None
        self.infos = []
        self.rtp = {"rx": {}, "tx": {}}
        self.behaviour = None
        self.last_response = None
        self.final_retransmission = None
        self.acked = False
        self.timers = []
        self.media = None
        self.answer_body = b""
        self.local_cseq = random.randint(1, 10000)
        self.bye_retransmission = None
        self.bye_branch = None

    def duration(self):
        if self.answered_at is None:
            return None
        end = self.ended_at if self.ended_at is not None else time.monotonic()
        return round(end - self.answered_at, 3)

    def status(self):
        return {"call_id": self.call_id, "from": self.from_user, "to": self.to_user,
                "state": self.state, "codec": self.codec, "final": self.final,
                "ended_by": self.ended_by, "duration": self.duration(),
                "infos": list(self.infos),
                "rtp": {"rx": dict(self.rtp["rx"]), "tx": dict(self.rtp["tx"])}}


class Binding:
    def __init__(self, user, uri, expires_at, listen):
        self.user = user
        self.uri = uri
        self.expires_at = expires_at
        self.listen = listen

    def remaining(self):
        return max(0, int(round(self.expires_at - time.monotonic())))


# --- The server ----------------------------------------------------------------------------

class SipServer:
    def __init__(self, options):
        self.options = options
        self.key = None if options.plain else read_key(options.key_file)
        self.users = load_users(options.users)
        self.behaviours = load_behaviours(options.behaviours) if options.behaviours else {}
        self.log_file = open(options.log, "a", buffering=1, encoding="utf-8") if options.log \
            else sys.stderr
        self.secrets = [form for value in self.users.values() for form in (value, value.lower())]
        if self.key:
            self.secrets.append(self.key.decode("ascii"))
        self.nonce_secret = secrets.token_bytes(16)
        self.selector = selectors.DefaultSelector()
        self.timers = []
        self.timer_sequence = itertools.count()
        self.running = True
        self.sip_sockets = []
        for text in options.listen:
            host, port = parse_listen(text)
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                sock.bind((host, port))
            except OSError as error:
                raise ConfigError("cannot bind %s: %s" % (text, error)) from None
            sock.setblocking(False)
            name = "%s:%d" % sock.getsockname()
            self.sip_sockets.append((sock, name))
            self.selector.register(sock, selectors.EVENT_READ, ("sip", (sock, name)))
        self.media_host = options.media_host or self.sip_sockets[0][1].rpartition(":")[0]
        self.control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.control.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            self.control.bind(("127.0.0.1", options.control_port))
        except OSError as error:
            raise ConfigError("cannot bind the control port: %s" % error) from None
        self.control.listen(8)
        self.control.setblocking(False)
        self.selector.register(self.control, selectors.EVENT_READ, ("accept", None))
        self.bindings = []
        self.registers = []
        self.unregisters = []
        self.calls = []
        self.calls_by_id = {}
        self.infos = []
        self.requests = {}
        self.transactions = {}
        self.reject_register = None
        self.client_buffers = {}

    # --- plumbing ---

    def later(self, delay, action):
        timer = Timer(time.monotonic() + max(0.0, delay), action)
        heapq.heappush(self.timers, (timer.when, next(self.timer_sequence), timer))
        return timer

    def log(self, text):
        now = time.time()
        stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(now)) + ".%03d" % (
            int(now * 1000) % 1000)
        for secret in self.secrets:
            text = text.replace(secret, REDACTED)
        try:
            self.log_file.write("%s %s\n" % (stamp, text))
            self.log_file.flush()
        except (OSError, ValueError):
            pass

    def log_message(self, prefix, plain):
        text = plain.decode("utf-8", "replace")
        lines = []
        for line in text.split("\n"):
            name, _, value = line.partition(":")
            if name.strip().lower() in ("authorization", "proxy-authorization"):
                line = name + ": " + redact_credentials(value.strip())
            lines.append(line.rstrip("\r"))
        self.log(prefix + "\n" + "\n".join(lines).rstrip("\n") + "\n")

    def scramble(self, data):
        return data if self.key is None else rc4(self.key, data)

    def send_wire(self, sock, wire, destination, retransmission=False):
        try:
            sock.sendto(wire, destination)
        except OSError as error:
            self.log("send to %s:%d failed: %s" % (destination + (error,)))
            return
        if retransmission:
            self.log("retransmit %d bytes to %s:%d" % ((len(wire),) + destination))

    def send_sip(self, sock, plain, destination):
        """Scrambles once and sends; returns the wire bytes for retransmissions."""
        wire = self.scramble(plain)
        self.log_message("send to %s:%d from %s" % (destination + ("%s:%d" % sock.getsockname(),)),
                         plain)
        self.send_wire(sock, wire, destination)
        return wire

    # --- main loop ---

    def ready_line(self):
        print(json.dumps({"ready": True, "control_port": self.control.getsockname()[1],
                          "listen": [name for _, name in self.sip_sockets]}), flush=True)

    def run(self, max_seconds):
        deadline = time.monotonic() + max_seconds
        self.ready_line()
        self.log("ready: listen %s, control port %d, %s" % (
            ", ".join(name for _, name in self.sip_sockets), self.control.getsockname()[1],
            "plain" if self.key is None else "scrambled"))
        while self.running and time.monotonic() < deadline:
            now = time.monotonic()
            timeout = min(0.2, deadline - now)
            if self.timers:
                timeout = max(0.0, min(timeout, self.timers[0][0] - now))
            for key, _ in self.selector.select(timeout):
                self.guarded(self.dispatch, key)
            now = time.monotonic()
            while self.timers and self.timers[0][0] <= now:
                timer = heapq.heappop(self.timers)[2]
                if not timer.cancelled:
                    self.guarded(timer.action)
        self.log("stopping")

    def guarded(self, action, *args):
        try:
            action(*args)
        except Exception:  # a fault in one handler must not stop the server
            self.log("error: " + traceback.format_exc().strip().replace("\n", "\n    "))

    def dispatch(self, key):
        kind, data = key.data
        if kind == "sip":
            self.read_sip(*data)
        elif kind == "rtp":
            data.readable()
        elif kind == "accept":
            self.accept_control()
        elif kind == "control":
            self.read_control(key.fileobj)

    def read_sip(self, sock, listen):
        try:
            data, source = sock.recvfrom(MAX_DATAGRAM)
        except OSError:
            return
        where = "%s:%d" % source
        if self.key is not None and len(data) < MIN_SCRAMBLED:
            self.log("drop %d-byte datagram from %s" % (len(data), where))
            return
        plain = self.scramble(data)
        try:
            message = parse_message(plain)
        except (ParseError, ValueError) as error:
            self.log("drop %d-byte datagram from %s: %s" % (len(data), where, error))
            return
        self.log_message("recv from %s on %s" % (where, listen), plain)
        context = (sock, source, listen)
        if message.is_request:
            self.on_request(message, context)
        else:
            self.on_response(message)

    # --- responses we send ---

    def build_response(self, request, context, code, headers=(), body=b"", to_tag=None,
                       reason=None):
        lines = ["SIP/2.0 %d %s" % (code, reason or REASONS.get(code, "Unknown"))]
        vias = request.values("via")
        lines.append("Via: " + request.via[0].answered_from(context[1]))
        lines.extend("Via: " + via for via in vias[1:])
        lines.append("From: " + request.get("from"))
        to = request.get("to")
        if to_tag and code > 100 and request.to.tag is None:
            to += ";tag=" + to_tag
        lines.append("To: " + to)
        lines.append("Call-ID: " + request.call_id)
        lines.append("CSeq: %d %s" % (request.cseq, request.cseq_method))
        if request.method == "INVITE" and 100 < code < 300:
            lines.extend("Record-Route: " + route for route in request.values("record-route"))
        lines.extend("%s: %s" % header for header in headers)
        lines.append("Content-Length: %d" % len(body))
        return ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8") + body

    def transaction_key(self, request):
        via = request.via[0]
        method = "INVITE" if request.method == "ACK" else request.method
        return (via.branch, via.host, via.port, method, request.call_id, request.cseq)

    def respond(self, request, context, code, headers=(), body=b"", to_tag=None, reason=None):
        """Answers a non-INVITE request and keeps the bytes for its retransmissions."""
        plain = self.build_response(request, context, code, headers, body,
                                    to_tag or secrets.token_hex(6), reason)
        wire = self.send_sip(context[0], plain, context[1])
        self.transactions[self.transaction_key(request)] = (wire, time.monotonic())
        return wire

    def expire_transactions(self):
        limit = time.monotonic() - TRANSACTION_LIFETIME
        for key in [key for key, (_, when) in self.transactions.items() if when < limit]:
            del self.transactions[key]

    # --- requests ---

    def on_request(self, request, context):
        if request.method != "ACK":
            self.expire_transactions()
            cached = self.transactions.get(self.transaction_key(request))
            if cached is not None and request.method != "INVITE":
                self.send_wire(context[0], cached[0], context[1], retransmission=True)
                return
        handler = {"REGISTER": self.on_register, "INVITE": self.on_invite, "ACK": self.on_ack,
                   "BYE": self.on_bye, "CANCEL": self.on_cancel, "INFO": self.on_info,
                   "OPTIONS": self.on_options}.get(request.method)
        if handler is None:
            self.count(request.method)
            self.respond(request, context, 501)
            return
        handler(request, context)

    def count(self, method):
        self.requests[method] = self.requests.get(method, 0) + 1

    def on_options(self, request, context):
        self.count("OPTIONS")
        self.respond(request, context, 200, [("Allow", ALLOW), ("Accept", "application/sdp")])

    # --- registration ---

    def nonce(self):
        stamp = "%08x" % int(time.time())
        return stamp + hmac.new(self.nonce_secret, stamp.encode(), "sha256").hexdigest()[:24]

    def nonce_is_ours(self, nonce):
        stamp, mac = nonce[:8], nonce[8:]
        expected = hmac.new(self.nonce_secret, stamp.encode(), "sha256").hexdigest()[:24]
        return hmac.compare_digest(mac, expected)

    def challenge(self, stale=False):
        value = 'Digest realm="%s", nonce="%s", algorithm=MD5' % (self.options.realm,
                                                                  self.nonce())
        if self.options.qop:
            value += ', qop="auth"'
        if stale:
            value += ", stale=TRUE"
        return [("WWW-Authenticate", value)]

    def check_digest(self, request, user):
        """None when the credentials are good, else (code, headers) to answer with."""
        credentials = parse_digest(request.get("authorization"))
        needed = ("username", "realm", "nonce", "uri", "response")
        if credentials is None or any(not credentials.get(name) for name in needed):
            self.log("malformed Authorization for %s" % user)
            return 403, []
        if credentials["username"] != user or credentials["realm"] != self.options.realm:
            self.log("Authorization names user %r realm %r" % (credentials["username"],
                                                                credentials["realm"]))
            return 403, []
        if credentials.get("algorithm", "MD5").upper() != "MD5":
            return 403, []
        if not self.nonce_is_ours(credentials["nonce"]):
            return 401, self.challenge(stale=True)
        ha1 = md5_hex("%s:%s:%s" % (user, self.options.realm, self.users[user]))
        ha2 = md5_hex("%s:%s" % (request.method, credentials["uri"]))
        qop = credentials.get("qop")
        if qop is not None:
            if qop.lower() != "auth" or not credentials.get("nc") or not credentials.get("cnonce"):
                return 403, []
            expected = md5_hex(":".join((ha1, credentials["nonce"], credentials["nc"],
                                         credentials["cnonce"], qop, ha2)))
        else:
            expected = md5_hex("%s:%s:%s" % (ha1, credentials["nonce"], ha2))
        if not hmac.compare_digest(expected, credentials["response"].lower()):
            self.log("wrong digest for %s" % user)
            return 403, []
        return None

    def live_bindings(self, user=None):
        now = time.monotonic()
        self.bindings = [binding for binding in self.bindings if binding.expires_at > now]
        return [binding for binding in self.bindings if user is None or binding.user == user]

    def on_register(self, request, context):
        self.count("REGISTER")
        user = request.to.user
        record = {"user": user, "code": None, "expires": None,
                  "quser_agent": request.has("quser-agent"),
                  "qbackground": request.has("qbackground")}
        self.registers.append(record)
        requested_default = request.get("expires")
        contacts = []
        try:
            contacts = [NameAddr(text) if text != "*" else None
                        for text in request.values("contact")]
            default = int(requested_default) if requested_default is not None else 3600
        except (ParseError, ValueError):
            record["code"] = 400
            self.respond(request, context, 400)
            return
        requested = [requested_expiry(contact, default) for contact in contacts]
        record["expires"] = requested[0] if requested else default
        if self.reject_register is not None:
            record["code"] = self.reject_register
            self.respond(request, context, self.reject_register)
            return
        if user not in self.users:
            record["code"] = 404
            self.respond(request, context, 404)
            return
        if request.get("authorization") is None:
            record["code"] = 401
            self.respond(request, context, 401, self.challenge())
            return
        refused = self.check_digest(request, user)
        if refused is not None:
            record["code"] = refused[0]
            self.respond(request, context, refused[0], refused[1])
            return
        removed = False
        for contact, expires in zip(contacts, requested):
            if contact is None:
                if expires == 0:
                    self.bindings = [b for b in self.bindings if b.user != user]
                    removed = True
                continue
            self.bindings = [b for b in self.bindings if not (b.user == user and
                                                              b.uri == contact.uri)]
            if expires == 0:
                removed = True
                continue
            granted = min(expires, self.options.expires)
            record["expires"] = granted
            self.bindings.append(Binding(user, contact.uri, time.monotonic() + granted,
                                         context[2]))
        if removed:
            self.unregisters.append(user)
            if not any(expires for expires in requested):
                record["expires"] = 0
        record["code"] = 200
        headers = [("Contact", "<%s>;expires=%d" % (binding.uri, binding.remaining()))
                   for binding in self.live_bindings(user)]
        headers.append(("Date", time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime())))
        self.respond(request, context, 200, headers)

    # --- calls ---

    def our_contact(self, call):
        return "<sip:%s@%s>" % (call.to_user or "server", call.listen)

    def send_call_response(self, call, code, headers=(), body=b""):
        """Answers the call's current INVITE; finals are retransmitted until the ACK."""
        request, context = call.transaction
        plain = self.build_response(request, context, code, headers, body, call.to_tag)
        wire = self.send_sip(context[0], plain, context[1])
        call.last_response = wire
        if code >= 200:
            if request is call.invite:
                call.final = code
            call.acked = False
            if call.final_retransmission:
                call.final_retransmission.stop()
            call.final_retransmission = Retransmission(
                self, context[0], wire, context[1],
                (lambda: self.no_ack(call)) if code < 300 else None)

    def no_ack(self, call):
        self.log("no ACK for the 200 of %s" % call.call_id)
        if call.state == "answered":
            self.send_bye(call, None)

    def on_invite(self, request, context):
        existing = self.calls_by_id.get(request.call_id)
        if request.to.tag is not None:
            self.on_reinvite(existing, request, context)
            return
        if existing is not None and (existing.branch == request.via[0].branch or
                                     existing.state in ("trying", "ringing")):
            self.repeat_last_response(existing, context)
            return
        self.count("INVITE")
        call = Call(request, context)
        self.calls.append(call)
        self.calls_by_id[call.call_id] = call
        self.send_call_response(call, 100)
        if self.key is not None and not self.live_bindings(call.from_user):
            self.reject(call, 403, None)
            return
        behaviour = self.behaviours.get(last_digits(call.to_user))
        if behaviour is None:
            self.reject(call, 404, None)
            return
        call.behaviour = behaviour
        try:
            call.offer = SdpOffer(request.body)
            codec = next((pt for pt in behaviour["codecs"] if pt in call.offer.payload_types),
                         None)
        except ParseError as error:
            self.log("INVITE %s: %s" % (call.call_id, error))
            codec = None
        if behaviour["final"] == 200 and codec is None:
            self.reject(call, 488, None)
            return
        call.offered_codec = codec
        if behaviour["ring"] > 0:
            call.state = "ringing"
            self.send_call_response(call, 180, [("Contact", self.our_contact(call))])
            call.timers.append(self.later(behaviour["ring"], lambda: self.final_answer(call)))
        else:
            self.final_answer(call)

    def repeat_last_response(self, call, context):
        if call.last_response is not None:
            self.send_wire(context[0], call.last_response, context[1], retransmission=True)

    def on_reinvite(self, call, request, context):
        """A re-INVITE in an answered call gets the answer it already has."""
        if call is None or call.to_tag != request.to.tag or call.state != "answered":
            self.count("INVITE")
            self.respond(request, context, 481)
            return
        if request.via[0].branch == call.transaction[0].via[0].branch:
            self.repeat_last_response(call, context)
            return
        self.count("INVITE")
        call.transaction = (request, context)
        self.send_call_response(call, 200, self.answer_headers(call), call.answer_body)

    def final_answer(self, call):
        if call.state not in ("trying", "ringing"):
            return
        final = call.behaviour["final"]
        if final is None:
            return
        if final != 200:
            self.reject(call, final, call.behaviour["reason"])
            return
        offer = call.offer
        call.codec = call.offered_codec
        call.media = Media(self, call, self.media_host, call.codec, call.behaviour["media"],
                           (offer.address, offer.port))
        call.answer_body = answer_sdp(self.media_host, call.media.port, call.codec,
                                      random.randint(1, 2**31))
        call.state = "answered"
        call.answered_at = time.monotonic()
        self.send_call_response(call, 200, self.answer_headers(call), call.answer_body)
        call.media.start()
        if call.behaviour["bye_after"] is not None:
            call.timers.append(self.later(call.behaviour["bye_after"],
                                          lambda: self.send_bye(call,
                                                                call.behaviour["bye_reason"])))

    def answer_headers(self, call):
        return [("Contact", self.our_contact(call)), ("Allow", ALLOW),
                ("Content-Type", "application/sdp")]

    def reject(self, call, code, reason):
        call.state = "rejected"
        headers = [("QRelease-Reason", str(reason))] if reason is not None else []
        self.send_call_response(call, code, headers)

    def end_call(self, call, state, ended_by):
        call.state = state
        call.ended_by = ended_by
        call.ended_at = time.monotonic()
        for timer in call.timers:
            timer.cancel()
        if call.media:
            call.media.stop()
            call.media = None
        self.log("call %s %s by %s after %s s" % (call.call_id, state, ended_by,
                                                  call.duration()))

    def find_dialog(self, request):
        call = self.calls_by_id.get(request.call_id)
        if call is None:
            return None
        tags = (request.to.tag, request.from_.tag)
        return call if call.to_tag in tags else None

    def on_ack(self, request, context):
        call = self.calls_by_id.get(request.call_id)
        if call is None or call.acked or request.cseq != call.transaction[0].cseq:
            return
        self.count("ACK")
        call.acked = True
        if call.final_retransmission:
            call.final_retransmission.stop()

    def on_bye(self, request, context):
        self.count("BYE")
        call = self.find_dialog(request)
        if call is None:
            self.respond(request, context, 481)
            return
        self.respond(request, context, 200, to_tag=call.to_tag)
        if call.state == "answered":
            self.end_call(call, "ended", "client")

    def on_cancel(self, request, context):
        self.count("CANCEL")
        call = self.calls_by_id.get(request.call_id)
        if call is None or call.branch != request.via[0].branch:
            self.respond(request, context, 481)
            return
        self.respond(request, context, 200, to_tag=call.to_tag)
        if call.state in ("trying", "ringing"):
            reason = call.behaviour["reason"] if call.behaviour else None
            self.end_call(call, "cancelled", "cancel")
            headers = [("QRelease-Reason", str(reason))] if reason is not None else []
            self.send_call_response(call, 487, headers)

    def on_info(self, request, context):
        self.count("INFO")
        call = self.find_dialog(request)
        if call is None:
            self.respond(request, context, 481)
            return
        body = request.body.decode("utf-8", "replace")
        call.infos.append(body)
        self.infos.append(body)
        self.respond(request, context, 200, to_tag=call.to_tag)

    def send_bye(self, call, reason):
        """Hangs up an answered call from our side, in its dialog."""
        if call.state != "answered":
            return
        invite = call.invite
        contacts = invite.values("contact")
        target = NameAddr(contacts[0]).uri if contacts else invite.from_.uri
        routes = invite.values("record-route")
        destination = call.source
        if routes:
            try:
                destination = split_host_port(NameAddr(routes[0]).hostport)
            except ParseError:
                pass
        call.local_cseq += 1
        call.bye_branch = "z9hG4bK" + secrets.token_hex(8)
        host, port = call.sock.getsockname()
        lines = ["BYE %s SIP/2.0" % target,
                 "Via: SIP/2.0/UDP %s:%d;rport;branch=%s" % (host, port, call.bye_branch),
                 "Max-Forwards: 70"]
        lines.extend("Route: " + route for route in routes)
        lines += ["From: %s;tag=%s" % (invite.get("to"), call.to_tag),
                  "To: " + invite.get("from"),
                  "Call-ID: " + call.call_id,
                  "CSeq: %d BYE" % call.local_cseq]
        if reason is not None:
            lines.append("QRelease-Reason: %d" % reason)
        lines.append("Content-Length: 0")
        self.end_call(call, "ended", "server")
        plain = ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8")
        wire = self.send_sip(call.sock, plain, destination)
        call.bye_retransmission = Retransmission(self, call.sock, wire, destination)

    def on_response(self, response):
        call = self.calls_by_id.get(response.call_id)
        if call and call.bye_branch and response.via[0].branch == call.bye_branch \
                and response.code >= 200 and call.bye_retransmission:
            call.bye_retransmission.stop()

    # --- control channel ---

    def accept_control(self):
        try:
            connection, _ = self.control.accept()
        except OSError:
            return
        connection.settimeout(5.0)
        self.client_buffers[connection] = b""
        self.selector.register(connection, selectors.EVENT_READ, ("control", None))

    def close_control(self, connection):
        self.selector.unregister(connection)
        self.client_buffers.pop(connection, None)
        connection.close()

    def read_control(self, connection):
        try:
            data = connection.recv(65536)
        except OSError:
            data = b""
        if not data:
            self.close_control(connection)
            return
        buffer = self.client_buffers[connection] + data
        while b"\n" in buffer:
            line, buffer = buffer.split(b"\n", 1)
            if not line.strip():
                continue
            reply = self.control_reply(line)
            try:
                connection.sendall((json.dumps(reply) + "\n").encode("utf-8"))
            except OSError:
                self.close_control(connection)
                return
            if not self.running:
                return
        if len(buffer) > MAX_CONTROL_LINE:
            self.close_control(connection)
            return
        self.client_buffers[connection] = buffer

    def control_reply(self, line):
        try:
            command = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            return {"ok": False, "error": "not a JSON line"}
        if not isinstance(command, dict):
            return {"ok": False, "error": "not a JSON object"}
        name = command.get("cmd")
        self.log("control: %s" % json.dumps(command)[:500])
        if name == "status":
            return self.status()
        if name == "set":
            number = command.get("number")
            if not isinstance(number, str) or not number:
                return {"ok": False, "error": "'number' must be a non-empty text"}
            if command.get("behaviour") is None:
                self.behaviours.pop(last_digits(number), None)
                return {"ok": True}
            try:
                behaviour = parse_behaviour(command.get("behaviour"), "behaviour")
            except ConfigError as error:
                return {"ok": False, "error": str(error)}
            self.behaviours[last_digits(number)] = behaviour
            return {"ok": True}
        if name == "reject_register":
            code = command.get("code")
            if isinstance(code, bool) or not isinstance(code, int) or not 300 <= code <= 699:
                return {"ok": False, "error": "'code' must be an integer 300..699"}
            self.reject_register = code
            return {"ok": True}
        if name == "accept_register":
            self.reject_register = None
            return {"ok": True}
        if name == "quit":
            self.running = False
            return {"ok": True}
        return {"ok": False, "error": "unknown command %r" % (name,)}

    def status(self):
        return {"ok": True,
                "bindings": [{"user": b.user, "contact": "<%s>" % b.uri,
                              "expires": b.remaining(), "listen": b.listen}
                             for b in self.live_bindings()],
                "registers": [dict(record) for record in self.registers],
                "unregisters": list(self.unregisters),
                "calls": [call.status() for call in self.calls],
                "infos": list(self.infos),
                "requests": dict(self.requests)}

    def close(self):
        for call in self.calls:
            if call.media:
                call.media.stop()
                call.media = None
        for sock, _ in self.sip_sockets:
            sock.close()
        for connection in list(self.client_buffers):
            self.close_control(connection)
        self.control.close()
        if self.log_file is not sys.stderr:
            self.log_file.close()


def requested_expiry(contact, default):
    """A Contact's own expires= (None: the wildcard), else the request's default."""
    value = param(contact.params, "expires") if contact is not None else None
    return int(value) if value is not None and value.isdigit() else default


def parse_listen(text):
    host, sep, port = text.rpartition(":")
    try:
        socket.inet_aton(host)
        value = int(port)
    except (OSError, ValueError):
        value = -1
    if not sep or not 0 <= value < 65536:
        raise ConfigError("--listen must be an IPv4 HOST:PORT, got %r" % text)
    return host, value


def load_json(path, what):
    try:
        with open(path, encoding="utf-8") as handle:
            return json.load(handle)
    except (OSError, ValueError) as error:
        raise ConfigError("cannot read the %s file %s: %s" % (what, path, error)) from None


def load_users(path):
    entries = load_json(path, "users")
    if not isinstance(entries, list):
        raise ConfigError("the users file must hold a JSON list")
    users = {}
    for index, entry in enumerate(entries):
        where = "users[%d]" % index
        if not isinstance(entry, dict):
            raise ConfigError(where + " must be a JSON object")
        number, md5 = entry.get("number"), entry.get("md5")
        if not isinstance(number, str) or not number:
            raise ConfigError(where + ": 'number' must be a non-empty text")
        if not isinstance(md5, str) or not re.fullmatch(r"[0-9A-F]{32}", md5):
            raise ConfigError(where + ": 'md5' must be 32 upper-case hex digits")
        users[number] = md5
    return users


def load_behaviours(path):
    table = load_json(path, "behaviours")
    if not isinstance(table, dict):
        raise ConfigError("the behaviours file must hold a JSON object")
    return {last_digits(number): parse_behaviour(entry, "behaviours[%s]" % number)
            for number, entry in table.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", action="append", required=True,
                        help="HOST:PORT to serve SIP on (repeatable; port 0 = a free port)")
    parser.add_argument("--key-file", help="the 8-byte scrambling key (not with --plain)")
    parser.add_argument("--users", required=True,
                        help='JSON list of {"number": ..., "md5": <upper-case MD5 hex>}')
    parser.add_argument("--realm", default="vudozad")
    parser.add_argument("--expires", type=int, default=3600, help="longest granted expiry")
    parser.add_argument("--qop", action="store_true", help='challenge with qop="auth"')
    parser.add_argument("--behaviours", help="JSON object: number -> behaviour")
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--log", help="message log (default: stderr)")
    parser.add_argument("--plain", action="store_true", help="no scrambling (behind a proxy)")
    parser.add_argument("--max-seconds", type=float, default=86400.0)
    parser.add_argument("--media-host", help="address of the RTP sockets")
    options = parser.parse_args()
    if options.plain == bool(options.key_file):
        parser.error("give exactly one of --key-file and --plain")
    if options.expires < 1:
        parser.error("--expires must be at least 1")
    try:
        server = SipServer(options)
    except (ConfigError, ValueError) as error:
        print("sip_server.py: %s" % error, file=sys.stderr)
        sys.exit(2)

    def stop(_signum, _frame):
        server.running = False

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        server.run(options.max_seconds)
    finally:
        server.close()


if __name__ == "__main__":
    main()
