#!/usr/bin/env python3
"""The manual pages and shell completions the build writes cover the program
as its help describes it: every command has a page that names each of its
options, and the completions offer every command, every option, the choices
an option takes and the documents of the kinds the plug-in registers.

    manuals_test.py NESTIO PLUGIN SHARE_DIR

The commands and options are read from the program's help, never from a list
kept here."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

NESTIO, PLUGIN, SHARE = (os.path.abspath(a) for a in sys.argv[1:4])
BASH = os.path.join(SHARE, "bash-completion", "completions", "nestio")
ZSH = os.path.join(SHARE, "zsh", "vendor-completions", "_nestio")
MAN = os.path.join(SHARE, "man", "man1")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def help_of(*command):
    return subprocess.run([NESTIO, "--plugin", PLUGIN, "help", *command], check=True, capture_output=True,
                          text=True).stdout


def section(text, title):
    """The lines of one section of a help text ("Options:") up to the next."""
    lines, inside = [], False
    for line in text.splitlines():
        if re.match(r"^[A-Z][a-z]+:$", line):
            inside = line == title
        elif inside and line.strip():
            lines.append(line)
    return lines


def options_of(text):
    """Every option name the help lists: the first column of "Options:"."""
    names = []
    for line in section(text, "Options:"):
        if re.match(r"^  -", line):
            names += [n for n in line.split()[0].split(",") if n.startswith("-")]
    return names


program_help = help_of()
commands = [line.split()[0] for line in section(program_help, "Subcommands:")]
program_options = options_of(program_help)
command_options = {c: options_of(help_of(c)) for c in commands}
check(len(commands) > 1 and "convert" in commands, f"commands read from the help: {commands}")
check("--plugin" in program_options, f"program options read from the help: {program_options}")


def roff(name):
    return name.replace("-", "\\-")


# one page per command, each naming its options; the program's page names every command
pages = sorted(os.listdir(MAN))
check(sorted(["nestio.1"] + [f"nestio-{c}.1" for c in commands]) == pages, f"manual pages: {pages}")
with open(os.path.join(MAN, "nestio.1")) as f:
    main_page = f.read()
for o in program_options:
    check(f"\\fB{roff(o)}\\fR" in main_page, f"nestio.1 lacks {o}")
for c in commands:
    check(f"\\fBnestio\\-{roff(c)}\\fR(1)" in main_page, f"nestio.1 does not refer to nestio-{c}(1)")
    path = os.path.join(MAN, f"nestio-{c}.1")
    if not os.path.exists(path):
        continue
    with open(path) as f:
        page = f.read()
    check(page.startswith(f".TH NESTIO\\-{roff(c).upper()} 1 "), f"nestio-{c}.1 header")
    check(f"\nnestio\\-{roff(c)} \\- " in page, f"nestio-{c}.1 has no NAME line")
    for o in command_options[c]:
        check(f"\\fB{roff(o)}\\fR" in page, f"nestio-{c}.1 lacks {o}")
# groff reads every page without a warning
if shutil.which("groff"):
    for p in pages:
        r = subprocess.run(["groff", "-man", "-ww", "-z", os.path.join(MAN, p)], capture_output=True, text=True)
        check(r.returncode == 0 and not r.stderr.strip(), f"groff on {p}: {r.stderr.strip()}")


def complete(words, cwd=None):
    """What the bash completion offers for the command line WORDS (the last
    word is the one being completed)."""
    quoted = " ".join("'" + w.replace("'", "'\\''") + "'" for w in words)
    script = (f"source '{BASH}'; COMP_WORDS=({quoted}); COMP_CWORD={len(words) - 1}; "
              "_nestio; printf '%s\\n' \"${COMPREPLY[@]}\"")
    r = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], capture_output=True, text=True, cwd=cwd)
    check(r.returncode == 0, f"completing {words}: {r.stderr}")
    return set(filter(None, r.stdout.splitlines()))


r = subprocess.run(["bash", "--norc", "--noprofile", "-c", f"source '{BASH}'; complete -p nestio"],
                   capture_output=True, text=True)
check(r.returncode == 0 and "-F _nestio" in r.stdout and r.stdout.strip().endswith(" nestio"),
      f"complete -p nestio: {r.stdout!r} {r.stderr!r}")
check(complete(["nestio", ""]) >= set(commands), "bash: the commands")
check(complete(["nestio", "help", ""]) >= set(commands), "bash: help COMMAND")
check(complete(["nestio", "--threads", "2", "con"]) == {"convert"}, "bash: a command after a program option")
for c in commands:
    offered = complete(["nestio", c, "-"])
    missing = set(command_options[c] + program_options) - offered
    check(not missing, f"bash: nestio {c} -<TAB> lacks {sorted(missing)}")
check(complete(["nestio", "nest", "x.qxjob", "--objective", ""]) == {"edge", "engine"}, "bash: choices")
check(".nsds" in complete(["nestio", "convert", "--to", ""]), "bash: --to offers the kinds the writers know")
with tempfile.TemporaryDirectory() as d:
    for name in ("a.nsd", "B.QXJOB", "notes.txt"):
        open(os.path.join(d, name), "w").close()
    os.mkdir(os.path.join(d, "jobs"))
    check(complete(["nestio", "info", ""], cwd=d) == {"a.nsd", "B.QXJOB", "jobs"},
          f"bash: documents and folders, not other files: {complete(['nestio', 'info', ''], cwd=d)}")

with open(ZSH) as f:
    zsh = f.read()
check(zsh.startswith("#compdef nestio\n"), "zsh: #compdef line")
for c in commands:
    check(re.search(rf"^    '{re.escape(c)}:", zsh, re.M) is not None, f"zsh: command {c}")
    block = re.search(rf"^        {re.escape(c)}\)\n(.*?)&& ret=0", zsh, re.M | re.S)
    check(block is not None, f"zsh: no arguments for {c}")
    for o in command_options[c] if block else []:
        check(f"'{o}[" in block.group(1) or f"'*{o}[" in block.group(1), f"zsh: nestio {c} lacks {o}")
for o in program_options:
    check(f"'{o}[" in zsh or f"'*{o}[" in zsh, f"zsh: program option {o}")
if shutil.which("zsh"):
    r = subprocess.run(["zsh", "-n", ZSH], capture_output=True, text=True)
    check(r.returncode == 0, f"zsh -n: {r.stderr}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
