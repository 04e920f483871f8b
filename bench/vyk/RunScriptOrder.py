#!/usr/bin/env python3
"""Writes RunScript.order: the functions the script runner runs on a one-line script, then
on the whole-process benchmark's three programs, then on the tests' program set, which its
link places side by side at the start of its code (as HtmlToPdfOrder.py does for the
HTML-to-PDF program). A script's start then maps a few hundred kB of the program's code
instead of pages all over its 16 MB. Names missing from a later build are skipped; new
functions are placed after.

  bench/vyk/RunScriptOrder.py build/bench/bench_RunScript > bench/vyk/RunScript.order

Needs valgrind (callgrind), nm and c++filt.
"""
import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tarnel"))
from HtmlToPdfOrder import executed_names, write_order  # noqa: E402

DATA = os.path.join(HERE, "..", "..", "tests", "data", "script")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        one = os.path.join(work, "one.pas")
        with open(one, "w") as f:
            f.write("var r: integer;\nbegin\n  r := 1;\nend\n")
        runs = [[one]]
        runs += [[os.path.join(DATA, "bench", n + ".pas")] for n in ("recursion", "loops", "strings")]
        units = "--units=" + os.path.join(DATA, "programs", "units")
        # Each with n=50, which the counting programs read.
        runs += [[p, units, "n=50"] for p in sorted(glob.glob(os.path.join(DATA, "programs", "*.pas")))]
        groups = []
        for n, args in enumerate(runs):
            out = os.path.join(work, f"cg.{n}")
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program] + args +
                           ["--print=r"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            groups.append(executed_names(out, os.path.basename(program)) if os.path.exists(out) else set())
    write_order(program, groups, "bench/vyk/RunScriptOrder.py from the script runner's runs")


if __name__ == "__main__":
    main()
