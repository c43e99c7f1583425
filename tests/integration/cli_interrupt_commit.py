#!/usr/bin/env python3
"""Ctrl-C or SIGTERM that comes while a command puts its last file in place (the
signal is delivered by strace as the process enters that rename) is not lost:
the command ends with 130 and says so, the file is whole, no work file is left.

    cli_interrupt_commit.py LUMETRA_CLI SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
CLI, SOURCE = sys.argv[1], sys.argv[2]
STRACE = shutil.which("strace")
if not STRACE:
    print("skipped: no strace")
    sys.exit(SKIP)

WORK = tempfile.mkdtemp()
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


try:
    home = os.path.join(WORK, "home")
    os.makedirs(home)
    shutil.copy(os.path.join(os.path.dirname(CLI), "LUMTR96.BAS"), home)
    env = dict(os.environ, LUMETRA_HOME=home, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="offscreen",
               XDG_RUNTIME_DIR=WORK)
    demo = os.path.join(WORK, "demo")
    shutil.copytree(os.path.join(SOURCE, "examples", "demo"), demo)
    project = os.path.join(demo, "DEMO.MAK")
    out_dir = os.path.join(WORK, "out")
    os.makedirs(out_dir)
    target = os.path.join(out_dir, "OUT")
    renames = "rename,renameat,renameat2"
    cases = [
        (["xref", project, "--to", target], "SIGTERM"),
        (["report", "trace", project, "--to", target], "SIGINT"),
        (["print-source", project, "--to", target], "SIGTERM"),
        (["export", project, "--format", "chrome", "--to", target], "SIGINT"),
        (["coverage", project, "--to", target], "SIGTERM"),
    ]
    for args, sig in cases:
        what = "%s with %s" % (args[0], sig)
        # A run traced to see which rename puts OUT in place.
        log = os.path.join(WORK, "strace.log")
        done = subprocess.run([STRACE, "-f", "-qq", "-e", "trace=" + renames, "-o", log, CLI, *args],
                              env=env, capture_output=True)
        if done.returncode != 0:
            if b"ptrace" in done.stderr:
                print("skipped: strace cannot trace here")
                sys.exit(SKIP)
            fail("%s: the run to count renames: exit %d %r" % (what, done.returncode, done.stderr))
            continue
        # strace counts the calls of each thread: the n-th rename of the thread that
        # renames OUT.
        calls = re.findall(r"^(\d+)\s+(rename\w*)\((.*)$", open(log).read(), re.M)
        last = [n for n, c in enumerate(calls) if '/OUT"' in c[2]]
        if not last:
            fail("%s: no rename of OUT seen" % what)
            continue
        tid, call = calls[last[-1]][:2]
        nth = sum(1 for c in calls[:last[-1] + 1] if c[:2] == (tid, call))
        done = subprocess.run(
            [STRACE, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e", "signal=none",
             "-e", "inject=%s:signal=%s:when=%d" % (call, sig, nth), CLI, *args],
            env=env, capture_output=True)
        if done.returncode != 130 or b"Interrupted" not in done.stderr:
            fail("%s during the last rename: exit %d, stderr %r" % (what, done.returncode, done.stderr))
        if not os.path.getsize(target):
            fail("%s: OUT is empty" % what)
        left = [n for n in os.listdir(out_dir) + os.listdir(demo) if n.startswith("TempFile")]
        if left:
            fail("%s: work files left: %s" % (what, left))
        os.remove(target)
finally:
    shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
