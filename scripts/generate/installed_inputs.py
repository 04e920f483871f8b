#!/usr/bin/env python3
"""Writes the fixed lists of installed files that the tests read as real inputs:
tests/data/installed/gif.txt (GIF pictures under /usr/share), svg.txt (SVG pictures
under /usr/share) and manuals.txt (HTML manuals under /usr/share/doc).

Only files of the packages scripts/setup.sh installs count, with what those packages
depend on (not what they recommend): the lists then name the same files on every
machine that ran setup.sh, whatever else it holds (an office suite, a browser, an icon
theme of its own). A test skips a listed file that is missing, and
InstalledInputs.EveryListedFileIsInstalled says which.

  scripts/generate/installed_inputs.py        # after scripts/setup.sh; rerun, don't edit
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "tests", "data", "installed")


def setup_packages():
    text = open(os.path.join(ROOT, "scripts", "setup.sh"), encoding="utf-8").read()
    block = re.search(r"packages=\((.*?)\n\)", text, re.S).group(1)
    names = []
    for line in block.split("\n"):
        names += line.split("#")[0].split()
    return names


def closure(packages):
    """The packages and everything they depend on, as installed here."""
    out = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
                          "--no-breaks", "--no-replaces", "--no-enhances", "--installed"] + packages,
                         capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.split("\n"):
        line = line.strip()
        if not line:
            continue
        if line.startswith(("Depends:", "PreDepends:", "|Depends:", "|PreDepends:")):
            line = line.split(":", 1)[1].strip()
        if line.startswith("<"):  # a virtual package: its providers are listed too
            continue
        names.add(line.split(":")[0])
    installed = set(subprocess.run(["dpkg-query", "-W", "-f=${Package}\n"], capture_output=True, text=True,
                                   check=True).stdout.split())
    missing = [p for p in packages if p not in installed]
    if missing:
        sys.exit("not installed (run scripts/setup.sh first): " + " ".join(missing))
    return sorted(names & installed)


def package_files(names):
    files = set()
    info = "/var/lib/dpkg/info"
    for entry in os.listdir(info):
        if not entry.endswith(".list"):
            continue
        if entry[:-5].split(":")[0] in names:
            with open(os.path.join(info, entry), encoding="utf-8", errors="surrogateescape") as f:
                files.update(line.rstrip("\n") for line in f if line.strip())
    return files


def main():
    files = package_files(set(closure(setup_packages())))

    def pick(wanted):
        return sorted(f for f in files if wanted(f) and os.path.isfile(f) and not os.path.islink(f))

    lists = {
        "gif.txt": pick(lambda f: f.startswith("/usr/share/") and f.lower().endswith(".gif")),
        "svg.txt": pick(lambda f: f.startswith("/usr/share/") and f.endswith(".svg")),
        "manuals.txt": pick(lambda f: f.startswith("/usr/share/doc/") and f.endswith((".html", ".htm"))),
    }
    os.makedirs(OUT, exist_ok=True)
    for name, paths in lists.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write("".join(p + "\n" for p in paths))
        print(f"{name}: {len(paths)} files")


if __name__ == "__main__":
    main()
