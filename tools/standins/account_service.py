#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stand-in for the vendor's account service and login-token service, on loopback.

Serves GET /httpservice?<signed query> with small XML replies and GET /getlogintoken1 with a
login token. Every command's signature is checked, wrapped passwords are unwrapped and compared,
and issued SMS codes are written to the log so a person trying the dialer can read them.
Control routes under /_standin/ let tests read the request log and script faults.
"""

import argparse
import base64
import hashlib
import json
import random
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from Cryptodome.Cipher import DES

from standin_http import write_port_file

# Root element names vary across the service's replies; clients must not depend on them.
ROOT_NAMES = {"sdkgetcode": "response", "sdkcheckcode": "root"}
UNKNOWN_COMMAND_CODE = 101
OVERSIZE_BYTES = 1100 * 1024
# A user's minutes when the users file gives none ("freeMinutes", "paidMinutes").
DEFAULT_FREE_MINUTES = 80
DEFAULT_PAID_MINUTES = 300


def make_sign(signing_strings):
    """XOR of the MD5 digests of the signing strings, as 32 lower-case hex digits."""
    acc = bytearray(16)
    for text in signing_strings:
        digest = hashlib.md5(text.encode("utf-8")).digest()
        for i in range(16):
            acc[i] ^= digest[i]
    return acc.hex()


def md5_upper(password):
    return hashlib.md5(password.encode("utf-8")).hexdigest().upper()


def des_key(password_key):
    """The wrapping key: the key text read as Base64, its first 8 bytes."""
    return base64.b64decode(password_key, validate=False)[:8]


def wrap_password(password, password_key):
    data = base64.b64decode(md5_upper(password))
    pad = 8 - len(data) % 8
    cipher = DES.new(des_key(password_key), DES.MODE_ECB)
    return base64.b64encode(cipher.encrypt(data + bytes([pad]) * pad)).decode("ascii")


def unwrap_password(wrapped, password_key):
    """The upper-case MD5 hex the client wrapped, or None when the value does not unwrap."""
    try:
        raw = base64.b64decode(wrapped, validate=True)
        if not raw or len(raw) % 8:
            return None
        plain = DES.new(des_key(password_key), DES.MODE_ECB).decrypt(raw)
        pad = plain[-1]
        if pad < 1 or pad > 8 or plain[-pad:] != bytes([pad]) * pad:
            return None
        return base64.b64encode(plain[:-pad]).decode("ascii")
    except (ValueError, TypeError):
        return None


def parse_query(query):
    """[(name, decoded value)] in order, from a raw query string."""
    pairs = []
    for part in query.split("&"):
        if not part:
            continue
        name, _, value = part.partition("=")
        pairs.append((name, urllib.parse.unquote(value, errors="strict")))
    return pairs


def check_sign(pairs, signing_key):
    if not pairs or pairs[-1][0] != "sign":
        return False
    expected = make_sign(name + signing_key + value for name, value in pairs[:-1])
    return expected == pairs[-1][1]


class Service:
    """The service's state; every method runs under one lock."""

    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None
        self.reset()

    def reset(self):
        self.users = {}
        self.next_seq = 1
        for user in self.load_users():
            self.users[user["phone"]] = {
                "uid": str(user["uid"]),
                "number": str(user["number"]),
                "password": md5_upper(user["password"]) if user.get("password") else None,
                "freeMinutes": str(user.get("freeMinutes", DEFAULT_FREE_MINUTES)),
                "paidMinutes": str(user.get("paidMinutes", DEFAULT_PAID_MINUTES)),
            }
            self.next_seq += 1
        self.codes = {}
        self.sms_today = {}
        self.tokens = set()
        self.request_log = []
        self.next_fault = None
        self.next_token = None

    def load_users(self):
        if not self.args.users:
            return []
        with open(self.args.users, encoding="utf-8") as f:
            return json.load(f)

    def log(self, line):
        stamp = time.strftime("%Y-%m-%d %H:%M:%S")
        text = f"{stamp} {line}"
        print(text, file=sys.stderr, flush=True)
        if self.log_file:
            self.log_file.write(text + "\n")
            self.log_file.flush()

    def take_fault(self, cmd):
        """The scripted fault when it is for this command (any command when it names none)."""
        fault = self.next_fault
        if not fault or fault.get("cmd", cmd) != cmd:
            return {}
        self.next_fault = None
        return fault

    def issue_token(self):
        spec, self.next_token = self.next_token, None
        token = "".join(random.choice("0123456789ABCDEF") for _ in range(40))
        if spec and spec.get("invalidUtf8"):
            return b"\xff\xfe" + token.encode("ascii")
        length = int(spec.get("length", 32)) if spec else 32
        token = token[:length]
        if len(token) >= 32:
            self.tokens.add(token[:32])
        return token.encode("ascii")

    def user_by_account(self, pairs):
        if "number" in pairs:
            for phone, user in self.users.items():
                if user["number"] == pairs["number"]:
                    return phone, user
            return None, None
        phone = pairs.get("name")
        return phone, self.users.get(phone)

    def command(self, pairs):
        """(result code, [(element, text)], [ware dicts]) for one verified command."""
        values = dict(pairs)
        cmd = values.get("cmd", "")
        phone = values.get("phone") or values.get("name")
        if cmd == "sdkgetcode":
            kind = values.get("type", "")
            if not phone:
                return 302, [], []
            if kind == "3" and phone in self.users:
                return 301, [], []
            if kind == "2" and phone not in self.users:
                return 303, [], []
            day = time.strftime("%Y-%m-%d")
            sent = self.sms_today.get((phone, day), 0)
            if sent >= self.args.daily_sms_limit:
                return 503, [], []
            self.sms_today[(phone, day)] = sent + 1
            code = self.args.fixed_code or "%06d" % random.randrange(1000000)
            self.codes[(phone, kind)] = code
            self.log(f"SMS code for {phone} (type {kind}): {code}")
            return 1, [], []
        if cmd == "sdkcheckcode":
            if not values.get("code"):
                return 501, [], []
            if self.codes.get((phone, values.get("type", ""))) != values["code"]:
                return 502, [], []
            return 1, [], []
        if cmd == "sdkregorlogin":
            code = values.get("code")
            if not code or code not in (self.codes.get((phone, "3")), self.codes.get((phone, "2"))):
                return 502, [], []
            is_new = phone not in self.users
            if is_new:
                self.users[phone] = {"uid": str(10000 + self.next_seq),
                                     "number": "95013%06d" % self.next_seq, "password": None,
                                     "freeMinutes": str(DEFAULT_FREE_MINUTES),
                                     "paidMinutes": str(DEFAULT_PAID_MINUTES)}
                self.next_seq += 1
            user = self.users[phone]
            return 1, [("isnew", "true" if is_new else "false"), ("number", user["number"]),
                       ("name", phone), ("uid", user["uid"])], []
        if cmd == "sdksetpwd":
            token = values.get("token")
            if token not in self.tokens:
                return self.args.bad_token_code, [], []
            self.tokens.discard(token)
            if phone not in self.users:
                return 303, [], []
            digest = unwrap_password(values.get("newpwd", ""), self.args.password_key)
            if digest is None:
                return 403, [], []
            self.users[phone]["password"] = digest
            return 1, [], []
        if cmd == "sdkgetuserinfo":
            phone, user = self.user_by_account(values)
            if user is None:
                return 304, [], []
            if not values.get("password"):
                return 401, [], []
            digest = unwrap_password(values["password"], self.args.password_key)
            if digest is None or digest != user["password"]:
                return 402, [], []
            return 1, [("number", user["number"]), ("name", phone), ("uid", user["uid"])], []
        if cmd == "sdkgetusablebizdetail":
            user = next((u for u in self.users.values() if u["uid"] == values.get("uid")), None)
            if user is None:
                return 304, [], []
            wares = [
                {"name": "每日赠送", "biz": "20分钟", "expiredate": "1767225600", "type": "0"},
                {"name": "包月套餐", "biz": "300分钟", "expiredate": "1769904000", "type": "1"},
            ]
            return 1, [("freethreshold", user["freeMinutes"]),
                       ("paythreshold", user["paidMinutes"])], wares
        return UNKNOWN_COMMAND_CODE, [], []


def xml_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def render(cmd, code, fields, wares, fault):
    """The reply document, with the fault's variants applied."""
    result_texts = fault.get("twoResults") or [fault.get("resultText", str(code))]
    user = fault.get("user", {})
    plan = fault.get("plan", {})
    omit = set(user.get("omit", [])) | set(plan.get("omit", []))
    if "isnew" in user:
        fields = [(k, user["isnew"] if k == "isnew" else v) for k, v in fields]
    if "wares" in plan:
        wares = plan["wares"]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>']
    root = ROOT_NAMES.get(cmd, "rsp")
    lines.append(f"<{root}>")
    for text in result_texts:
        lines.append(f"  <result>{xml_escape(str(text))}</result>")
    for name, value in fields:
        if name not in omit:
            lines.append(f"  <{name}>{xml_escape(value)}</{name}>")
    for ware in wares:
        lines.append("  <ware>")
        for name in ("name", "biz", "expiredate", "type"):
            if ware.get(name) is not None:
                lines.append(f"    <{name}>{xml_escape(str(ware[name]))}</{name}>")
        lines.append("  </ware>")
    lines.append(f"</{root}>")
    return ("\n".join(lines) + "\n").encode("utf-8")


BROKEN_REPLIES = {
    "notXml": b"this is not xml\n",
    "emptyDocument": b'<?xml version="1.0" encoding="UTF-8"?>\n',
    "noResult": b"<rsp><status>ok</status></rsp>\n",
    "invalidUtf8": b"<rsp><result>1</result><name>\xff\xfe</name></rsp>\n",
    "emptyBody": b"",
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    service = None  # set by main

    def log_message(self, fmt, *args):  # the service writes its own log lines
        pass

    def reply(self, status, body, content_type="text/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        svc = self.service
        if path.startswith("/_standin/"):
            return self.control("GET", path[len("/_standin/"):], query)
        if path == "/getlogintoken1":
            with svc.lock:
                svc.request_log.append(self.path)
                token = svc.issue_token()
            return self.reply(200, token, "text/plain")
        if path != "/httpservice":
            return self.reply(404, b"not found\n", "text/plain")
        with svc.lock:
            svc.request_log.append(self.path)
            try:
                pairs = parse_query(query)
            except (UnicodeDecodeError, ValueError):
                pairs = []
            cmd = dict(pairs).get("cmd", "")
            fault = svc.take_fault(cmd)
            if not check_sign(pairs, svc.args.signing_key):
                code, fields, wares = svc.args.bad_sign_code, [], []
            else:
                code, fields, wares = svc.command(pairs)
            if "code" in fault:
                code = int(fault["code"])
            svc.log(f"command {cmd or '?'} -> {code}")
        self.deliver(cmd, code, fields, wares, fault)

    def deliver(self, cmd, code, fields, wares, fault):
        kind = fault.get("reply")
        if kind == "close":
            self.close_connection = True
            return
        if kind == "silent":
            self.service.stopping.wait(float(fault.get("seconds", 30)))
            self.close_connection = True
            return
        if kind == "oversize":
            body = b"<rsp><result>1</result><!--" + b"x" * OVERSIZE_BYTES + b"--></rsp>\n"
        elif kind in BROKEN_REPLIES:
            body = BROKEN_REPLIES[kind]
        else:
            body = render(cmd, code, fields, wares, fault)
        self.reply(int(fault.get("status", 200)), body)

    def do_POST(self):
        path, _, query = self.path.partition("?")
        if not path.startswith("/_standin/"):
            return self.reply(404, b"not found\n", "text/plain")
        self.control("POST", path[len("/_standin/"):], query)

    def control(self, method, route, query):
        if not self.client_address[0].startswith("127."):
            return self.reply(403, b"loopback only\n", "text/plain")
        svc = self.service
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        try:
            data = json.loads(body) if body else {}
        except ValueError:
            return self.reply(400, b"bad json\n", "text/plain")
        params = dict(urllib.parse.parse_qsl(query))
        with svc.lock:
            if method == "GET" and route == "log":
                out = json.dumps(svc.request_log)
            elif method == "POST" and route == "reset":
                svc.reset()
                out = "{}"
            elif method == "GET" and route == "sms":
                out = json.dumps({"code": svc.codes.get((params.get("phone"), params.get("type")))})
            elif method == "POST" and route == "token":
                svc.next_token = data
                out = "{}"
            elif method == "POST" and route == "fault":
                svc.next_fault = data
                out = "{}"
            else:
                return self.reply(404, b"no such control route\n", "text/plain")
        self.reply(200, out.encode("utf-8"), "application/json")


def hex_key(text):
    if len(text) != 32 or any(c not in "0123456789abcdefABCDEF" for c in text):
        raise argparse.ArgumentTypeError("a key is 32 hexadecimal characters")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--signing-key", type=hex_key, required=True)
    parser.add_argument("--password-key", type=hex_key, required=True)
    parser.add_argument("--users")
    parser.add_argument("--daily-sms-limit", type=int, default=5)
    parser.add_argument("--bad-sign-code", type=int, default=203)
    parser.add_argument("--bad-token-code", type=int, default=203)
    parser.add_argument("--fixed-code")
    parser.add_argument("--log")
    args = parser.parse_args()
    if not args.host.startswith("127.") and args.host != "localhost":
        parser.error("the stand-in binds loopback addresses only")

    service = Service(args)
    Handler.service = service
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True

    def stop(*_):
        service.stopping.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    port = server.server_address[1]
    write_port_file(args.port_file, port)
    service.log(f"account service listening on {args.host}:{port}")
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
