#!/usr/bin/env python3
"""check_man_page.py MANUAL_PAGE PLOTWICK_CONVERT: the manual page renders with `man -l`
without a warning, has the sections a reader looks for, and names every option that
`plotwick-convert --help` lists. Exit status 0 when all holds; otherwise it says what is
missing."""
import os
import re
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"]


def rendered(page):
    env = dict(os.environ, MANWIDTH="100", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    done = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True,
                          text=True)
    problems = []
    if done.returncode != 0:
        problems.append("man -l exits with %d" % done.returncode)
    if done.stderr.strip():
        problems.append("man -l warns:\n" + done.stderr)
    # Whatever the formatter makes of a hyphen, compare with the plain one.
    text = re.sub("[\u2010\u2011\u2212]", "-", done.stdout)
    return text, problems


def help_options(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    return sorted(set(re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", text)))


def main():
    page, program = sys.argv[1], sys.argv[2]
    text, problems = rendered(page)
    for section in SECTIONS:
        if not re.search(r"^%s$" % re.escape(section), text, re.M):
            problems.append("no section %s" % section)
    for option in help_options(program):
        if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text):
            problems.append("--help lists %s; the manual page does not" % option)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
