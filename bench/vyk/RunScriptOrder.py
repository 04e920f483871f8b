#!/usr/bin/env python3
"""Writes RunScript.order: first the functions the benchmark's programs spend their
time in, one after another, the most used first; then the functions the script runner runs
on a one-line script, on those programs and on the tests' program set, which its link
places side by side at the start of its code (as HtmlToPdfOrder.py does for the HTML-to-PDF
program). The interpreter's loop then runs from a few neighbouring pages, and a script's
start maps a few hundred kB of the program's code instead of pages all over its 16 MB.
Names missing from a later build are skipped; new functions are placed after.

  bench/vyk/RunScriptOrder.py build/bench/bench_RunScript > bench/vyk/RunScript.order

Needs valgrind (callgrind), nm and c++filt.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tarnel"))
from HtmlToPdfOrder import HEADER, executed_names, write_order  # noqa: E402

DATA = os.path.join(HERE, "..", "..", "tests", "data", "script")
# A function taking at least this share of a benchmark program's instructions in the
# program itself is one of the hot ones, placed first and side by side.
HOT_SHARE = 0.002
# Benchmark programs run smaller here: the texts each replaces in its program.
SMALLER = {
    "arrays": [("to 50 do", "to 2 do")],
    "sieve": [("1000000", "100000"), ("1000001", "100001")],
    "intloop": [("10000000", "300000")],
}


def own_costs(profile, program_name):
    """Instructions each function of the program itself spent in its own code, by
    demangled name (a call's line carries the callee's cost and is left out)."""
    objects, functions, costs = {}, {}, {}
    current_object, current = None, None
    skip_next = False
    with open(profile) as f:
        for line in f:
            line = line.rstrip("\n")
            m = HEADER.match(line)
            if m:
                kind, key, name = m.groups()
                if kind in ("ob", "cob"):
                    if name:
                        objects[key] = name
                    if kind == "ob":
                        current_object = objects.get(key)
                else:
                    if name:
                        functions[key] = name
                    if kind == "fn":
                        inside = current_object and os.path.basename(current_object) == program_name
                        current = re.sub(r"'\d+$", "", functions[key]) if inside else None
                continue
            if line.startswith("calls="):
                skip_next = True
                continue
            if not line or not (line[0].isdigit() or line[0] in "+-*"):
                continue
            if skip_next:
                skip_next = False
                continue
            if current:
                costs[current] = costs.get(current, 0) + int(line.split()[-1])
    return costs


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        one = os.path.join(work, "one.pas")
        with open(one, "w") as f:
            f.write("var r: integer;\nbegin\n  r := 1;\nend\n")
        runs = [[one]]
        runs += [[os.path.join(DATA, "bench", n + ".pas")] for n in ("recursion", "loops", "strings")]
        # The array, sieve and integer-loop programs, their sizes cut down for callgrind
        # (fib(32) is the recursion program's own path, at 24).
        for name, cuts in SMALLER.items():
            with open(os.path.join(DATA, "bench", name + ".pas")) as f:
                text = f.read()
            for big, small in cuts:
                text = text.replace(big, small)
            runs.append([os.path.join(work, name + ".pas")])
            with open(runs[-1][0], "w") as f:
                f.write(text)
        units = "--units=" + os.path.join(DATA, "programs", "units")
        # Each with n=50, which the counting programs read.
        runs += [[p, units, "n=50"] for p in sorted(glob.glob(os.path.join(DATA, "programs", "*.pas")))]
        groups = []
        hot = {}
        for n, args in enumerate(runs):
            out = os.path.join(work, f"cg.{n}")
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program] + args +
                           ["--print=r"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            if not os.path.exists(out):
                groups.append(set())
                continue
            groups.append(executed_names(out, os.path.basename(program)))
            # The benchmark's programs: what their loops run most comes before everything.
            if 1 <= n <= 3 + len(SMALLER):
                costs = own_costs(out, os.path.basename(program))
                total = sum(costs.values()) or 1
                for name, cost in costs.items():
                    if cost >= HOT_SHARE * total:
                        hot[name] = max(hot.get(name, 0), cost / total)
        # The hot ones one by one, the most used first.
        groups = [{name} for name in sorted(hot, key=lambda k: -hot[k])] + groups
    write_order(program, groups, "bench/vyk/RunScriptOrder.py from the script runner's runs")


if __name__ == "__main__":
    main()
