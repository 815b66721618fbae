#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Composes the dialer's whole world on loopback, in one folder, and takes it down again.

    env.py up --dir D [--seed F] [--addr-base 127.a.b|any] [--kamailio] [--stored-account]
              [--sound-device auto|null] [--owner-pid P]
    env.py down --dir D
    env.py status --dir D

`up` starts the maker's web host, the reward service, the account service, an XMPP server
(prosody, TLS with a CA of the run's own) and the SIP server stand-in (scrambled on
<base>.1:6061 and <base>.2:6061, or, with --kamailio, plain behind kamailio and the scrambling
relay, which then holds those); without --addr-base, when the bind finds 127.0.0.1 taken it
moves on to a free 127.a.b. It fills each with the seed's demo account, writes the deployment
file (mode 0600, in D made 0700 whatever the umask), the settings, the address book and
D/env.json, and prints "env.py: ready" once every part answers. The reward service's credits
stay in D between runs. A folder whose environment is running is left alone (a second `up`
in D at the same moment waits for the first, then finds it running).
Every process runs detached with its output in D/logs/<name>.log and is stopped by its pid by
`down` (TERM, KILL after 5 s); `status` lists each part, alive or gone (exit 0 when all are
alive, 3 otherwise). With --owner-pid a watcher takes the environment down when that process
ends. The account's password goes into the credential store by the caller.
"""

import argparse
import errno
import fcntl
import hashlib
import json
import os
import plistlib
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SEED = os.path.join(HERE, "seed", "demo.json")
SIP_PORT = 6061
DEFAULT_BASE = "127.0.0"
READY_SECONDS = 20.0
# How many address bases `up` tries for the SIP side before it gives up.
BASE_ATTEMPTS = 8
STOP_GRACE_SECONDS = 5.0
XMPP_DOMAIN = "im.test"

# The run's made-up secrets and ids; nothing here is a real key.
SIGNING_KEY = "00112233445566778899AABBCCDDEEFF"
PASSWORD_KEY = "0123456789ABCDEF0123456789ABCDEF"
SCRAMBLE_KEY = "Tk7#pQ2z"
REWARD_CHANNELS = ("ios_login", "ios_share_wenxin_friends", "ios_share_wenxin_moments",
                   "ios_share_wenbo", "ios_share_sms_friends")
MADE_UP_IDS = {
    "AppDelegate.performanceAppId": "0123456789abcdef0123456789abcdef",
    "AppDelegate.wechatAppId": "wx0123456789abcdef",
    "AppDelegate.weiboAppKey": "1234567890",
    "AppDelegate.analyticsAppKey": "0123456789ABCDEF0123456789ABCDEF",
    "WeChatShare.scheme": "wx0123456789abcdef",
    "WeiboShare.scheme": "wb1234567890",
}
ADDRESS_BOOK_AUTHORIZED = 3
# The folders of the parts' own state under D, made anew by every `up`.
PART_FOLDERS = ("web", "reward", "account", "xmpp", "sip", "kamailio", "relay")


class EnvError(Exception):
    """A failure to report in one line (and maybe a log tail), then exit non-zero."""


class AddressTaken(EnvError):
    """A part could not bind its SIP address: another process holds it."""

    def __init__(self, address):
        self.host, _, self.port = address.rpartition(":")
        super().__init__(f"UDP port {self.port} on {self.host} is taken")


def say(text):
    print("env.py: " + text, file=sys.stderr, flush=True)


def md5_upper(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest().upper()


# ---- The seed ----

BEHAVIOUR_FIELDS = {
    "media": lambda v: v in ("echo", "tone"),
    "codecs": lambda v: isinstance(v, list) and v and all(c in (0, 8, 18) and is_int(c)
                                                          for c in v),
    "ring": lambda v: is_number(v) and v >= 0,
    "final": lambda v: v is None or (is_int(v) and (v == 200 or 300 <= v <= 699)),
    "reason": lambda v: is_int(v) and v >= 0,
    "bye_after": lambda v: is_number(v) and v > 0,
    "bye_reason": lambda v: is_int(v) and v >= 0,
}
BEHAVIOUR_RULES = {
    "media": '"echo" or "tone"',
    "codecs": "a list of payload types out of 0, 8 and 18",
    "ring": "a number of seconds, 0 or more",
    "final": "null or a SIP status: 200 or 300-699",
    "reason": "a release reason, a whole number 0 or more",
    "bye_after": "a number of seconds above 0",
    "bye_reason": "a release reason, a whole number 0 or more",
}


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def is_number(value):
    return is_int(value) or isinstance(value, float)


def digits(value, low, high):
    return (isinstance(value, str) and value.isascii() and value.isdigit()
            and low <= len(value) <= high)


def load_seed(path):
    """The seed as a dictionary; EnvError naming the first missing or ill-formed field."""
    name = os.path.basename(path)

    def bad(field, why):
        raise EnvError(f"seed {name}: {field}: {why}")

    try:
        with open(path, encoding="utf-8") as f:
            seed = json.load(f)
    except OSError as error:
        raise EnvError(f"cannot read the seed {path}: {error.strerror}") from None
    except ValueError as error:
        raise EnvError(f"seed {name} is not JSON: {error}") from None
    if not isinstance(seed, dict):
        bad("(top)", "must be an object")

    def field(parent, key, where, check, rule):
        if not isinstance(parent, dict) or key not in parent:
            bad(where, "missing")
        if not check(parent[key]):
            bad(where, f"must be {rule}")
        return parent[key]

    account = field(seed, "account", "account", lambda v: isinstance(v, dict), "an object")
    field(account, "phone", "account.phone", lambda v: digits(v, 11, 11), "11 digits in a string")
    field(account, "password", "account.password",
          lambda v: isinstance(v, str) and v and v.isprintable(), "a non-empty printable text")
    field(account, "number", "account.number", lambda v: digits(v, 5, 20),
          "5-20 digits in a string")
    field(account, "uid", "account.uid", lambda v: digits(v, 1, 20), "digits in a string")
    for key in ("freeMinutes", "paidMinutes"):
        field(account, key, "account." + key, lambda v: is_int(v) and v >= 0,
              "a whole number, 0 or more")

    callees = field(seed, "callees", "callees", lambda v: isinstance(v, dict) and v,
                    "a non-empty object of number -> callee")
    for number, callee in callees.items():
        where = "callees." + number
        if not digits(number, 11, 11):
            bad(where, "a callee's number must be 11 digits")
        if not isinstance(callee, dict):
            bad(where, "must be an object")
        field(callee, "what", where + ".what", lambda v: isinstance(v, str) and v.strip(),
              "a non-empty text")
        behaviour = field(callee, "behaviour", where + ".behaviour",
                          lambda v: isinstance(v, dict), "an object")
        for key, value in behaviour.items():
            if key not in BEHAVIOUR_FIELDS:
                bad(f"{where}.behaviour.{key}", "unknown field (known: "
                    + ", ".join(BEHAVIOUR_FIELDS) + ")")
            if not BEHAVIOUR_FIELDS[key](value):
                bad(f"{where}.behaviour.{key}", "must be " + BEHAVIOUR_RULES[key])

    contacts = field(seed, "contacts", "contacts", lambda v: isinstance(v, list),
                     "a list of contacts")
    for index, contact in enumerate(contacts):
        where = f"contacts[{index}]"
        if not isinstance(contact, dict):
            bad(where, "must be an object")
        for key in ("uid", "family", "given"):
            field(contact, key, f"{where}.{key}",
                  lambda v: isinstance(v, str) and v.isprintable() and ";" not in v,
                  "a printable text without ';'")
        if not (contact["family"] or contact["given"]):
            bad(f"{where}.given", "a contact needs a family or a given name")
        field(contact, "phones", f"{where}.phones",
              lambda v: isinstance(v, list) and v and all(digits(p, 3, 20) for p in v),
              "a non-empty list of numbers (3-20 digits each)")
    return seed


# ---- Ports, addresses and processes ----

def parse_base(text):
    parts = text.split(".")
    if (len(parts) != 3 or parts[0] != "127"
            or not all(p.isascii() and p.isdigit() and int(p) <= 255 for p in parts)):
        raise EnvError(f"--addr-base must look like 127.a.b (a, b 0-255), got {text!r}")
    return ".".join(str(int(p)) for p in parts)


def udp_free(host, port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.bind((host, port))
        return True
    except OSError:
        return False
    finally:
        sock.close()


def free_port(kind=socket.SOCK_STREAM):
    """A port the kernel hands out on 127.0.0.1 right now."""
    sock = socket.socket(socket.AF_INET, kind)
    try:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]
    finally:
        sock.close()


def candidate_bases(asked):
    """The address bases to try for the SIP side, in order, each as (base, fallback): an
    asked-for base alone; "any" random free triples 127.a.b (a 100-249), as the SIP tests pick
    theirs; by default 127.0.0, then random ones. A base is only a candidate: the bind itself
    decides, and a taken one moves on to the next (another process may take a port between
    this look and the bind)."""
    if asked and asked != "any":
        yield parse_base(asked), False
        return
    if not asked:
        yield DEFAULT_BASE, True
    for _ in range(BASE_ATTEMPTS):
        base = free_base()
        if not base:
            break
        yield base, True


def free_base():
    """A random 127.a.b (a 100-249) with UDP 6061 free on .1, .2 and .3, or None."""
    for _ in range(50):
        base = f"127.{random.randrange(100, 250)}.{random.randrange(256)}"
        if all(udp_free(f"{base}.{n}", SIP_PORT) for n in (1, 2, 3)):
            return base
    return None


def udp_bound(port):
    """Whether some socket of this machine is bound to UDP `port` (from /proc/net/udp)."""
    try:
        with open("/proc/net/udp", encoding="ascii") as f:
            next(f)
            return any(int(line.split()[1].split(":")[1], 16) == port for line in f)
    except (OSError, ValueError, IndexError, StopIteration):
        return False


def tcp_accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def start_time(pid):
    """The process's start time in clock ticks (field 22 of /proc/pid/stat), or None when gone
    or a zombie; with the pid it names one process even after the pid is reused."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    if fields[0] in ("Z", "X"):
        return None
    return int(fields[19])


def tail(path, lines=25):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError:
        return "(no log)\n"


class Composer:
    """Starts the parts of one environment and records their pids as it goes."""

    def __init__(self, directory):
        self.dir = directory
        self.logs = os.path.join(directory, "logs")
        self.pids_file = os.path.join(directory, "pids.json")
        self.procs = {}  # name -> Popen
        self.pids = {}  # name -> {"pid": N, "start": ticks}

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def log_of(self, name):
        return os.path.join(self.logs, name + ".log")

    def start(self, name, argv, cwd, env=None):
        os.makedirs(cwd, exist_ok=True)
        with open(self.log_of(name), "ab") as log:
            try:
                proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=subprocess.STDOUT, start_new_session=True,
                                        env=env)
            except OSError as error:
                raise EnvError(f"{name}: cannot start {argv[0]}: {error.strerror}") from None
        self.procs[name] = proc
        self.pids[name] = {"pid": proc.pid, "start": start_time(proc.pid)}
        write_json(self.pids_file, self.pids)
        return proc

    def wait(self, name, ready, what):
        """Until ready() gives a true value (returned), bounded; EnvError with the log tail."""
        proc = self.procs[name]
        deadline = time.monotonic() + READY_SECONDS
        while True:
            value = ready()
            if value:
                return value
            code = proc.poll()
            if code is not None:
                why = f"exited with status {code} before {what}"
                break
            if time.monotonic() > deadline:
                why = f"did not get to {what} within {READY_SECONDS:.0f} s"
                break
            time.sleep(0.05)
        log = self.log_of(name)
        raise EnvError(f"{name} {why}; the last lines of {log}:\n{tail(log)}")

    def ready_line(self, name, pattern):
        """The first line of the part's log matching `pattern` (a compiled regex), or None."""
        def find():
            try:
                with open(self.log_of(name), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        if pattern.search(line):
                            return line
            except OSError:
                pass
            return None
        return self.wait(name, find, "its ready line")

    def stop(self, name):
        """Stops the part `name` when this run started it and it still runs."""
        proc = self.procs.get(name)
        if proc and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(STOP_GRACE_SECONDS)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def bound_ready_line(self, name, pattern, addresses):
        """ready_line() of a part that binds `addresses` (HOST:PORT texts) itself; AddressTaken
        when it ended because one of them is in use."""
        try:
            return self.ready_line(name, pattern)
        except EnvError:
            if self.procs[name].poll() is None:
                raise
            in_use = f"[Errno {errno.EADDRINUSE}]"
            with open(self.log_of(name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    for address in addresses:
                        if f"cannot bind {address}: {in_use}" in line:
                            raise AddressTaken(address) from None
            raise

    def port_file(self, name, path):
        def read():
            try:
                with open(path, encoding="ascii") as f:
                    return int(f.read().strip() or 0)
            except (OSError, ValueError):
                return 0
        return self.wait(name, read, "writing its port")


def write_json(path, value, mode=0o644):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2, ensure_ascii=False)
        f.write("\n")
    os.chmod(tmp, mode)
    os.replace(tmp, path)


def write_plist(path, value, mode):
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
    with os.fdopen(fd, "wb") as f:
        plistlib.dump(value, f)
    os.chmod(tmp, mode)
    os.replace(tmp, path)


def write_text(path, text, mode=0o644):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def running_version():
    """The version text the running build reports (its project version, the first dot kept
    and the others dropped, as the version check reads it)."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        raise EnvError("cannot read the project version from CMakeLists.txt")
    raw = found.group(1)
    head, dot, rest = raw.partition(".")
    return head + dot + rest.replace(".", "")


# ---- The parts ----

def start_web(c):
    root = c.path("web", "root")
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(os.path.join(HERE, "maker_web"), root)
    config = os.path.join(root, "app", "ios", "zl", "iphone_config.xml")
    with open(config, encoding="utf-8") as f:
        text = f.read()
    version = running_version()
    # The switch list turns the minutes features on for the running version; the latest
    # version is the running one, so no upgrade is offered.
    text = re.sub(r"<version>[^<]*</version>", f"<version>{version}</version>", text)
    text = re.sub(r"<IOS_latestVersion>[^<]*</IOS_latestVersion>",
                  f"<IOS_latestVersion>{version}</IOS_latestVersion>", text)
    with open(config, "w", encoding="utf-8") as f:
        f.write(text)
    port_file = c.path("web", "port")
    c.start("web", [os.path.join(HERE, "maker_web.py"), "--root", root, "--port", "0",
                    "--port-file", port_file, "--log", os.path.join(c.logs, "web-requests.jsonl")],
            c.path("web"))
    return c.port_file("web", port_file)


def start_reward(c):
    keys = {channel: "run-key-" + channel for channel in REWARD_CHANNELS}
    keys_file = c.path("reward", "keys.plist")
    os.makedirs(c.path("reward"), exist_ok=True)
    write_plist(keys_file, keys, 0o600)
    port_file = c.path("reward", "port")
    # Its credits outlive the run (outside its part folder): the day's gift comes once a day.
    c.start("reward", [os.path.join(HERE, "reward.py"), "--port", "0", "--port-file", port_file,
                       "--log", os.path.join(c.logs, "reward-requests.jsonl"), "--keys",
                       keys_file, "--credits", c.path("reward-credits.json")], c.path("reward"))
    return c.port_file("reward", port_file), keys


def start_account(c, account):
    os.makedirs(c.path("account"), exist_ok=True)
    users = c.path("account", "users.json")
    write_json(users, [{key: account[key] for key in
                        ("phone", "number", "uid", "password", "freeMinutes", "paidMinutes")}],
               0o600)
    port_file = c.path("account", "port")
    # Its output is its log: commands and the SMS codes it issues, never a password.
    c.start("account", [os.path.join(HERE, "account_service.py"), "--port", "0", "--port-file",
                        port_file, "--signing-key", SIGNING_KEY, "--password-key", PASSWORD_KEY,
                        "--users", users], c.path("account"))
    return c.port_file("account", port_file)


def run_tool(argv, cwd, what):
    try:
        done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=READY_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise EnvError(f"{what}: {argv[0]} failed: {error}") from None
    if done.returncode != 0:
        output = (done.stdout + done.stderr).decode("utf-8", "replace")
        raise EnvError(f"{what}: {argv[0]} exited with {done.returncode}:\n{output}")


def make_certificates(folder):
    """A CA (ca.pem) and a server certificate for the IM domain and 127.0.0.1 signed by it."""
    os.makedirs(folder, exist_ok=True)
    write_text(os.path.join(folder, "ext.cnf"),
               f"subjectAltName=DNS:{XMPP_DOMAIN},IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
               "extendedKeyUsage=serverAuth\n")
    new_key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run_tool(["openssl", "req", "-x509", *new_key, "-days", "30", "-subj", "/CN=Stand-in CA",
              "-keyout", "ca.key", "-out", "ca.pem"], folder, "the XMPP certificates")
    run_tool(["openssl", "req", *new_key, "-subj", "/CN=" + XMPP_DOMAIN, "-keyout", "server.key",
              "-out", "server.csr"], folder, "the XMPP certificates")
    run_tool(["openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
              "-CAcreateserial", "-days", "30", "-extfile", "ext.cnf", "-out", "server.crt"],
             folder, "the XMPP certificates")
    for name in ("ca.key", "server.key"):
        os.chmod(os.path.join(folder, name), 0o600)


def start_prosody(c, account):
    folder = c.path("xmpp")
    shutil.rmtree(folder, ignore_errors=True)
    make_certificates(folder)
    port = free_port()
    config = os.path.join(folder, "prosody.cfg.lua")
    # Info level: the debug level would log the stream's authentication payloads.
    write_text(config, f"""run_as_root = true
pidfile = "{folder}/prosody.pid"
data_path = "{folder}/data"
plugin_paths = {{}}
log = {{ {{ levels = {{ min = "info" }}, to = "console" }} }}
interfaces = {{ "127.0.0.1" }}
local_interfaces = {{ "127.0.0.1" }}
c2s_ports = {{ {port} }}
c2s_direct_tls_ports = {{}}
s2s_ports = {{}}
http_ports = {{}}
https_ports = {{}}
modules_enabled = {{ "roster"; "saslauth"; "tls"; "disco"; "ping"; "presence"; "posix" }}
modules_disabled = {{ "s2s"; "offline" }}
authentication = "internal_hashed"
storage = "internal"
allow_registration = false
c2s_require_encryption = true
certificates = "{folder}"
VirtualHost "{XMPP_DOMAIN}"
  ssl = {{ key = "{folder}/server.key"; certificate = "{folder}/server.crt" }}
""")
    os.makedirs(os.path.join(folder, "data"), mode=0o700, exist_ok=True)
    run_tool(["prosodyctl", "--config", config, "register", account["number"], XMPP_DOMAIN,
              md5_upper(account["password"])], folder, "the XMPP account")
    c.start("prosody", ["prosody", "-F", "--config", config], folder)
    c.wait("prosody", lambda: tcp_accepts(port), f"accepting on port {port}")
    return port


def start_sip_server(c, seed, listen, plain):
    folder = c.path("sip")
    os.makedirs(folder, exist_ok=True)
    account = seed["account"]
    users = os.path.join(folder, "users.json")
    write_json(users, [{"number": account["number"], "md5": md5_upper(account["password"])}],
               0o600)
    behaviours = os.path.join(folder, "behaviours.json")
    write_json(behaviours, {n: callee["behaviour"] for n, callee in seed["callees"].items()})
    argv = [os.path.join(HERE, "sip_server.py"), "--users", users, "--behaviours", behaviours,
            "--control-port", "0"]
    for address in listen:
        argv += ["--listen", address]
    argv += ["--plain"] if plain else ["--key-file", key_file(c)]
    # Its ready line and its message log (stderr) both go to sip_server.log.
    c.start("sip_server", argv, folder)
    line = c.bound_ready_line("sip_server", re.compile(r'^\{.*"ready"'), listen)
    try:
        return int(json.loads(line)["control_port"])
    except (ValueError, KeyError, TypeError):
        raise EnvError(f"sip_server printed a ready line without a control port: {line.strip()}")


def sip_addresses(base):
    return [f"{base}.{n}:{SIP_PORT}" for n in (1, 2)]


def start_sip_side(c, seed, args):
    """The SIP server, scrambled on <base>.1 and .2 port 6061 (or plain behind kamailio and the
    relay, which then holds those), on the first candidate base whose addresses bind; returns
    (base, control port)."""
    control_port = server_port = None
    if args.kamailio:
        server_port = free_port(socket.SOCK_DGRAM)
        control_port = start_sip_server(c, seed, [f"127.0.0.1:{server_port}"], plain=True)
    taken_first = None
    for base, fallback in candidate_bases(args.addr_base):
        try:
            if args.kamailio:
                start_relay(c, base, start_kamailio(c, seed, base, server_port))
            else:
                control_port = start_sip_server(c, seed, sip_addresses(base), plain=False)
        except AddressTaken as taken:
            if not fallback:
                raise refusal(taken)
            taken_first = taken_first or taken
            c.stop("kamailio")  # it advertises the taken base
            continue
        if taken_first:
            say(f"UDP port {taken_first.port} is taken on {taken_first.host}; using {base}.1 "
                "and .2")
        return base, control_port
    raise EnvError(f"no loopback address base with UDP port {SIP_PORT} free was found")


def expect_free(base):
    """AddressTaken when a SIP address of `base` is bound now (a look only: the bind decides)."""
    for address in sip_addresses(base):
        if not udp_free(address.rpartition(":")[0], SIP_PORT):
            raise AddressTaken(address)


def refusal(taken):
    """The error for a taken address on the asked-for base."""
    other = free_base()
    hint = f" ({other} is free now)" if other else ""
    return EnvError(f"{taken}; pass another --addr-base{hint} or stop what uses it")


def key_file(c):
    path = c.path("sip", "scramble.key")
    write_text(path, SCRAMBLE_KEY, 0o600)
    return path


def start_kamailio(c, seed, base, server_port):
    """kamailio between the relay (client side, advertised as <base>.1:6061) and the plain
    SIP server; returns its client-facing port."""
    folder = c.path("kamailio")
    os.makedirs(os.path.join(folder, "run"), exist_ok=True)
    client_port, server_side_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
    account = seed["account"]
    users = f'    $sht(users=>{account["number"]}) = "{md5_upper(account["password"])}";\n'
    with open(os.path.join(ROOT, "tests", "sip", "kamailio", "proxy.cfg.in"),
              encoding="utf-8") as f:
        text = f.read()
    for name, value in (("CLIENT_PORT", client_port), ("SERVER_SIDE_PORT", server_side_port),
                        ("ADVERTISE", f"{base}.1:{SIP_PORT}"),
                        ("SIP_SERVER", f"127.0.0.1:{server_port}"),
                        ("USERS", users)):
        text = text.replace(f"@{name}@", str(value))
    config = os.path.join(folder, "proxy.cfg")
    write_text(config, text, 0o600)
    c.start("kamailio", ["kamailio", "-DD", "-E", "-f", config, "-Y", os.path.join(folder, "run"),
                         "-P", os.path.join(folder, "kamailio.pid")], folder)
    c.wait("kamailio", lambda: udp_bound(client_port) and udp_bound(server_side_port),
           f"binding UDP ports {client_port} and {server_side_port}")
    return client_port


def start_relay(c, base, kamailio_port):
    argv = [os.path.join(ROOT, "tools", "sipscramble", "relay.py"), "--key-file", key_file(c),
            "--max-seconds", "86400"]
    for address in sip_addresses(base):
        argv += ["--map", f"{address}=127.0.0.1:{kamailio_port}"]
    c.start("relay", argv, c.path("relay"))
    c.bound_ready_line("relay", re.compile(r'"ready"'), sip_addresses(base))


def write_vcards(folder, contacts):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.startswith("seed-") and name.endswith(".vcf"):
            os.remove(os.path.join(folder, name))
    for index, contact in enumerate(contacts, 1):
        lines = ["BEGIN:VCARD", "VERSION:3.0", "UID:" + contact["uid"],
                 f'N:{contact["family"]};{contact["given"]};;;',
                 "FN:" + contact["family"] + contact["given"]]
        lines += ["TEL;TYPE=CELL:" + phone for phone in contact["phones"]]
        lines.append("END:VCARD")
        write_text(os.path.join(folder, f"seed-{index:02d}.vcf"), "\r\n".join(lines) + "\r\n")


def write_deployment(path, base, ports, reward_keys, sound_device, ca_file):
    web = f"http://127.0.0.1:{ports['web']}"
    account = f"http://127.0.0.1:{ports['account']}"
    store = web + "/static/ZL/zl_index.html"
    values = {
        "sip.scrambleKey": SCRAMBLE_KEY,
        "sip.primaryHost": f"{base}.1",
        "sip.primaryFallbackIP": f"{base}.1",
        "sip.backupHost": f"{base}.2",
        "sip.backupFallbackIP": f"{base}.2",
        "xmpp.domain": XMPP_DOMAIN,
        "xmpp.host": "127.0.0.1",
        "xmpp.port": ports["xmpp"],
        "xmpp.caFile": ca_file,
        "account.commandURL": account + "/httpservice?",
        "account.tokenURL": account + "/getlogintoken1",
        "account.signingKey": SIGNING_KEY,
        "account.passwordKey": PASSWORD_KEY,
        "AppDelegate.configBase": web,
        "AppDelegate.familyWebBase": web,
        "AppDelegate.shortLinkBase": web,
        "AppDelegate.familyStoreURL": store,
        "AppDelegate.reachabilityHost": "127.0.0.1",
        "HTTPRequest.rewardBase": f"http://127.0.0.1:{ports['reward']}",
        "HTTPRequest.ZLChannelURL": reward_keys,
        "Urls.appAddress": {"prd": store},
        "WeiboShare.redirectURI": web + "/weibo/redirect",
        "media.soundDevice": sound_device,
        **MADE_UP_IDS,
    }
    write_plist(path, values, 0o600)


def write_settings(path, seed, vcards, stored):
    """The run's user defaults, over what an earlier run left (the app's own keys stay)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    settings = {}
    if os.path.exists(path):
        try:
            with open(path, "rb") as f:
                settings = plistlib.load(f)
        except (OSError, ValueError, plistlib.InvalidFileException):
            say(f"the settings in {path} did not read; starting them afresh")
            settings = {}
    settings["VuDOZAD/SIPBindAddress"] = "127.0.0.1"
    settings["AddressBook/Directory"] = vcards
    settings["AddressBook/AuthorizationStatus"] = ADDRESS_BOOK_AUTHORIZED
    # The sharing apps count as installed, so shares reach the outbox for share_reply.py.
    settings["Sharing/WeChatInstalled"] = True
    settings["Sharing/WeiboInstalled"] = True
    if stored:
        account = seed["account"]
        settings.update({"KUId": account["uid"], "KUNumber": account["number"],
                         "KPNumber": account["phone"], "userName": account["phone"]})
    write_plist(path, settings, 0o600)


# ---- Commands ----

def read_pids(directory):
    try:
        with open(os.path.join(directory, "pids.json"), encoding="utf-8") as f:
            pids = json.load(f)
        return {name: entry for name, entry in pids.items()
                if isinstance(entry, dict) and is_int(entry.get("pid"))}
    except (OSError, ValueError, AttributeError):
        return {}


def alive(entry):
    ticks = start_time(entry["pid"])
    return ticks is not None and ticks == entry.get("start")


def stop_all(directory):
    """TERM to every recorded process still alive, KILL (its process group) after 5 s."""
    return stop_pids(read_pids(directory))


def stop_pids(recorded):
    pids = {name: entry for name, entry in recorded.items() if alive(entry)}
    # The watcher first, so it does not race this stop.
    for name in sorted(pids, key=lambda n: n != "watch"):
        try:
            os.kill(pids[name]["pid"], signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + STOP_GRACE_SECONDS
    while time.monotonic() < deadline and any(alive(e) for e in pids.values()):
        time.sleep(0.05)
    for name, entry in pids.items():
        if alive(entry):
            say(f"{name} (pid {entry['pid']}) ignored TERM for {STOP_GRACE_SECONDS:.0f} s; "
                "killing it")
            try:
                os.killpg(entry["pid"], signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                os.kill(entry["pid"], signal.SIGKILL)
    while any(alive(e) for e in pids.values()):
        time.sleep(0.05)
    return sorted(pids)


def hold_folder(directory):
    """Waits until no other `up` composes in `directory`, then holds it until this process
    ends: the look for a running environment and the start of this one are one step."""
    lock = open(os.path.join(directory, "up.lock"), "a")  # noqa: SIM115 - held to the end
    fcntl.flock(lock, fcntl.LOCK_EX)
    hold_folder.held = lock


def command_up(args):
    directory = os.path.abspath(args.dir)
    seed = load_seed(os.path.abspath(args.seed))
    # The folder holds the deployment file, keys and settings: its owner's alone, whatever the
    # umask (the dialer refuses a deployment file in a folder others may write).
    os.umask(0o077)
    os.makedirs(directory, mode=0o700, exist_ok=True)
    if os.stat(directory).st_mode & 0o022:
        os.chmod(directory, 0o700)
    hold_folder(directory)
    running = {name: e["pid"] for name, e in read_pids(directory).items() if alive(e)}
    if running:
        raise EnvError(f"an environment is running in {directory} (pids "
                       + ", ".join(f"{name} {pid}" for name, pid in running.items())
                       + "); it is left alone: compose another in a folder of its own (--dir)")
    if args.addr_base and args.addr_base != "any":
        try:  # before anything starts
            expect_free(parse_base(args.addr_base))
        except AddressTaken as taken:
            raise refusal(taken) from None
    c = Composer(directory)
    for sub in ("logs", "config", "data"):
        os.makedirs(c.path(sub), mode=0o700, exist_ok=True)
    for name in os.listdir(c.logs):  # each run's logs afresh
        os.remove(os.path.join(c.logs, name))
    for stale in ("env.json", "pids.json"):
        if os.path.exists(c.path(stale)):
            os.remove(c.path(stale))
    # Each part's state afresh too: a port file left by the last run must not be read as new.
    for part in PART_FOLDERS:
        shutil.rmtree(c.path(part), ignore_errors=True)
    try:
        ports = {"web": start_web(c)}
        ports["reward"], reward_keys = start_reward(c)
        ports["account"] = start_account(c, seed["account"])
        ports["xmpp"] = start_prosody(c, seed["account"])
        base, control_port = start_sip_side(c, seed, args)
        if args.owner_pid:
            start_watch(c, args.owner_pid)
        env = record(c, args, base, seed, ports, control_port)
        files = env["files"]
        write_vcards(files["vcards"], seed["contacts"])
        write_deployment(files["deployment"], base, ports, reward_keys, args.sound_device,
                         files["ca"])
        write_settings(files["settings"], seed, files["vcards"], args.stored_account)
        write_json(c.path("env.json"), env, 0o600)
    except BaseException:
        for proc in c.procs.values():  # started here: still children of this process
            if proc.poll() is None:
                proc.terminate()
        stop_all(directory)
        for proc in c.procs.values():
            proc.wait()
        raise
    print(f"env.py: SIP {env['sip']['primary']} and {env['sip']['backup']}"
          + (" (relay, kamailio, plain SIP server)" if args.kamailio else "")
          + f"; logs in {c.logs}", flush=True)
    print("env.py: ready", flush=True)
    return 0


def record(c, args, base, seed, ports, control_port):
    """What env.json says of the composed world: addresses, ports, files, account, pids."""
    ca_file = c.path("xmpp", "ca.pem")
    account = seed["account"]
    return {
        "dir": c.dir, "addr_base": base,
        "sip": {"primary": f"{base}.1:{SIP_PORT}", "backup": f"{base}.2:{SIP_PORT}",
                "control_port": control_port, "kamailio": bool(args.kamailio),
                "server_log": c.log_of("sip_server")},
        "account": {"url": f"http://127.0.0.1:{ports['account']}/", "port": ports["account"],
                    "sms_log": c.log_of("account")},
        "web": {"url": f"http://127.0.0.1:{ports['web']}", "port": ports["web"],
                "requests": os.path.join(c.logs, "web-requests.jsonl")},
        "reward": {"url": f"http://127.0.0.1:{ports['reward']}", "port": ports["reward"],
                   "requests": os.path.join(c.logs, "reward-requests.jsonl")},
        "xmpp": {"domain": XMPP_DOMAIN, "host": "127.0.0.1", "port": ports["xmpp"],
                 "ca_file": ca_file},
        "files": {"deployment": c.path("deployment.plist"),
                  "settings": c.path("config", "dkvoip", "dkvoip.plist"), "ca": ca_file,
                  "vcards": c.path("vcards"), "data": c.path("data"), "config": c.path("config"),
                  "logs": c.logs},
        "demo": {key: account[key] for key in ("phone", "password", "number", "uid")},
        "callees": seed["callees"],
        "sound_device": args.sound_device,
        "pids": {name: entry["pid"] for name, entry in c.pids.items()},
    }


def start_watch(c, owner_pid):
    if start_time(owner_pid) is None:
        raise EnvError(f"--owner-pid {owner_pid} names no running process")
    # The parts' pids go on its command line: it needs nothing from the folder later.
    c.start("watch", [os.path.abspath(__file__), "watch", "--owner-pid", str(owner_pid),
                      "--owner-start", str(start_time(owner_pid)), "--pids", json.dumps(c.pids)],
            c.dir)


def command_watch(args):
    """Takes the environment down once the owner has gone, or once every part has."""
    try:
        pids = {name: entry for name, entry in json.loads(args.pids).items()
                if isinstance(entry, dict) and is_int(entry.get("pid"))}
    except (ValueError, AttributeError):
        raise EnvError("--pids must be the JSON object of the parts' pids") from None
    while start_time(args.owner_pid) == args.owner_start and any(map(alive, pids.values())):
        time.sleep(0.5)
    stop_pids(pids)
    return 0


def command_down(args):
    directory = os.path.abspath(args.dir)
    stopped = stop_all(directory)
    print("env.py: stopped " + (", ".join(stopped) if stopped else "nothing (none was running)"),
          flush=True)
    return 0


def command_status(args):
    directory = os.path.abspath(args.dir)
    pids = read_pids(directory)
    if not pids:
        print(f"env.py: no environment in {directory}")
        return 1
    every = True
    for name, entry in pids.items():
        up = alive(entry)
        every = every and up
        print(f"{name:<12} pid {entry['pid']:<8} {'alive' if up else 'gone'}")
    return 0 if every else 3


def interrupted(_signum, _frame):
    raise KeyboardInterrupt


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    up = sub.add_parser("up", help="start every part and write env.json")
    up.add_argument("--dir", required=True)
    up.add_argument("--seed", default=DEFAULT_SEED)
    up.add_argument("--addr-base", help="127.a.b: the SIP servers listen on .1 and .2, port "
                    "6061; \"any\": a free random triple (default: 127.0.0, else a free one)")
    up.add_argument("--kamailio", action="store_true",
                    help="relay -> kamailio -> plain SIP server instead of the scrambled server")
    up.add_argument("--stored-account", action="store_true",
                    help="the settings name the demo account as logged in")
    up.add_argument("--sound-device", choices=("auto", "null"), default="null")
    up.add_argument("--owner-pid", type=int, help="take the environment down when it ends")
    for name, helptext in (("down", "stop every process of the environment"),
                           ("status", "print who is alive")):
        p = sub.add_parser(name, help=helptext)
        p.add_argument("--dir", required=True)
    watch = sub.add_parser("watch")
    watch.add_argument("--pids", required=True)
    watch.add_argument("--owner-pid", type=int, required=True)
    watch.add_argument("--owner-start", type=int, required=True)
    args = parser.parse_args()
    handlers = {"up": command_up, "down": command_down, "status": command_status,
                "watch": command_watch}
    if args.command == "up":
        # A stop while composing ends like Ctrl-C: what was started so far is stopped.
        signal.signal(signal.SIGTERM, interrupted)
    try:
        return handlers[args.command](args)
    except EnvError as error:
        say(str(error))
        return 1
    except KeyboardInterrupt:
        say("interrupted; what was started is stopped")
        return 130


if __name__ == "__main__":
    sys.exit(main())
