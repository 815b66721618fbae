#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates the pinyin tables of the search index from Unicode's Unihan readings.

Writes DKVoip/Public/SearchCore/PyCodeIndex.inc (reading index of U+4E00..U+9FFF),
DKVoip/Public/AddressBook/FirstLetterArray.inc (first pinyin letter of U+4E00..U+9FA5) and
Resources/multipy_unicode.dat (characters with several readings). The syllable table itself
is read from DKVoip/Public/SearchCore/PinYinCode.inc.

  tools/gen_pinyin.py [--unihan FILE]          regenerate the checked-in files
  tools/gen_pinyin.py --check [--unihan FILE]  compare a fresh run with them

Exit status: 0 done (or equal), 1 the checked-in files differ (their names are printed),
2 the Unihan file is missing or cannot be parsed, or a table would hold a bad value.
"""

import argparse
import bz2
import filecmp
import os
import re
import sys
import tempfile
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
PINYIN_CODE = "DKVoip/Public/SearchCore/PinYinCode.inc"
PY_CODE_INDEX = "DKVoip/Public/SearchCore/PyCodeIndex.inc"
FIRST_LETTERS = "DKVoip/Public/AddressBook/FirstLetterArray.inc"
MULTI_READINGS = "Resources/multipy_unicode.dat"
OUTPUTS = (PY_CODE_INDEX, FIRST_LETTERS, MULTI_READINGS)

FIRST, LAST_READ, LAST_INDEXED = 0x4E00, 0x9FA5, 0x9FFF
FIELDS = ("kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinyin")
# Readings the standard lexicons disagree with for a common name character.
READING_OVERRIDES = {0x884C: "hang"}  # 行: hang first, as in surnames and trades
# Characters with no reading in any of the four fields.
LETTER_OVERRIDES = {0x5159: "s", 0x5161: "b", 0x55E7: "j", 0x685B: "l", 0x70EA: "g",
                    0x74E7: "s", 0x74F0: "f", 0x74F1: "h", 0x74FC: "l", 0x7505: "l"}
ALLOWED_LETTERS = set("abcdefghjklmnopqrstwxyz")
MAX_MULTI_READINGS = 5

LINE = re.compile(r"U\+([0-9A-F]{4,6})\t(k\w+)\t(.+)")
MANDARIN = re.compile(r"[^\s:,.0-9]+( [^\s:,.0-9]+)?")
LOCATED = {  # location(s), a colon, then one or more readings
    "kHanyuPinyin": re.compile(r"\d{5}\.\d{3}(,\d{5}\.\d{3})*:[^\s:,]+(,[^\s:,]+)*"),
    "kXHC1983": re.compile(r"\d{4}\.\d{3}\*?(,\d{4}\.\d{3}\*?)*:[^\s:,]+"),
    "kTGHZ2013": re.compile(r"\d{3}\.\d{3}(,\d{3}\.\d{3})*:[^\s:,]+"),
}


class GenerationError(Exception):
    pass


def normalise(reading):
    """Tone marks off, ü as v, lower case, so that a reading can be looked up by its text."""
    decomposed = unicodedata.normalize("NFD", reading)
    decomposed = re.sub("([uU])\u0308", "v", decomposed)
    plain = "".join(c for c in decomposed if not unicodedata.combining(c)).lower()
    return plain.replace("lve", "lue").replace("nve", "nue")


def field_readings(field, value, line_number):
    if field == "kMandarin":
        if not MANDARIN.fullmatch(value):
            raise GenerationError(f"line {line_number}: cannot parse {field} {value!r}")
        return value.split(" ")
    readings = []
    for item in value.split(" "):
        if not LOCATED[field].fullmatch(item):
            raise GenerationError(f"line {line_number}: cannot parse {field} {item!r}")
        readings.extend(item.split(":", 1)[1].split(","))
    return readings


def read_unihan(path):
    """{code point: {field: [normalised readings]}} for the CJK block."""
    try:
        with bz2.open(path, "rt", encoding="utf-8") as stream:
            lines = stream.read().split("\n")
    except (OSError, EOFError, ValueError) as error:
        raise GenerationError(f"cannot read the Unihan readings {path}: {error}") from error
    table = {}
    for number, line in enumerate(lines, 1):
        if not line or line.startswith("#"):
            continue
        match = LINE.fullmatch(line)
        if not match:
            raise GenerationError(f"{path}: line {number}: cannot parse {line!r}")
        code, field = int(match.group(1), 16), match.group(2)
        if field in FIELDS and FIRST <= code <= LAST_INDEXED:
            readings = field_readings(field, match.group(3), number)
            table.setdefault(code, {})[field] = [normalise(r) for r in readings]
    return table


def read_syllables():
    with open(os.path.join(ROOT, PINYIN_CODE), encoding="utf-8") as stream:
        body = [line for line in stream if not line.startswith("//")]
    syllables = re.findall(r'"([a-z]*)"', "".join(body))
    if len(syllables) != 406 or syllables[393] != "":
        raise GenerationError(f"{PINYIN_CODE}: expected 406 syllables with 393 empty")
    return {text: index for index, text in enumerate(syllables) if text}


def in_order(fields, names):
    return [r for name in names for r in fields.get(name, [])]


def common_first_and_last(readings):
    """The common reading first and again last: the search shows an unmatched character by its
    first reading and tries the last matching reading first, so both ends must be the one a
    person says; the rare readings in between still match."""
    return readings + readings[:1]


def build(unihan, syllables):
    py_code_index = [0] * (LAST_INDEXED - FIRST + 1)
    first_letters = []
    multi_lines = []
    for code in range(FIRST, LAST_INDEXED + 1):
        fields = unihan.get(code, {})
        ordered = in_order(fields, FIELDS)
        known = [syllables[r] for r in ordered if r in syllables]
        if code in READING_OVERRIDES:
            known.insert(0, syllables[READING_OVERRIDES[code]])
        if known:
            py_code_index[code - FIRST] = known[0] + 1
        if code > LAST_READ:
            py_code_index[code - FIRST] = 0
            continue
        letter = ordered[0][0] if ordered else LETTER_OVERRIDES.get(code, "")
        if letter not in ALLOWED_LETTERS:
            raise GenerationError(f"U+{code:04X}: first letter {letter!r} is not allowed")
        first_letters.append(letter)
        if not known:
            continue
        readings = [known[0]]
        for reading in in_order(fields, FIELDS[:3]):
            index = syllables.get(reading)
            if index is not None and index not in readings:
                readings.append(index)
        if len(readings) > 1:
            readings = common_first_and_last(readings[:MAX_MULTI_READINGS - 1])
            multi_lines.append(f"{code:04X} " + " ".join(map(str, readings)) + "\n")
    return py_code_index, "".join(first_letters), "".join(multi_lines)


def header(what):
    return ("// SPDX-License-Identifier: GPL-3.0-or-later\n"
            f"// {what}\n"
            "// Generated by tools/gen_pinyin.py from Unicode's Unihan readings; do not edit.\n")


def write_outputs(folder, py_code_index, first_letters, multi):
    files = {
        PY_CODE_INDEX: header("1 + the first reading's syllable index of U+4E00..U+9FFF, 0 "
                              "for none.") +
        "".join(", ".join(map(str, py_code_index[k:k + 16])) + ",\n"
                for k in range(0, len(py_code_index), 16)),
        FIRST_LETTERS: header("First pinyin letter of U+4E00..U+9FA5, one string.") +
        "".join(f'"{first_letters[k:k + 64]}"\n' for k in range(0, len(first_letters), 64)),
        MULTI_READINGS: multi,
    }
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="ascii", newline="\n") as stream:
            stream.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--unihan", default=DEFAULT_UNIHAN, help="Unihan_Readings.txt.bz2")
    parser.add_argument("--check", action="store_true",
                        help="compare a fresh run with the checked-in files")
    args = parser.parse_args()
    try:
        if not os.path.isfile(args.unihan):
            raise GenerationError(f"the Unihan readings are missing: {args.unihan} "
                                  "(Debian package unicode-data)")
        tables = build(read_unihan(args.unihan), read_syllables())
    except GenerationError as error:
        print(f"gen_pinyin: {error}", file=sys.stderr)
        return 2
    if not args.check:
        write_outputs(ROOT, *tables)
        return 0
    with tempfile.TemporaryDirectory() as folder:
        write_outputs(folder, *tables)
        differing = [name for name in OUTPUTS
                     if not os.path.isfile(os.path.join(ROOT, name))
                     or not filecmp.cmp(os.path.join(folder, name), os.path.join(ROOT, name),
                                        shallow=False)]
    for name in differing:
        print(f"gen_pinyin: {name} differs from a fresh generation", file=sys.stderr)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
