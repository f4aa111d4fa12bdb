#!/usr/bin/env python3
"""Prints the characters a CJK font must have for one catalog: every character of
po/LANG.po, the languages' own names (the settings panel shows them in every
language) and printable ASCII (numbers, codes), for cutting the font down to them.
   scripts/catalog-glyphs.py ROOT LANG  >  glyphs.txt
"""
import pathlib
import re
import sys

root, lang = pathlib.Path(sys.argv[1]), sys.argv[2]
chars = {chr(c) for c in range(0x20, 0x7F)}
chars |= set("\u00a0\u2026\u00b7\u3000")
po = root / "po" / f"{lang}.po"
if po.exists():
    chars |= set(po.read_text(encoding="utf-8"))
names = (root / "src" / "platform" / "Lang.cpp").read_text(encoding="utf-8")
for name in re.findall(r'\{"[a-zA-Z_]+", "([^"]+)"\}', names):
    chars |= set(name)
sys.stdout.write("".join(sorted(c for c in chars if c.isprintable())) + "\n")
