#!/usr/bin/env python3
"""lumetra-cli's progress line: on a terminal a command that runs long enough shows
"lumetra-cli: COMMAND: N%" on stderr as one line updated in place, cleared before
any other output; nothing with --quiet, nothing when stderr is not a terminal.
LUMETRA_PROGRESS_AFTER_MS=0 makes every run long enough.

    cli_progress.py LUMETRA_CLI SOURCE_DIR
"""
import os
import pty
import shutil
import subprocess
import sys
import tempfile

CLI, SOURCE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp()
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


home = os.path.join(WORK, "home")
os.makedirs(home)
shutil.copy(os.path.join(os.path.dirname(CLI), "LUMTR96.BAS"), home)
ENV = dict(os.environ, LUMETRA_HOME=home, XDG_CONFIG_HOME=home, LUMETRA_PROGRESS_AFTER_MS="0")


def fresh_project():
    project = os.path.join(WORK, "demo")
    shutil.rmtree(project, ignore_errors=True)
    shutil.copytree(os.path.join(SOURCE, "examples", "demo"), project)
    return os.path.join(project, "DEMO.MAK")


def on_terminal(*args):
    """Runs lumetra-cli ARGS with stdout and stderr on one pseudo-terminal."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(CLI, [CLI, *args], ENV)
    out = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), out


status, out = on_terminal("trace", "add", fresh_project())
check(status == 0, "trace add on a terminal: exit %d" % status)
check(b"\rlumetra-cli: trace: " in out and b"%\x1b[K" in out, "no progress line: %r" % out[:200])
check(b"100%" in out, "the progress line never reaches 100%")
# The line is cleared before the result, which stands on a line of its own.
result = out.find(b"Added Trace Code")
check(result > 0 and out.rfind(b"\r\x1b[K", 0, result) > out.rfind(b"%\x1b[K", 0, result),
      "the result is written over the progress line: %r" % out[-300:])

# The commands whose totals come from the project's files themselves (the command
# line runs no load scan): the listing as text and as PDF, the formatter and the
# cross reference, each counted up to 100%.
listing = os.path.join(WORK, "listing")
for args in (["print-source", "PROJECT", "--to", listing],
             ["print-source", "PROJECT", "--to", listing, "--pdf"],
             ["format", "PROJECT"],
             ["xref", "PROJECT", "--to", listing]):
    project = fresh_project()
    status, out = on_terminal(*[project if a == "PROJECT" else a for a in args])
    name = args[0].encode()
    check(status == 0, "%s on a terminal: exit %d" % (" ".join(args), status))
    check(b"\rlumetra-cli: " + name + b": " in out and b"100%\x1b[K" in out,
          "%s: no progress line up to 100%%: %r" % (" ".join(args), out[-300:]))

status, out = on_terminal("--quiet", "trace", "remove", fresh_project())
check(status == 0 and b"%" not in out.split(b"Removed")[0], "--quiet still shows progress: %r" % out)

done = subprocess.run([CLI, "trace", "add", fresh_project()], env=ENV, capture_output=True)
check(done.returncode == 0 and b"%" not in done.stderr, "progress on a pipe: %r" % done.stderr)

shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
