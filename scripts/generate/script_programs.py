#!/usr/bin/env python3
"""Records what Free Pascal makes of the script program set: for each program in
tests/data/script/programs/ with a "{ results: a b ... }" line, compiles the same text
with fpc (objfpc mode, SysUtils for the exception class) with a writeln of each result
global added before the main block's final "end" (the engine's main block takes no dot
after it, Free Pascal's wants one), runs it, and writes its output, one "name=value" a
line, to <program>.expected. The tests run each program under bench_RunScript --print
and compare. A "{ differs: name=value reason }" comment marks a result where the engine
follows its own rule instead: the expected file holds the engine's value, and a "#" line
above the results keeps what Free Pascal printed with the reason. A program may open with
"program name;" and a uses clause: its units are the files of programs/units/, which the
tests hand the runner as the host's unit texts (--units) and fpc compiles beside the
program. Needs fp-compiler only to regenerate; rerun it instead of editing the files."""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
PROGRAMS = os.path.join(ROOT, "tests", "data", "script", "programs")
UNITS = os.path.join(PROGRAMS, "units")
PRELUDE = "{$mode objfpc}{$H+}{$COPERATORS ON}\n"


def pascal_source(text, names):
    end = text.rstrip().rfind("end")
    if end < 0:
        sys.exit("no final end")
    prints = "".join(f"  writeln('{n}=', {n});\n" for n in names)
    uses = "sysutils"
    header = re.match(r"\s*(\{[^}]*\}\s*)*program\s+\w+\s*;\s*(uses\s+([^;]*);)?", text, re.I)
    if header:
        if header.group(3):
            uses += ", " + header.group(3).strip()
        text, end = text[header.end():], end - header.end()
    return PRELUDE + "program p;\nuses " + uses + ";\n" + text[:end] + prints + "end.\n"


def copy_units(folder):
    if not os.path.isdir(UNITS):
        return
    for name in os.listdir(UNITS):
        if name.endswith(".pas"):
            with open(os.path.join(UNITS, name), encoding="utf-8") as f:
                unit = f.read()
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(PRELUDE + unit)


def main():
    for name in sorted(os.listdir(PROGRAMS)):
        if not name.endswith(".pas"):
            continue
        with open(os.path.join(PROGRAMS, name), encoding="utf-8") as f:
            text = f.read()
        m = re.search(r"\{ results: ([^}]*)\}", text)
        if not m:
            continue
        names = m.group(1).split()
        differs = {}
        for d in re.finditer(r"\{ differs: (\w+)=(\S*) ([^}]*)\}", text):
            differs[d.group(1)] = (d.group(2), " ".join(d.group(3).split()))
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "p.pas")
            with open(source, "w", encoding="utf-8") as f:
                f.write(pascal_source(text, names))
            copy_units(tmp)
            subprocess.run(["fpc", "-v0", "-Fu" + tmp, "-o" + os.path.join(tmp, "p"), source], check=True,
                           stdout=subprocess.DEVNULL)
            out = subprocess.run([os.path.join(tmp, "p")], check=True, capture_output=True, text=True).stdout
        notes, lines = [], []
        for line in out.splitlines():
            key, _, value = line.partition("=")
            if key in differs:
                own, reason = differs.pop(key)
                notes.append(f"# {key}: Free Pascal prints {value!r}; {reason}\n")
                line = f"{key}={own}"
            lines.append(line + "\n")
        if differs:
            sys.exit(f"{name}: no result named {', '.join(differs)}")
        with open(os.path.join(PROGRAMS, name[:-4] + ".expected"), "w", encoding="utf-8") as f:
            f.write("".join(notes + lines))


main()
