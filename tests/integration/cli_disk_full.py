#!/usr/bin/env python3
"""lumetra-cli's printed outputs on a full disk: each says "Disk full" naming the
file once, ends with 1 and leaves the file it would have replaced as it was. The
disk is a tmpfs of a few pages, so the test needs root; without it (or without
tmpfs) it is skipped.

    cli_disk_full.py LUMETRA_CLI SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
CLI, SOURCE = sys.argv[1], sys.argv[2]
if os.geteuid() != 0:
    print("skipped: mounting a small disk needs root")
    sys.exit(SKIP)

WORK = tempfile.mkdtemp()
disk = os.path.join(WORK, "disk")
os.makedirs(disk)
# 16 KB: room for the old file and a little of the new one, less than any output below.
if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", disk],
                  capture_output=True).returncode != 0:
    shutil.rmtree(WORK, ignore_errors=True)
    print("skipped: no tmpfs mount here")
    sys.exit(SKIP)

failures = []
try:
    home = os.path.join(WORK, "home")
    os.makedirs(home)
    shutil.copy(os.path.join(os.path.dirname(CLI), "LUMTR96.BAS"), home)
    env = dict(os.environ, LUMETRA_HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=WORK)
    project = os.path.join(WORK, "demo", "DEMO.MAK")
    shutil.copytree(os.path.join(SOURCE, "examples", "demo"), os.path.dirname(project))
    target = os.path.join(disk, "OUT")
    old = b"the report printed last time\n"
    cases = [
        ("print-source", "--to", target, "--pdf"),
        ("print-source", "--to", target),
        ("report", "trace", "--pdf", target),
        ("report", "trace", "--to", target),
        ("xref", "--pdf", target),
    ]
    for case in cases:
        command = [case[0], *case[1:2]] if case[0] == "report" else [case[0]]
        args = [*command, project, *case[len(command):]]
        with open(target, "wb") as f:
            f.write(old)
        done = subprocess.run([CLI, *args], env=env, capture_output=True)
        what = " ".join(case)
        if (done.returncode != 1 or b"Disk full" not in done.stderr
                or done.stderr.count(target.encode()) != 1):
            failures.append(what)
            print("FAIL: %s: exit %d, stderr %r" % (what, done.returncode, done.stderr),
                  file=sys.stderr)
        with open(target, "rb") as f:
            kept = f.read()
        if kept != old:
            failures.append(what)
            print("FAIL: %s: the old file became %d bytes" % (what, len(kept)), file=sys.stderr)
        if os.listdir(disk) != ["OUT"]:
            failures.append(what)
            print("FAIL: %s: left behind %s" % (what, sorted(os.listdir(disk))), file=sys.stderr)
finally:
    subprocess.run(["umount", disk])
    shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
