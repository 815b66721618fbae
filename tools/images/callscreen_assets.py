#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the call screen's drawings (SVG, listed in the image manifest) and its end sound.

Run from the repository root; it rewrites its own files and leaves other manifest lines alone.
"""
import math
import os
import struct
import wave

IMAGES = "Resources/Images"
SOUNDS = "Resources"  # sound files sit at the bundle root
FONT = "WenQuanYi Micro Hei"
HANDSET = ("M-13,-3 q13,-9 26,0 l0,5 q0,2 -2,2 l-5,-1 q-2,0 -2,-2 l0,-2 q-4,-2 -8,0 "
           "l0,2 q0,2 -2,2 l-5,1 q-2,0 -2,-2 z")


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def tile(top, bottom):
    return svg(40, 40, f'<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
               f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
               f'</linearGradient></defs><rect width="40" height="40" fill="url(#g)"/>'
               f'<circle cx="20" cy="20" r="1" fill="#ffffff" opacity="0.06"/>')


def cover():
    return svg(320, 158, '<defs><linearGradient id="c" x1="0" y1="0" x2="0" y2="1">'
               '<stop offset="0" stop-color="#0d1620" stop-opacity="0.55"/>'
               '<stop offset="1" stop-color="#05090d" stop-opacity="0.95"/></linearGradient>'
               '</defs><rect width="320" height="158" fill="url(#c)"/>'
               '<rect width="320" height="1" fill="#ffffff" opacity="0.15"/>')


def hangup(fill):
    return svg(265, 50, f'<rect x="1" y="1" width="263" height="48" rx="24" fill="{fill}"/>'
               f'<g transform="translate(132.5,26) scale(1.4)">'
               f'<path d="{HANDSET}" fill="#ffffff"/></g>')


def menu_icon(kind, selected):
    colour = "#1d2a36" if selected else "#ffffff"
    ring = ('<circle cx="20" cy="20" r="19" fill="#ffffff"/>' if selected else
            '<circle cx="20" cy="20" r="18.5" fill="none" stroke="#ffffff" stroke-width="1.2" '
            'opacity="0.7"/>')
    s = f'stroke="{colour}" stroke-width="2" fill="none" stroke-linecap="round"'
    shapes = {
        "recent": f'<circle cx="20" cy="20" r="9" {s}/><path d="M20 14 v6 l4 3" {s}/>',
        "mute": (f'<rect x="16" y="10" width="8" height="14" rx="4" {s}/>'
                 f'<path d="M12 20 q0 8 8 8 q8 0 8 -8 M20 28 v3" {s}/>'
                 f'<path d="M11 11 L29 29" {s}/>'),
        "dial_keyboard": "".join(f'<circle cx="{x}" cy="{y}" r="1.8" fill="{colour}"/>'
                                 for y in (12, 18, 24) for x in (14, 20, 26)) +
                         f'<circle cx="20" cy="30" r="1.8" fill="{colour}"/>',
        "speaker": (f'<path d="M11 17 h5 l6 -5 v16 l-6 -5 h-5 z" fill="{colour}"/>'
                    f'<path d="M25 16 q3 4 0 8 M28 13 q6 7 0 14" {s}/>'),
    }
    return svg(40, 40, ring + shapes[kind])


def wave_frame(frame):
    """A row of dots; a bright crest runs left to right over the loop's 62 frames."""
    crest = frame / 61 * 170 - 13
    dots = []
    for i in range(13):
        x = 12 + i * 10
        lift = math.exp(-((x - crest) / 18) ** 2)
        r = 2 + 4 * lift
        y = 21.5 - 8 * lift * math.sin(math.pi * lift)
        dots.append(f'<circle cx="{x}" cy="{y:.2f}" r="{r:.2f}" fill="#ffffff" '
                    f'opacity="{0.35 + 0.65 * lift:.2f}"/>')
    return svg(144, 43, "".join(dots))


def keyboard_bg(width, height, rows, columns, key_height):
    lines = [f'<rect width="{width}" height="{height}" fill="#101a24" opacity="0.92"/>']
    for y in rows[1:]:
        lines.append(f'<rect x="0" y="{y - 1}" width="{width}" height="1" fill="#ffffff" '
                     f'opacity="0.12"/>')
    for x in columns[1:]:
        lines.append(f'<rect x="{x - 1}" y="0" width="1" height="{height}" fill="#ffffff" '
                     f'opacity="0.12"/>')
    return svg(width, height, "".join(lines))


def key(name, pressed):
    glyph = {"star": "*", "pone": "#"}.get(name, name)
    letters = {"2": "ABC", "3": "DEF", "4": "GHI", "5": "JKL", "6": "MNO", "7": "PQRS",
               "8": "TUV", "9": "WXYZ", "0": "+"}.get(name, "")
    back = '<rect width="106" height="66" fill="#ffffff" opacity="0.18"/>' if pressed else ""
    size = 34 if name == "star" else 28
    y = 40 if letters else 43
    body = (back + f'<text x="53" y="{y}" font-family="{FONT}" font-size="{size}" '
            f'fill="#ffffff" text-anchor="middle">{glyph}</text>')
    if letters:
        body += (f'<text x="53" y="56" font-family="{FONT}" font-size="9" fill="#9fb0c2" '
                 f'text-anchor="middle" letter-spacing="1">{letters}</text>')
    return svg(106, 66, body)


def end_call():
    return svg(146, 70, '<circle cx="73" cy="35" r="30" fill="#e24b3b"/>'
               f'<g transform="translate(73,37) scale(1.7)">'
               f'<path d="{HANDSET}" fill="#ffffff"/></g>')


def call_out():
    return svg(8, 8, '<path d="M1 7 L7 1 M3 1 H7 V5" stroke="#4cd964" stroke-width="1.4" '
               'fill="none" stroke-linecap="round"/>')


def drawings():
    yield "dial_bg", 40, 40, tile("#1f3142", "#13202d")
    yield "dial_bg_4s", 40, 40, tile("#1f3142", "#13202d")
    yield "dialpad_cover", 320, 158, cover()
    yield "dialpad_cover_4s", 320, 158, cover()
    yield "hangup_normal", 265, 50, hangup("#e24b3b")
    yield "hangup_press", 265, 50, hangup("#a8352a")
    for kind in ("recent", "mute", "dial_keyboard", "speaker"):
        yield f"{kind}_normal", 40, 40, menu_icon(kind, False)
        yield f"{kind}_press", 40, 40, menu_icon(kind, True)
    for frame in range(62):
        yield f"{frame:04d}", 144, 43, wave_frame(frame)
    yield "call_keyboard_bg", 320, 261, keyboard_bg(320, 261, (1, 68, 135, 202), (0, 106, 215),
                                                     66)
    yield "call_keyboard_bg_Iphone4", 320, 206, keyboard_bg(320, 206, (1, 53, 105, 157),
                                                             (2, 108, 214), 51)
    for name in ("1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "0", "pone"):
        yield f"{name}_call_normal", 106, 66, key(name, False)
        yield f"{name}_call_press", 106, 66, key(name, True)
    yield "end_call", 146, 70, end_call()
    yield "call_out", 8, 8, call_out()


def write_sound(path):
    """A short falling two-tone beep, 8 kHz mono."""
    rate = 8000
    samples = []
    for freq, length in ((660, 0.18), (440, 0.28)):
        n = int(rate * length)
        for i in range(n):
            envelope = min(1.0, i / 80, (n - i) / 400)
            samples.append(int(9000 * envelope * math.sin(2 * math.pi * freq * i / rate)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def main():
    manifest = os.path.join(IMAGES, "manifest.txt")
    with open(manifest, encoding="utf-8") as f:
        lines = f.read().splitlines()
    ours = {}
    for name, width, height, text in drawings():
        with open(os.path.join(IMAGES, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
        ours[name] = f"{name} {width} {height}"
    kept = [line for line in lines if line.split(" ")[0] not in ours]
    with open(manifest, "w", encoding="utf-8") as f:
        f.write("\n".join(kept + list(ours.values())) + "\n")
    os.makedirs(SOUNDS, exist_ok=True)
    write_sound(os.path.join(SOUNDS, "lose_clip.wav"))


if __name__ == "__main__":
    main()
