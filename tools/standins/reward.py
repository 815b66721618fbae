#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stand-in for the maker's reward service, on loopback.

POST /qe-beacon/voip/presentCharge.do with the signed form
phoneNumber, channelCode, timestamp, nonce, signature. The signature is checked with the
channel's key from --keys (a property list mapping channel codes to key texts), the nonce range,
the time window and a replay cache; the first request of a phone, channel and day is credited.
Replies are JSON: {"resultCode":0,"resultMessage":{"status":1|0, <channel flags>}} or
{"resultCode":1,"resultMessage":"<reason>"}. With --credits FILE the credits are read from and
kept in FILE (JSON: phone -> day -> channel codes), so a restart credits nothing twice a day.
"""

import base64
import datetime
import hashlib
import hmac
import json
import os
import plistlib
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standin_http  # noqa: E402

PATH = "/qe-beacon/voip/presentCharge.do"
FIELDS = ("phoneNumber", "channelCode", "timestamp", "nonce", "signature")
# Channel code -> the reply's flag for it (the day's first login has none).
FLAGS = {
    "ios_login": None,
    "ios_share_wenxin_friends": "shareWenxinFriends",
    "ios_share_wenxin_moments": "shareWenxinMoments",
    "ios_share_wenbo": "shareWenbo",
    "ios_share_sms_friends": "shareSMSFriends",
}
NONCE_MIN, NONCE_MAX = 10000, 99998


def signature(key, timestamp, nonce):
    """Base64 of HMAC-SHA1(key, timestamp text + nonce digits), both UTF-8."""
    digest = hmac.new(key.encode("utf-8"), (timestamp + nonce).encode("utf-8"), hashlib.sha1)
    return base64.b64encode(digest.digest()).decode("ascii")


def parse_form(body):
    """{name: value} from the form text, or (None, reason)."""
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError:
        return None, "body is not UTF-8"
    fields = {}
    for part in text.split("&"):
        name, sep, value = part.partition("=")
        if not sep:
            return None, f"malformed field {name[:32]!r}"
        try:
            value = urllib.parse.unquote(value, errors="strict")
        except UnicodeDecodeError:
            return None, f"field {name[:32]!r} is not UTF-8"
        if name in fields:
            return None, f"field {name[:32]!r} given twice"
        fields[name] = value
    return fields, None


class Service:
    """The credits granted and the requests seen; shared by the server's threads."""

    def __init__(self, options, keys, credited):
        self.options = options
        self.keys = keys
        self.lock = threading.Lock()
        self.seen = set()  # (timestamp, nonce) of accepted signatures
        self.credited = credited  # (phone, day) -> set of channel codes

    def now_ms(self):
        if self.options.clock_ms is not None:
            return self.options.clock_ms
        return int(time.time() * 1000)

    def judge(self, fields):
        """(status, flags) for an accepted request, or (None, reason)."""
        missing = [name for name in FIELDS if name not in fields]
        if missing:
            return None, "missing " + ", ".join(missing)
        channel = fields["channelCode"]
        key = self.keys.get(channel)
        if channel not in FLAGS or key is None:
            return None, "unknown channel"
        phone, stamp, nonce = fields["phoneNumber"], fields["timestamp"], fields["nonce"]
        if len(phone) != 11 or not phone.isascii() or not phone.isdigit():
            return None, "phoneNumber is not 11 digits"
        if not (nonce.isascii() and nonce.isdigit() and NONCE_MIN <= int(nonce) <= NONCE_MAX):
            return None, "nonce out of range"
        if not (stamp.isascii() and stamp.isdigit()) or len(stamp) > 16:
            return None, "timestamp is not a number"
        now = self.now_ms()
        if abs(now - int(stamp)) > self.options.window * 1000:
            return None, "stale timestamp"
        if not hmac.compare_digest(fields["signature"], signature(key, stamp, nonce)):
            return None, "bad signature"
        day = datetime.datetime.fromtimestamp(now / 1000, datetime.timezone.utc).date().isoformat()
        with self.lock:
            if (stamp, nonce) in self.seen:
                return None, "replay"
            self.seen.add((stamp, nonce))
            done = self.credited.setdefault((phone, day), set())
            status = 0 if channel in done else 1
            done.add(channel)
            if status and self.options.credits:
                try:
                    save_credits(self.options.credits, self.credited)
                except OSError as error:  # the credit holds while this process runs
                    print(f"reward service: cannot keep the credits in {self.options.credits}: "
                          f"{error}", file=sys.stderr, flush=True)
            flags = {flag: int(code in done) for code, flag in FLAGS.items() if flag}
        return status, flags


class Handler(standin_http.Handler):
    def answer(self, record, payload):
        self.server.log.write(record)
        self.reply(200, json.dumps(payload, ensure_ascii=False), "application/json; charset=utf-8")

    def refuse(self, record, reason):
        record.update(resultCode=1, reason=reason)
        self.answer(record, {"resultCode": 1, "resultMessage": reason})

    def do_GET(self):
        record = {"method": self.command, "path": self.path}
        if urllib.parse.urlsplit(self.path).path != PATH:
            record.update(status=404)
            self.server.log.write(record)
            self.reply(404, "no such path\n", "text/plain; charset=utf-8")
            return
        self.refuse(record, "POST with a form body is required")

    def do_POST(self):
        record = {"method": "POST", "path": self.path}
        if urllib.parse.urlsplit(self.path).path != PATH:
            self.read_body()
            record.update(status=404)
            self.server.log.write(record)
            self.reply(404, "no such path\n", "text/plain; charset=utf-8")
            return
        body = self.read_body()
        if body is None:
            self.close_connection = True
            self.refuse(record, "bad Content-Length")
            return
        if not body:
            self.refuse(record, "no body")
            return
        fields, reason = parse_form(body)
        if fields is None:
            self.refuse(record, reason)
            return
        record.update(channelCode=fields.get("channelCode"), phoneNumber=fields.get("phoneNumber"))
        status, detail = self.server.state.judge(fields)
        if status is None:
            self.refuse(record, detail)
            return
        record.update(resultCode=0, status=status)
        self.answer(record, {"resultCode": 0, "resultMessage": dict(status=status, **detail)})


def load_keys(path):
    with open(path, "rb") as f:
        keys = plistlib.load(f)
    if not isinstance(keys, dict) or not all(isinstance(v, str) for v in keys.values()):
        raise ValueError("--keys must be a dictionary of channel codes to key texts")
    return keys


def load_credits(path):
    """{(phone, day): set of channel codes} from the credits file; empty when there is none."""
    try:
        with open(path, encoding="utf-8") as f:
            stored = json.load(f)
    except FileNotFoundError:
        return {}
    if not isinstance(stored, dict) or not all(
            isinstance(days, dict) and all(isinstance(codes, list) for codes in days.values())
            for days in stored.values()):
        raise ValueError("it must map phone numbers to days to lists of channel codes")
    return {(phone, day): set(codes) for phone, days in stored.items()
            for day, codes in days.items()}


def save_credits(path, credited):
    stored = {}
    for (phone, day), codes in credited.items():
        stored.setdefault(phone, {})[day] = sorted(codes)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(stored, f, indent=2)
        f.write("\n")
    os.replace(tmp, path)


def main():
    parser = standin_http.argument_parser(__doc__.splitlines()[0])
    parser.add_argument("--keys", required=True, help="property list: channel code -> key")
    parser.add_argument("--window", type=int, default=600, help="accepted clock skew, seconds")
    parser.add_argument("--clock-ms", type=int, help="pin the service's clock (ms since 1970)")
    parser.add_argument("--credits", help="JSON file the credits are kept in between runs")
    options = parser.parse_args()
    try:
        keys = load_keys(options.keys)
    except (OSError, ValueError, plistlib.InvalidFileException) as error:
        parser.error(f"cannot read --keys: {error}")
    credited = {}
    if options.credits:
        try:
            credited = load_credits(options.credits)
        except (OSError, ValueError) as error:
            parser.error(f"cannot read --credits {options.credits}: {error}")
    standin_http.serve(options, Handler, "reward service", Service(options, keys, credited))


if __name__ == "__main__":
    main()
