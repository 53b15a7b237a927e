#!/usr/bin/env python3
"""Writes the seed corpus of one program's fuzz targets: every point-file text
that its tests spell out (string literals, adjacent literals joined, and the
Lines({...}) helper's CR LF lines), one file each, named by content hash.

usage: make_seeds.py OUT_DIR TEST_FILE...
"""
import hashlib
import os
import re
import sys

ESCAPES = {'n': b'\n', 'r': b'\r', 't': b'\t', '0': b'\0', '\\': b'\\', '"': b'"', "'": b"'", 'a': b'\a',
           'b': b'\b', 'f': b'\f', 'v': b'\v', '?': b'?'}


def literal_bytes(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out += c.encode()
            i += 1
            continue
        n = body[i + 1]
        if n == 'x':
            m = re.match(r'[0-9a-fA-F]+', body[i + 2:])
            out.append(int(m.group(0), 16) & 0xff)
            i += 2 + len(m.group(0))
        elif n in '01234567':
            m = re.match(r'[0-7]{1,3}', body[i + 1:])
            out.append(int(m.group(0), 8) & 0xff)
            i += 1 + len(m.group(0))
        else:
            out += ESCAPES.get(n, n.encode())
            i += 2
    return bytes(out)


STRING = r'"(?:[^"\\\n]|\\.)*"'
GROUP = re.compile(r'(?:%s\s*)+' % STRING)


def seeds(source):
    found = set()
    for lines in re.finditer(r'Lines\(\{(.*?)\}\)', source, re.S):
        parts = [literal_bytes(m.group(0)[1:-1]) for m in re.finditer(STRING, lines.group(1))]
        found.add(b''.join(p + b'\r\n' for p in parts))
    for group in GROUP.finditer(source):
        text = b''.join(literal_bytes(m.group(0)[1:-1]) for m in re.finditer(STRING, group.group(0)))
        # Names of cases and messages are not point files; anything with a digit may be.
        if re.search(rb'\d', text) and len(text) <= 65536:
            found.add(text)
    return found


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    found = set()
    for path in sys.argv[2:]:
        with open(path, encoding='utf-8', errors='surrogateescape') as f:
            found |= seeds(f.read())
    for text in found:
        with open(os.path.join(out_dir, hashlib.sha1(text).hexdigest()[:16]), 'wb') as f:
            f.write(text)
    print(f'{out_dir}: {len(found)} seeds')


main()
