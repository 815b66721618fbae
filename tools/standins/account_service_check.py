#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the account stand-in's signing and password unwrapping against known vectors."""

import importlib.util
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("account_service",
                                              os.path.join(here, "account_service.py"))
service = importlib.util.module_from_spec(spec)
spec.loader.exec_module(service)

SIGNING_KEY = "00112233445566778899AABBCCDDEEFF"
PASSWORD_KEY = "0123456789ABCDEF0123456789ABCDEF"
WRAPPED = "v0eGYXj6YQjL8CxcjP6BI6/wLJ2KvrvfNsUavGw59+k="

failures = []
checks = 0


def check(name, got, want):
    global checks
    checks += 1
    if got != want:
        failures.append(f"{name}: got {got!r}, want {want!r}")


check("one pair", service.make_sign(["cmd" + SIGNING_KEY + "sdkgetcode"]),
      "00941230dce94c0d89356225564e697f")
query = "cmd=sdkgetcode&type=3&phone=13800000000&appid=5&sign=155ede563c32fc1d626f12fc777699b4"
check("register code query", service.check_sign(service.parse_query(query), SIGNING_KEY), True)
check("reordered pairs sign alike",
      service.make_sign([n + SIGNING_KEY + v for n, v in
                         reversed(service.parse_query(query)[:-1])]),
      "155ede563c32fc1d626f12fc777699b4")
check("md5 upper", service.md5_upper("secret123"), "5D7845AC6EE7CFFFAFC5FE5F35CF666D")
check("wrap", service.wrap_password("secret123", PASSWORD_KEY), WRAPPED)
check("unwrap", service.unwrap_password(WRAPPED, PASSWORD_KEY), "5D7845AC6EE7CFFFAFC5FE5F35CF666D")
check("unwrap garbage", service.unwrap_password("not base64!", PASSWORD_KEY), None)
user_query = ("cmd=sdkgetuserinfo&name=13800000000&password=v0eGYXj6YQjL8CxcjP6BI6%2FwLJ2KvrvfNsUa"
              "vGw59%2Bk%3D&appid=5&sign=1cc8667683e9f4aa739f74c4034dad80")
check("user info query", service.check_sign(service.parse_query(user_query), SIGNING_KEY), True)

for line in failures:
    print(line)
print(f"{checks - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
