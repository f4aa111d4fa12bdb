#!/usr/bin/env python3
"""Writes po/twinkiss.pot: every text a player reads, for the translators.

From the code, the calls of platform/Lang.h (Tr, TrN, TrLater) through xgettext;
from the assets, the scenes' and templates' texts (a Text's "text"), the levels'
hints (LevelInfo.xml). Numbers, codes and the game's name are left out: they are
the same in every language.
   scripts/extract-texts.py [ROOT]          writes ROOT/po/twinkiss.pot
   scripts/extract-texts.py ROOT --check    fails when the template is out of date
Then `msgmerge --update --backup=none po/LANG.po po/twinkiss.pot` brings each
catalog up to date (new entries empty, changed ones fuzzy) for translating.
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else ".").resolve()
check = "--check" in sys.argv
# The game's name and the languages' own names are the same in every language.
KEEP = {"Twinkiss", "English"}


def wanted(text):
    # A text with a letter in it, not a placeholder name like "using" of a button.
    return text and text not in KEEP and re.search(r"[A-Za-z]{2}", text) is not None


def texts_of(node, out, where):
    if isinstance(node, dict):
        if node.get("type") == "Text" and isinstance(node.get("text"), str) and wanted(node["text"]):
            out.setdefault(node["text"], set()).add(where)
        for v in node.values():
            texts_of(v, out, where)
    elif isinstance(node, list):
        for v in node:
            texts_of(v, out, where)


def po_quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


assets = {}
for path in sorted((root / "assets").rglob("*.json")):
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
    except ValueError as e:
        sys.exit(f"{path}: {e}")
    texts_of(data, assets, str(path.relative_to(root)))
info = root / "assets" / "LevelInfo.xml"
for level in ET.parse(info).getroot().iter("level"):
    hint = level.get("hint")
    if hint and wanted(hint):
        assets.setdefault(hint, set()).add(f"assets/LevelInfo.xml:{level.get('n')}")

with tempfile.TemporaryDirectory() as tmp:
    scene_pot = pathlib.Path(tmp) / "scenes.pot"
    sources = sorted(str(p.relative_to(root)) for p in (root / "src").rglob("*") if p.suffix in (".cpp", ".h"))
    code_pot = pathlib.Path(tmp) / "code.pot"
    subprocess.run(["xgettext", "--language=C++", "--from-code=UTF-8", "--keyword=", "--keyword=Tr",
                    "--keyword=TrN:1,2", "--keyword=TrLater", "--add-comments=TRANSLATORS:", "--no-wrap",
                    "--sort-by-file", "--force-po", "-o", str(code_pot)] + sources, cwd=root, check=True)
    # A scene's placeholder the code replaces ("Level:1" for "Level:{n}") is no text of its own.
    code_ids = set(re.findall(r'^msgid "(.*)"$', code_pot.read_text(encoding="utf-8"), re.M))
    with scene_pot.open("w", encoding="utf-8") as f:
        f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for text in sorted(assets):
            if re.search(r"\d", text) and po_quote(re.sub(r"\d+", "{n}", text))[1:-1] in code_ids:
                continue
            for where in sorted(assets[text])[:3]:
                f.write(f"#: {where}\n")
            f.write(f"msgid {po_quote(text)}\nmsgstr \"\"\n\n")
    out = pathlib.Path(tmp) / "twinkiss.pot"
    subprocess.run(["msgcat", "--use-first", "--no-wrap", "--sort-output", "-o", str(out), str(code_pot),
                    str(scene_pot)], check=True)
    text = out.read_text(encoding="utf-8")
    # A template of its own: the project's name and the charset, no creation date to churn.
    header = ('# Texts of Twinkiss, for its translations (made by scripts/extract-texts.py).\n'
              'msgid ""\nmsgstr ""\n"Project-Id-Version: twinkiss\\n"\n"MIME-Version: 1.0\\n"\n'
              '"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n'
              '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n')
    body = text[text.index("\n\n", text.index('msgid ""')) + 1 :]
    result = header + body
    target = root / "po" / "twinkiss.pot"
    if check:
        if not target.exists() or target.read_text(encoding="utf-8") != result:
            sys.exit("po/twinkiss.pot is out of date: run scripts/extract-texts.py")
        sys.exit(0)
    target.parent.mkdir(exist_ok=True)
    target.write_text(result, encoding="utf-8")
    print(f"{target}: {body.count(chr(10) + 'msgid ')} texts")
