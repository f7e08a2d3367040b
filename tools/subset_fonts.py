#!/usr/bin/env python3
"""Cuts one font file of the asset pack out of a packaged font collection.

usage: subset_fonts.py HB_SUBSET SOURCE OUTPUT WORKDIR face=N TABLE... [face=N TABLE...]

Each face=N takes face N of SOURCE, cut by hb-subset to the characters of the
string tables listed after it plus the characters the game composes itself.
One face gives a plain font file; several give a font collection with the
faces in the order named, so a face keeps its index from the source.
"""
import os
import struct
import subprocess
import sys

# Characters shown outside the string tables: the digits and signs of number
# texts (grouping commas, "%", "+", "/", clock colons, the count sign "×", the
# yen sign), the full-width colon between a caption and its figure, the
# no-break space before suffixes and the ellipsis of a shortened text. The
# whole printable ASCII range is cheap and covers whatever else a number or
# name may compose.
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00a0\u00a5\u00d7\u2026\uff1a"


def characters(tables):
    chars = set(EXTRA)
    for table in tables:
        with open(table, encoding="utf-8") as f:
            chars.update(c for c in f.read() if ord(c) >= 0x20)
    return "".join(sorted(chars))


def subset(hb_subset, source, face, tables, work):
    text_path = os.path.join(work, f"face{face}.txt")
    out_path = os.path.join(work, f"face{face}.otf")
    with open(text_path, "w", encoding="utf-8") as f:
        f.write(characters(tables))
    # The .notdef outline stays: a character a table gains without a glyph
    # shows as a box rather than nothing.
    subprocess.run([hb_subset, f"--font-file={source}", f"--face-index={face}",
                    f"--text-file={text_path}", "--notdef-outline", f"--output-file={out_path}"],
                   check=True)
    with open(out_path, "rb") as f:
        return f.read()


def tables_of(font):
    """(tag, checksum, data) of each table of a single-face font file."""
    version, count = struct.unpack(">IH", font[:6])
    tables = []
    for i in range(count):
        tag, checksum, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables.append((tag, checksum, font[offset:offset + length]))
    return version, tables


def collection(fonts):
    """A TrueType collection of the fonts; identical tables are stored once."""
    parsed = [tables_of(font) for font in fonts]
    header = 12 + 4 * len(fonts)
    directories = [12 + 16 * len(tables) for _, tables in parsed]
    offset = header + sum(directories)
    blobs, where = [], {}
    for _, tables in parsed:
        for tag, _, data in tables:
            if (tag, data) not in where:
                where[(tag, data)] = offset
                blobs.append(data + b"\0" * (-len(data) % 4))
                offset += len(blobs[-1])
    out = [b"ttcf", struct.pack(">HHI", 1, 0, len(fonts))]
    position = header
    for size in directories:
        out.append(struct.pack(">I", position))
        position += size
    for version, tables in parsed:
        count = len(tables)
        power = 1 << (count.bit_length() - 1)
        out.append(struct.pack(">IHHHH", version, count, power * 16, power.bit_length() - 1,
                               (count - power) * 16))
        for tag, checksum, data in tables:
            out.append(struct.pack(">4sIII", tag, checksum, where[(tag, data)], len(data)))
    out.extend(blobs)
    return b"".join(out)


def main(argv):
    if len(argv) < 6 or not argv[5].startswith("face="):
        sys.exit(__doc__)
    hb_subset, source, output, work = argv[1:5]
    faces = []
    for arg in argv[5:]:
        if arg.startswith("face="):
            faces.append((int(arg[5:]), []))
        else:
            faces[-1][1].append(arg)
    os.makedirs(work, exist_ok=True)
    fonts = [subset(hb_subset, source, face, tables, work) for face, tables in faces]
    data = fonts[0] if len(fonts) == 1 else collection(fonts)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output + ".part", "wb") as f:
        f.write(data)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main(sys.argv)
