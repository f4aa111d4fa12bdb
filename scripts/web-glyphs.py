#!/usr/bin/env python3
"""Prints every character the game can show, for subsetting its fonts.

It reads the game's scenes, templates and level files (assets/), the texts in
its source (src/: service cards, status lines) and, where there are any, the
translation catalogs (po/*.po) of every shipped language; printable ASCII is
always kept (scores, level numbers, codes typed by players).
   scripts/web-glyphs.py ROOT  >  glyphs.txt
"""
import pathlib
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
chars = {chr(c) for c in range(0x20, 0x7F)}
chars |= set("\u00a0\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00d7\u00b7")  # typography the texts may use
sources = [p for p in (root / "assets").rglob("*") if p.suffix in (".json", ".xml")]
sources += [p for p in (root / "src").rglob("*") if p.suffix in (".cpp", ".h")]
sources += sorted((root / "po").glob("*.po")) if (root / "po").is_dir() else []
for path in sources:
    chars |= set(path.read_text(encoding="utf-8", errors="replace"))
chars = {c for c in chars if c.isprintable() and c != "\ufffd"}
sys.stdout.write("".join(sorted(chars)) + "\n")
