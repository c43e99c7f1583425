#!/usr/bin/env python3
"""Ctrl-C or SIGTERM at the edges of a command's writing (delivered by strace as
the process makes a system call): while it puts its last file in place the
request is not lost (exit 130, the file new and whole); just after it made the
file's work file the request stops it (exit 130, the file old); no work file is
left either way.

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
    # A leak check cannot run under strace (it traces the process itself).
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    env = dict(os.environ, LUMETRA_HOME=home, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="offscreen",
               XDG_RUNTIME_DIR=WORK, ASAN_OPTIONS=asan)
    demo = os.path.join(WORK, "demo")
    shutil.copytree(os.path.join(SOURCE, "examples", "demo"), demo)
    project = os.path.join(demo, "DEMO.MAK")
    out_dir = os.path.join(WORK, "out")
    os.makedirs(out_dir)
    target = os.path.join(out_dir, "OUT")
    old = b"the report of last time\n"
    cases = [
        (["xref", project, "--to", target], "SIGTERM"),
        (["report", "trace", project, "--to", target], "SIGINT"),
        (["print-source", project, "--to", target], "SIGTERM"),
        (["export", project, "--format", "chrome", "--to", target], "SIGINT"),
        (["coverage", project, "--to", target], "SIGTERM"),
    ]
    # The moments: the rename that puts OUT in place (the command then ends with
    # OUT new), and the lock that marks OUT's work file as being written, just after
    # the file is made (the command then stops with OUT old). Each as the n-th call
    # of one thread, as strace counts them; xref's threads lock one another's work
    # files in an order of their own, so its locks are not counted.
    moments = [
        ("during the last rename", "rename,renameat,renameat2", r'"%s"' % re.escape(target), False),
        ("just after the work file is made", "flock", re.escape(out_dir) + r"/TempFile", True),
    ]
    for args, sig in cases:
        for moment, syscalls, pattern, keeps_old in moments:
            if args[0] == "xref" and syscalls == "flock":
                continue
            what = "%s with %s %s" % (args[0], sig, moment)
            with open(target, "wb") as f:
                f.write(old)
            log = os.path.join(WORK, "strace.log")
            done = subprocess.run([STRACE, "-f", "-qq", "-y", "-e", "trace=" + syscalls, "-o", log,
                                   CLI, *args], env=env, capture_output=True)
            if done.returncode != 0:
                if re.search(rb"strace: .*ptrace", done.stderr):
                    print("skipped: strace cannot trace here")
                    sys.exit(SKIP)
                fail("%s: the traced run: exit %d %r" % (what, done.returncode, done.stderr))
                continue
            calls = re.findall(r"^(\d+)\s+(\w+)\((.*)$", open(log).read(), re.M)
            hits = [n for n, c in enumerate(calls) if re.search(pattern, c[2])]
            if not hits:
                fail("%s: no such call seen" % what)
                continue
            tid, call = calls[hits[-1]][:2]
            nth = sum(1 for c in calls[:hits[-1] + 1] if c[:2] == (tid, call))
            with open(target, "wb") as f:
                f.write(old)
            done = subprocess.run(
                [STRACE, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e", "signal=none",
                 "-e", "inject=%s:signal=%s:when=%d" % (call, sig, nth), CLI, *args],
                env=env, capture_output=True)
            if done.returncode != 130 or b"Interrupted" not in done.stderr:
                fail("%s: exit %d, stderr %r" % (what, done.returncode, done.stderr))
            with open(target, "rb") as f:
                now = f.read()
            if keeps_old and now != old:
                fail("%s: OUT changed" % what)
            if not keeps_old and (now == old or not now):
                fail("%s: OUT is not the new report" % what)
            left = [n for n in os.listdir(out_dir) + os.listdir(demo) if n.startswith("TempFile")]
            if left:
                fail("%s: work files left: %s" % (what, left))
finally:
    shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
