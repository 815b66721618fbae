#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The reward service stand-in (tools/standins/reward.py) with a credits file: a day's credit
outlives a restart, so the day's first login is credited once; credits it cannot write are
answered all the same and said in its log; an unreadable credits file is refused naming it."""

import json
import os
import plistlib
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(ROOT, "tools", "standins"))
import reward  # noqa: E402

KEY = "made-up-login-key"
WAIT = 10.0


class Service:
    """reward.py on a free loopback port, stopped on leaving."""

    def __init__(self, folder, credits):
        port_file = os.path.join(folder, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.proc = subprocess.Popen(
            [os.path.join(ROOT, "tools", "standins", "reward.py"), "--port", "0", "--port-file",
             port_file, "--keys", os.path.join(folder, "keys.plist"), "--credits", credits],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + WAIT
        while not os.path.exists(port_file) and self.proc.poll() is None:
            if time.monotonic() > deadline:
                raise AssertionError("reward.py did not write its port")
            time.sleep(0.02)
        self.port = int(open(port_file).read()) if self.proc.poll() is None else None

    def login(self, phone, nonce):
        stamp = str(int(time.time() * 1000))
        form = urllib.parse.urlencode({
            "phoneNumber": phone, "channelCode": "ios_login", "timestamp": stamp,
            "nonce": nonce, "signature": reward.signature(KEY, stamp, nonce)}).encode()
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}{reward.PATH}", form,
                                    timeout=WAIT) as answer:
            reply = json.load(answer)
        return reply["resultMessage"]["status"]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        _, err = self.proc.communicate(timeout=WAIT)
        return err.decode("utf-8", "replace")


class RewardCredits(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        with open(os.path.join(self.dir.name, "keys.plist"), "wb") as f:
            plistlib.dump({"ios_login": KEY}, f)
        self.credits = os.path.join(self.dir.name, "credits.json")

    def test_a_days_credit_outlives_a_restart(self):
        cases = [  # (phone, status of each run's login)
            ("13800000000", [1, 0]),
            ("13900000123", [1, 0]),
        ]
        for run in range(2):
            service = Service(self.dir.name, self.credits)
            try:
                for index, (phone, statuses) in enumerate(cases):
                    self.assertEqual(service.login(phone, str(10000 + run * 10 + index)),
                                     statuses[run], (phone, run))
            finally:
                service.stop()

    def test_credits_it_cannot_keep_are_answered_and_said_in_its_log(self):
        os.mkdir(self.credits + ".tmp")  # where the credits are written before they replace it
        service = Service(self.dir.name, self.credits)
        try:
            self.assertEqual(service.login("13800000000", "10000"), 1)
            self.assertEqual(service.login("13800000000", "10001"), 0)
        finally:
            err = service.stop()
        self.assertIn("cannot keep the credits in " + self.credits, err)

    def test_an_unreadable_credits_file_is_refused_naming_it(self):
        with open(self.credits, "w") as f:
            f.write('{"13800000000": ["ios_login"]}')
        service = Service(self.dir.name, self.credits)
        err = service.stop()
        self.assertIsNone(service.port)
        self.assertNotEqual(service.proc.returncode, 0)
        self.assertIn("cannot read --credits " + self.credits, err)


if __name__ == "__main__":
    unittest.main()
