#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of the SIP datagram fuzz target (tests/fuzz/corpus/sip): datagrams
as they arrive on the socket, mostly scrambled with the test key."""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
spec = importlib.util.spec_from_file_location(
    "relay", os.path.join(ROOT, "tools", "sipscramble", "relay.py"))
relay = importlib.util.module_from_spec(spec)
spec.loader.exec_module(relay)
with open(os.path.join(ROOT, "tests", "data", "sip", "test-scramble.key"), "rb") as handle:
    KEY = handle.read().strip()

VIA_INVITE = "Via: SIP/2.0/UDP 127.0.0.1:5061;rport=5061;branch=z9hG4bKfuzzinvite\r\n"
VIA_REGISTER = "Via: SIP/2.0/UDP 127.0.0.1:5061;rport=5061;branch=z9hG4bKfuzzregister\r\n"
DIALOG = ("From: <sip:100@127.0.0.2>;tag=fuzz\r\nTo: <sip:6061@127.0.0.2>;tag=srv\r\n")
SDP = ("v=0\r\no=- 1 1 IN IP4 127.0.0.2\r\ns=-\r\nc=IN IP4 127.0.0.2\r\nt=0 0\r\n"
       "m=audio 4000 RTP/AVP 18 8 0 96\r\na=rtpmap:18 G729/8000\r\na=rtpmap:8 PCMA/8000\r\n"
       "a=rtpmap:0 PCMU/8000\r\na=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-15\r\n")


def response(code, reason, via, cseq, extra="", body=""):
    return ("SIP/2.0 %d %s\r\n%s%sCall-ID: fuzz-%s\r\nCSeq: 1 %s\r\n%s"
            "Content-Length: %d\r\n\r\n%s" % (code, reason, via, DIALOG, cseq, cseq, extra,
                                              len(body), body))


def request(method, extra="", body="", to_tag=""):
    return ("%s sip:100@127.0.0.1:5061 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP 127.0.0.2:6061;rport;branch=z9hG4bKpeer%s\r\n"
            "Max-Forwards: 70\r\nFrom: <sip:6061@127.0.0.2>;tag=peer\r\n"
            "To: <sip:100@127.0.0.1>%s\r\nCall-ID: peer-%s\r\nCSeq: 1 %s\r\n%s"
            "Content-Length: %d\r\n\r\n%s" % (method, method.lower(), to_tag, method, method,
                                             extra, len(body), body))


def scrambled(text):
    return relay.rc4(KEY, text.encode() if isinstance(text, str) else text)


CASES = {
    "register-200": response(200, "OK", VIA_REGISTER, "REGISTER",
                             "Contact: <sip:100@127.0.0.1:5061>;expires=20\r\nExpires: 20\r\n"),
    "register-401-qop": response(401, "Unauthorized", VIA_REGISTER, "REGISTER",
                                 'WWW-Authenticate: Digest realm="r", nonce="n", qop="auth"\r\n'),
    "register-407": response(407, "Proxy Authentication Required", VIA_REGISTER, "REGISTER",
                             'Proxy-Authenticate: Digest realm="p", nonce="x", stale=true\r\n'),
    "register-301": response(301, "Moved", VIA_REGISTER, "REGISTER",
                             "Contact: <sip:127.0.0.3:7060>\r\n"),
    "invite-180": response(180, "Ringing", VIA_INVITE, "INVITE"),
    "invite-200-sdp": response(200, "OK", VIA_INVITE, "INVITE",
                               "Contact: <sip:6061@127.0.0.2:6061>\r\n"
                               "Content-Type: application/sdp\r\n", SDP),
    "invite-486": response(486, "Busy Here", VIA_INVITE, "INVITE", "QRelease-Reason: 17\r\n"),
    "options": request("OPTIONS"),
    "bye-no-dialog": request("BYE", to_tag=";tag=gone"),
    "cancel-no-invite": request("CANCEL"),
    "invite-incoming": request("INVITE", "Content-Type: application/sdp\r\n", SDP),
    "message": request("MESSAGE", "Content-Type: text/plain\r\n", "hello"),
    "compact": ("SIP/2.0 200 OK\r\nv: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bKfuzzregister\r\n"
                "f: <sip:100@127.0.0.2>;tag=fuzz\r\nt: <sip:6061@127.0.0.2>;tag=s\r\n"
                "i: fuzz-REGISTER\r\nCSeq: 1 REGISTER\r\nm: <sip:100@127.0.0.1:5061>\r\n"
                "k: timer\r\nl: 0\r\n\r\n"),
    "lf-only": request("OPTIONS").replace("\r\n", "\n"),
    "content-length-negative": request("OPTIONS").replace("Content-Length: 0",
                                                          "Content-Length: -1"),
    "content-length-too-large": request("MESSAGE", body="abc").replace("Content-Length: 3",
                                                                      "Content-Length: 300"),
    "nul-in-header": request("OPTIONS").replace("Max-Forwards: 70", "Max-Fo\0rwards: 70"),
    "nul-in-body": request("MESSAGE", "Content-Type: text/plain\r\n", "a\0b"),
    "datagram-4000": None,  # filled in below: padded to exactly 4000 bytes
    "many-headers": request("OPTIONS").replace("\r\n", "\n").replace(
        "Max-Forwards: 70\n", "Max-Forwards: 70\n" + "k:t\n" * 900),
    "via-not-ours": response(200, "OK", VIA_REGISTER.replace("5061;", "5999;"), "REGISTER"),
}

PLAIN = {
    "plain-options": request("OPTIONS"),  # never scrambled: garbage after the transform
    "size-32": "x" * 32,
    "size-33": "x" * 33,
}


def padded_to(size):
    base = request("OPTIONS", "X-Padding: \r\n")
    return request("OPTIONS", "X-Padding: %s\r\n" % ("p" * (size - len(base))))


CASES["datagram-4000"] = padded_to(4000)


def main():
    out = os.path.join(HERE, "corpus", "sip")
    os.makedirs(out, exist_ok=True)
    for name, text in CASES.items():
        data = scrambled(text)
        assert len(data) <= 4000, name
        with open(os.path.join(out, name), "wb") as handle:
            handle.write(data)
    for name, text in PLAIN.items():
        with open(os.path.join(out, name), "wb") as handle:
            handle.write(text.encode())


if __name__ == "__main__":
    main()
