#!/usr/bin/env python3
"""Cuts one font file of the asset pack out of a packaged font collection.

usage: subset_fonts.py HB_SUBSET SOURCE OUTPUT WORKDIR CODE_LIST face=N TABLE... [face=N TABLE...]

Each face=N takes face N of SOURCE, cut by hb-subset to the characters of the
string tables listed after it plus the characters the game composes itself:
printable ASCII and every character of the string literals of the C++ files
named in CODE_LIST (one path a line). One face gives a plain font file;
several give a font collection with the faces in the order named, so a face
keeps its index from the source.
"""
import os
import struct
import subprocess
import sys

# The digits and signs of number texts and whatever else a number or name may
# compose: the whole printable ASCII range is cheap. The no-break space and the
# ellipsis may be joined to a text at run time.
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00a0\u2026"


def literal_characters(code):
    """Characters of the string literals in C++ code, escapes decoded;
    comments and character literals are skipped."""
    chars = set()
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            i = code.find("\n", i)
            i = n if i < 0 else i
        elif code.startswith("/*", i):
            i = code.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'" or c == '"':
            i += 1
            while i < n and code[i] != c:
                if code[i] == "\\" and i + 1 < n:
                    kind = code[i + 1]
                    width = {"u": 4, "U": 8}.get(kind, 0)
                    if width and c == '"':
                        try:
                            chars.add(chr(int(code[i + 2:i + 2 + width], 16)))
                        except ValueError:
                            pass
                    i += 2 + width
                    continue
                if c == '"':
                    chars.add(code[i])
                i += 1
            i += 1
        else:
            i += 1
    return chars


def code_characters(code_list):
    chars = set()
    with open(code_list, encoding="utf-8") as f:
        for path in f.read().split("\n"):
            if path.strip():
                with open(path.strip(), encoding="utf-8") as code:
                    chars |= literal_characters(code.read())
    return chars


def characters(tables, composed):
    chars = set(EXTRA) | composed
    for table in tables:
        with open(table, encoding="utf-8") as f:
            chars.update(c for c in f.read() if ord(c) >= 0x20)
    return "".join(sorted(chars))


def subset(hb_subset, source, face, tables, composed, work):
    text_path = os.path.join(work, f"face{face}.txt")
    out_path = os.path.join(work, f"face{face}.otf")
    with open(text_path, "w", encoding="utf-8") as f:
        f.write(characters(tables, composed))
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
    if len(argv) < 7 or not argv[6].startswith("face="):
        sys.exit(__doc__)
    hb_subset, source, output, work, code_list = argv[1:6]
    composed = {c for c in code_characters(code_list) if ord(c) >= 0x20}
    faces = []
    for arg in argv[6:]:
        if arg.startswith("face="):
            faces.append((int(arg[5:]), []))
        else:
            faces[-1][1].append(arg)
    os.makedirs(work, exist_ok=True)
    fonts = [subset(hb_subset, source, face, tables, composed, work) for face, tables in faces]
    data = fonts[0] if len(fonts) == 1 else collection(fonts)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output + ".part", "wb") as f:
        f.write(data)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main(sys.argv)
