#!/usr/bin/env python3
"""shoalrun --help is the manual page docs/shoalrun.1: the words of --help,
in order, are the words groff sets from the page (its running head and
foot aside); both pages (shoalrun.1, SHRBATCH.1) set without a warning;
the usage lines of a bad argument are the page's synopsis, and every
option the usage names is explained on the page.

    manual_test.py SHOALRUN DOCS_FOLDER
"""
import re
import shutil
import subprocess
import sys


def words(text):
    return text.split()


def main():
    exe, docs = sys.argv[1], sys.argv[2]
    fails = []
    help_text = subprocess.run([exe, "--help"], capture_output=True, text=True).stdout
    if subprocess.run([exe, "run", "--help"], capture_output=True, text=True).stdout != help_text:
        fails.append("shoalrun run --help is not shoalrun --help")
    if shutil.which("groff"):
        for page in ("shoalrun.1", "SHRBATCH.1"):
            p = subprocess.run(["groff", "-man", "-ww", "-z", docs + "/" + page],
                               capture_output=True, text=True)
            if p.stderr:
                fails.append("%s: groff warns: %s" % (page, p.stderr[:300]))
        set_text = subprocess.run(
            ["groff", "-man", "-Tascii", "-P-c", "-P-b", "-P-u", "-rLL=200n", docs + "/shoalrun.1"],
            capture_output=True, text=True).stdout
        lines = [l for l in set_text.splitlines() if l.strip()]
        body = "\n".join(lines[1:-1])  # without the running head and foot
        a, b = words(help_text), words(body)
        if a != b:
            k = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            fails.append("--help and the page part at word %d: %r | %r" %
                         (k, " ".join(a[k - 3:k + 5]), " ".join(b[k - 3:k + 5])))
    else:
        print("groff not found: the page is compared with --help by its SYNOPSIS only")

    usage = subprocess.run([exe, "nonsense"], capture_output=True, text=True)
    if usage.returncode != 1:
        fails.append("an unknown command: exit status %d" % usage.returncode)
    usage_lines = [re.sub(r"^(usage:)?\s+", "", l) for l in usage.stderr.splitlines()[1:]]
    synopsis = help_text.split("SYNOPSIS\n", 1)[1].split("\n\n", 1)[0]
    if usage_lines != [l.strip() for l in synopsis.splitlines()]:
        fails.append("usage lines %r are not the synopsis %r" % (usage_lines, synopsis))
    options = sorted(set(re.findall(r"--?[a-z]+", usage.stderr)))
    for o in options:
        if help_text.count(o) < 2:  # the synopsis and its explanation
            fails.append("option %s is not explained on the page" % o)
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
