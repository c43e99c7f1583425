#!/usr/bin/env python3
"""lumetra-cli names the file a failed write concerns, once, and first where the
command puts it first: outputs into a directory that is not there, a directory in
place of the file, a directory the user may not write (run as nobody when root);
rewrites of a project whose largest source cannot be written (a file size limit,
what a full disk gives) name that source before the program's own error text;
a move across file systems into a directory the user may not write names the
target.

    cli_error_names.py LUMETRA_CLI SOURCE_DIR
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

CLI, SOURCE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp()
os.chmod(WORK, 0o755)
ROOT = os.geteuid() == 0
NOBODY = 65534
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


HOME = os.path.join(WORK, "home")
os.makedirs(HOME)
shutil.copy(os.path.join(os.path.dirname(CLI), "LUMTR96.BAS"), HOME)
ENV = dict(os.environ, LUMETRA_HOME=HOME, XDG_CONFIG_HOME=HOME, QT_QPA_PLATFORM="offscreen",
           XDG_RUNTIME_DIR=WORK)


def as_nobody():
    if ROOT:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)


def run(args, preexec=None):
    return subprocess.run([CLI, *args], env=ENV, capture_output=True, preexec_fn=preexec)


def check_named(what, done, file, first_after=None):
    """Exit 1 and file named exactly once in stderr; with first_after, the line
    naming it begins "lumetra-cli: COMMAND: FILE: " (warnings may come before)."""
    err = done.stderr.decode(errors="replace")
    if done.returncode != 1:
        fail("%s: exit %d: %r" % (what, done.returncode, err))
    if err.count(file) != 1:
        fail("%s: %s named %d times: %r" % (what, file, err.count(file), err))
    if first_after and not any(line.startswith(first_after + file + ": ")
                               for line in err.splitlines()):
        fail("%s: the file is not named first: %r" % (what, err))


try:
    demo = os.path.join(WORK, "demo")
    shutil.copytree(os.path.join(SOURCE, "examples", "demo"), demo)
    project = os.path.join(demo, "DEMO.MAK")
    for root_dir, dirs, files in os.walk(WORK):
        for name in dirs:
            os.chmod(os.path.join(root_dir, name), 0o777)
        for name in files:
            os.chmod(os.path.join(root_dir, name), 0o666)

    # --- outputs -------------------------------------------------------------------
    missing = os.path.join(WORK, "nodir", "OUT")
    folder = os.path.join(WORK, "folder")
    os.makedirs(folder)
    for sub in ("d1", "d2"):  # duplicates for the dups list
        os.makedirs(os.path.join(WORK, sub))
        with open(os.path.join(WORK, sub, "X.BAS"), "wb") as f:
            f.write(sub.encode())
    locked = os.path.join(WORK, "ro")
    os.makedirs(locked)
    os.chmod(locked, 0o555)
    outputs = [
        ["xref", project, "--to"],
        ["report", "trace", project, "--to"],
        ["export", project, "--format", "chrome", "--to"],
        ["coverage", project, "--to"],
        ["print-source", project, "--to"],
        ["dups", WORK, "--ext", "BAS", "--list"],
    ]
    for args in outputs:
        for kind, target, preexec in [
            ("a directory that is not there", missing, None),
            ("a directory in place of the file", folder, None),
            ("a directory we may not write", os.path.join(locked, "OUT"), as_nobody),
        ]:
            what = "%s into %s" % (" ".join(args[:2] if args[0] == "report" else args[:1]), kind)
            check_named(what, run([*args, target], preexec), target)

    # --- rewrites: the largest source cannot be written ----------------------------
    big = os.path.join(WORK, "big")
    os.makedirs(big)
    with open(os.path.join(big, "P.MAK"), "wb") as f:
        f.write(b"A.BAS\r\nBIG.BAS\r\n")
    with open(os.path.join(big, "A.BAS"), "wb") as f:
        f.write(b"Sub A ()\r\nEnd Sub\r\n")
    with open(os.path.join(big, "BIG.BAS"), "wb") as f:
        for n in range(3000):
            f.write(b"Sub Procedure%d ()\r\nx = %d\r\nEnd Sub\r\n" % (n, n))
    size_limit = os.path.getsize(os.path.join(big, "BIG.BAS")) - 1

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))

    source = os.path.join(big, "BIG.BAS")
    for op in (["trace", "add"], ["errors", "add"], ["lines", "add"], ["format"]):
        work = os.path.join(WORK, "big-" + op[0])
        shutil.copytree(big, work)
        done = run([*op, os.path.join(work, "P.MAK")], limited)
        check_named(" ".join(op) + " under a file size limit", done,
                    os.path.join(work, "BIG.BAS"), "lumetra-cli: %s: " % op[0])
        with open(os.path.join(work, "BIG.BAS"), "rb") as f, open(source, "rb") as g:
            if f.read() != g.read():
                fail(" ".join(op) + ": BIG.BAS changed")

    # --- a move across file systems -------------------------------------------------
    shm = tempfile.mkdtemp(dir="/dev/shm") if os.path.isdir("/dev/shm") else None
    if shm and os.stat(shm).st_dev != os.stat(WORK).st_dev:
        os.chmod(shm, 0o777)
        for sub, day in (("a", 1), ("b", 2)):
            os.makedirs(os.path.join(shm, sub))
            copy = os.path.join(shm, sub, "X.VBX")
            with open(copy, "wb") as f:
                f.write(sub.encode())
            os.utime(copy, (86400 * day, 86400 * day))
        for root_dir, dirs, files in os.walk(shm):
            for name in dirs + files:
                os.chmod(os.path.join(root_dir, name), 0o777)
        done = run(["dups", shm, "--mark", "duplicates", "--move-marked", locked], as_nobody)
        check_named("dups --move-marked across file systems", done,
                    os.path.join(locked, "X.VBX"))
        if not os.path.exists(os.path.join(shm, "a", "X.VBX")):
            fail("dups --move-marked: the marked copy is gone")
    if shm:
        shutil.rmtree(shm, ignore_errors=True)
finally:
    for root_dir, dirs, files in os.walk(WORK):
        for name in dirs:
            os.chmod(os.path.join(root_dir, name), 0o777)
    shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
