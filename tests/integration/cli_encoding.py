#!/usr/bin/env python3
"""lumetra-cli over a project with Windows-1252 names (the procedure Prüfe in the
module Módulo1.bas, the global Größe, a project file named in Windows-1252 in a
directory named in UTF-8): every command's text output is UTF-8 with LF, or
Windows-1252 with CR LF when asked; JSON stays UTF-8; names typed in UTF-8 find
what the project names in Windows-1252; format --diff applies with git apply and
patch -p1; the machine formats do not follow the locale.

    cli_encoding.py LUMETRA_CLI
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

CLI = sys.argv[1]
WORK = tempfile.mkdtemp()
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def check(condition, what):
    if not condition:
        fail(what)


HOME = os.path.join(WORK, "home")
os.makedirs(HOME)
for name in ("LUMTR96.BAS", "LUMTR96.HLP"):
    shutil.copy(os.path.join(os.path.dirname(CLI), name), HOME)
ENV = dict(os.environ, LUMETRA_HOME=HOME, QT_QPA_PLATFORM="offscreen",
           XDG_RUNTIME_DIR=WORK, LC_ALL="C.UTF-8")
ENV.pop("LANG", None)

# --- the project -----------------------------------------------------------------
PROJECT_DIR = os.path.join(WORK, "Projekte-J\u00f6rg")  # a UTF-8 directory name
os.makedirs(PROJECT_DIR)
PROJECT_DIR_B = PROJECT_DIR.encode()
MAK_B = "Pr\u00fcfung.vbp".encode("cp1252")           # named on disk in Windows-1252
MODULE_B = "M\u00f3dulo1.bas".encode("cp1252")
PRUEFE = "Pr\u00fcfe"
LONG = "EineSehrLangeProzedurDieL\u00e4ngerAlsAchtundf\u00fcnfzigZeichenHei\u00dftUndMehr"
assert len(LONG) + len("(M\u00f3dulo1.bas)") > 58


def write(path_b, text):
    with open(path_b, "wb") as f:
        f.write(text.encode("cp1252"))


write(os.path.join(PROJECT_DIR_B, MAK_B),
      "Type=Exe\r\nModule=M\u00f3dulo1; M\u00f3dulo1.bas\r\nName=\"Pr\u00fcfung\"\r\n")
MODULE_TEXT = ("Attribute VB_Name = \"M\u00f3dulo1\"\r\nOption Explicit\r\nGlobal Gr\u00f6\u00dfe As Integer\r\n\r\n"
               "Sub " + PRUEFE + " ()\r\nIf Gr\u00f6\u00dfe > 0 Then\r\nGr\u00f6\u00dfe = 1\r\n"
               "End If\r\nEnd Sub\r\n\r\nSub " + LONG + " ()\r\nDim x As Integer\r\n"
               "x = 1\r\nEnd Sub")  # the last line without a line end
write(os.path.join(PROJECT_DIR_B, MODULE_B), MODULE_TEXT)


def trace(path, pruefe_ms):
    """A trace: Prüfe calls the long procedure; Prüfe's total is pruefe_ms."""
    def label(name):
        return name + "(M\u00f3dulo1.bas)"

    def record(line, prev, elapsed, total, exits, name, head=""):
        r = (head + "LineNumber,%d,PreviousLine(I),%d,ElapsedTime,%d,CumlativeTime,%d,"
             "Percent,0,TotalTime,%d,EntryCount(I),1,ExitCount(I),%d,ProcedureName,%s,"
             "\\,\\,82,79,14680064,C183500800,1,  %s" %
             (line, prev, elapsed, elapsed, total, exits, label(name), label(name)))
        b = r.encode("cp1252")
        return b + b" " * (600 - len(b))
    data = (record(1, 0, 0, 0, 0, PRUEFE, "/*1/3/2027 9:05:00 AM,") +
            record(2, 0, 0, 10, 0, LONG) +
            record(3, 2, 30, 40, 1, LONG) +
            record(4, 1, pruefe_ms, pruefe_ms, 1, PRUEFE))
    with open(path, "wb") as f:
        f.write(data)


trace(os.path.join(PROJECT_DIR, "LUMTR96.DAT"), 80)
OLD_DAT = os.path.join(WORK, "OLD.DAT")
NEW_DAT = os.path.join(WORK, "NEW.DAT")
trace(OLD_DAT, 80)
trace(NEW_DAT, 120)
# Typed on a UTF-8 terminal: the project file's name in UTF-8.
PROJECT = os.path.join(PROJECT_DIR, "Pr\u00fcfung.vbp")


def run(*args, env=None, cwd=None):
    p = subprocess.run([CLI, *args], capture_output=True, env=env or ENV, cwd=cwd)
    return p.returncode, p.stdout, p.stderr


def read(path):
    with open(path, "rb") as f:
        return f.read()


def is_utf8_lf(data):
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return b"\r" not in data


def is_1252_crlf(data):
    lf = data.count(b"\n")
    return lf == data.count(b"\r\n") and b"\xc3" not in data


U_PRUEFE = PRUEFE.encode()
W_PRUEFE = PRUEFE.encode("cp1252")

# --- every command's text, in both encodings --------------------------------------
out_file = os.path.join(WORK, "out.txt")
# (name, arguments, where the text is: stdout or the --to file, what it names)
COMMANDS = [
    ("scan", ["scan", PROJECT], None, "M\u00f3dulo1.bas"),
    ("show", ["show", PROJECT], None, PRUEFE),
    ("search", ["search", PROJECT, PRUEFE], None, PRUEFE),
    ("times", ["times", PROJECT], None, PRUEFE),
    ("times csv", ["times", PROJECT, "--format", "csv"], None, PRUEFE),
    ("profile", ["profile", PROJECT], None, PRUEFE),
    ("profile csv", ["profile", PROJECT, "--format", "csv"], None, PRUEFE),
    ("export folded", ["export", PROJECT, "--format", "folded"], None, PRUEFE),
    ("export folded file", ["export", PROJECT, "--format", "folded", "--to", out_file],
     out_file, PRUEFE),
    ("report trace", ["report", "trace", PROJECT], None, PRUEFE),
    ("report trace file", ["report", "trace", PROJECT, "--to", out_file], out_file, PRUEFE),
    ("xref", ["xref", PROJECT], None, "Gr\u00f6\u00dfe"),
    ("xref csv", ["xref", PROJECT, "--format", "csv"], None, "Gr\u00f6\u00dfe"),
    ("xref file", ["xref", PROJECT, "--to", out_file], out_file, "Gr\u00f6\u00dfe"),
    ("print-source", ["print-source", PROJECT, "--to", out_file], out_file, "Gr\u00f6\u00dfe"),
    ("compare", ["compare", OLD_DAT, NEW_DAT], None, PRUEFE),
    ("coverage", ["coverage", PROJECT], None, "M\u00f3dulo1.bas"),
    ("coverage file", ["coverage", PROJECT, "--to", out_file], out_file, "M\u00f3dulo1.bas"),
    ("format --check", ["format", PROJECT, "--check"], None, "M\u00f3dulo1.bas"),
]
for name, args, to, named in COMMANDS:
    for encoding in ("utf-8", "windows-1252"):
        if os.path.exists(out_file):
            os.remove(out_file)
        status, out, err = run("--encoding", encoding, *args)
        what = "%s (%s)" % (name, encoding)
        check(status in (0, 1) and (status == 0 or name == "format --check"),
              "%s: status %d, %s" % (what, status, err.decode(errors="replace")))
        data = read(to) if to else out
        check(data, what + ": no output")
        if encoding == "utf-8":
            check(is_utf8_lf(data), what + ": not UTF-8 with LF: %r" % data[:300])
            check(named.encode() in data, what + ": %s missing in %r" % (named, data[:400]))
        else:
            check(is_1252_crlf(data), what + ": not Windows-1252 with CR LF: %r" % data[:300])
            check(named.encode("cp1252") in data, what + ": %s missing in %r" % (named, data[:400]))
        check(is_utf8_lf(err), what + ": stderr is not UTF-8: %r" % err)
        if to:
            check(b"Lines" not in out or is_utf8_lf(out), what + ": stdout")

# The listing's header names the project by its path, in the file's encoding.
run("print-source", PROJECT, "--to", out_file)
check(PROJECT_DIR.encode() in read(out_file), "print-source: the header's project path")
run("--encoding", "windows-1252", "print-source", PROJECT, "--to", out_file)
check(PROJECT_DIR.encode("cp1252") in read(out_file),
      "print-source (windows-1252): the header's project path")

# JSON is UTF-8 whatever the encoding.
for args in (["profile", PROJECT, "--format", "json"], ["export", PROJECT, "--format", "chrome"],
             ["xref", PROJECT, "--format", "jsonl"]):
    status, out, err = run("--encoding", "windows-1252", *args)
    check(status == 0 and is_utf8_lf(out) and (U_PRUEFE in out or b"Gr\xc3\xb6\xc3\x9fe" in out),
          "%s: JSON not UTF-8: %r" % (args[0], out[:300]))
status, out, _ = run("profile", PROJECT, "--format", "json")
doc = json.loads(out)
check(doc.get("started") == "2027-01-03T09:05:00", "profile json: started %r" % doc.get("started"))
check(doc.get("started_text") == "1/3/2027 9:05:00 AM", "profile json: started_text")

# A bad encoding is a usage error.
status, _, err = run("--encoding", "latin-9", "scan", PROJECT)
check(status == 2 and b"windows-1252" in err, "--encoding latin-9: status %d" % status)

# PDF: the project path reads as it is named.
pdf = os.path.join(WORK, "listing.pdf")
status, _, err = run("print-source", PROJECT, "--to", pdf, "--pdf")
check(status == 0, "print-source --pdf: %s" % err)
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True).stdout.decode()
check("Projekte-J\u00f6rg" in text, "print-source --pdf: the path in the PDF: %r" % text[:300])
check(PRUEFE in text, "print-source --pdf: Prüfe in the PDF")

# dups: the list on stdout and its --list file.
dups_dir = os.path.join(WORK, "dups")
for sub in ("a", "b"):
    os.makedirs(os.path.join(dups_dir, sub).encode())
    with open(os.path.join(dups_dir.encode(), sub.encode(), b"M\xc3\xb3dulo.vbx"), "wb") as f:
        f.write(b"x")
list_file = os.path.join(WORK, "dups.txt")
for encoding in ("utf-8", "windows-1252"):
    status, out, err = run("--encoding", encoding, "dups", dups_dir, "--ext", "VBX",
                           "--list", list_file)
    check(status == 0, "dups (%s): %r" % (encoding, err))
    for what, data in (("stdout", out), ("--list", read(list_file))):
        good = is_utf8_lf(data) if encoding == "utf-8" else is_1252_crlf(data)
        name = "M\u00f3dulo.vbx".encode("utf-8" if encoding == "utf-8" else "cp1252")
        check(good and name.upper() in data.upper(), "dups %s (%s): %r" % (what, encoding, data[:300]))

# --- text typed in UTF-8 finds Windows-1252 names ---------------------------------
status, out, _ = run("search", PROJECT, PRUEFE)
check(status == 0 and out.count(U_PRUEFE) == 2, "search Prüfe: two rows: %r" % out)
status, out, _ = run("search", PROJECT, "M\u00f3dulo1.bas " + PRUEFE)
check(status == 0 and out.count(U_PRUEFE) == 2, "search by list entry: %r" % out)
status, out, _ = run("format", PROJECT, "--check", "m\u00f3dulo1.BAS")
check(status == 1 and b"would be formatted" in out, "format FILE typed in UTF-8: %r" % out)

# --- times csv: whole names --------------------------------------------------------
status, out, _ = run("times", PROJECT, "--format", "csv")
check((LONG + "(M\u00f3dulo1.bas)").encode() in out, "times csv: the whole name: %r" % out)
status, out, _ = run("times", PROJECT)
check((LONG + "(M\u00f3dulo1.bas)").encode() not in out, "times: the printed list cuts at 58")

# --- show past the end ---------------------------------------------------------------
status, out, err = run("show", PROJECT, "9")
check(status == 1 and b"holds 4 records" in err, "show past the end: %d %r" % (status, err))
status, _, _ = run("show", PROJECT, "4", "1")
check(status == 0, "show of the last record")

# --- compare --fail-above ---------------------------------------------------------
for extra, expected in (([], 0), (["--fail-above", "20"], 1), (["--fail-above", "60"], 0),
                        (["--fail-above", "2,5"], 2)):
    status, _, err = run("compare", OLD_DAT, NEW_DAT, *extra)
    check(status == expected, "compare %s: status %d, not %d" % (extra, status, expected))
    if extra == ["--fail-above", "20"]:
        check(U_PRUEFE in err and b"50.0%" in err, "compare --fail-above names it: %r" % err)

# --- format --diff applies with git apply and patch -p1 ------------------------------
for tool in ("git", "patch"):
    copy = os.path.join(WORK, "apply-" + tool)
    shutil.copytree(PROJECT_DIR_B, copy.encode())
    project_copy = os.path.join(copy, "Pr\u00fcfung.vbp")
    status, patch, err = run("format", project_copy, "--diff")
    check(status == 0 and b"\r\n" in patch, "format --diff: %r" % err)
    check(b"--- a/" + MODULE_B + b"\n" in patch, "format --diff: the relative path: %r" % patch[:80])
    formatted = os.path.join(WORK, "formatted-" + tool)
    shutil.copytree(copy.encode(), formatted.encode())
    status, _, err = run("format", os.path.join(formatted, "Pr\u00fcfung.vbp"), "--yes")
    check(status == 0, "format: %r" % err)
    if tool == "git":
        subprocess.run(["git", "init", "-q", "."], cwd=copy, check=True)
        applied = subprocess.run(["git", "apply", "-"], input=patch, cwd=copy, capture_output=True)
    else:
        applied = subprocess.run(["patch", "-p1", "-s"], input=patch, cwd=copy, capture_output=True)
    check(applied.returncode == 0, "%s rejects the diff: %r" % (tool, applied.stderr))
    check(read(os.path.join(copy.encode(), MODULE_B)) ==
          read(os.path.join(formatted.encode(), MODULE_B)),
          "%s: the patched file is not the formatted one" % tool)

# --- the completion knows --encoding takes a value before the command ---------------
completion = os.path.join(WORK, "lumetra-cli.bash")
with open(completion, "wb") as f:
    f.write(run("--dump-grammar", "bash")[1])
for words, expected in ((["--encoding", "w"], "windows-1252"),
                        (["--encoding", "windows-1252", "sc"], "scan")):
    script = ('source "%s"; COMP_WORDS=(lumetra-cli %s); COMP_CWORD=%d; _lumetra_cli; '
              'echo "${COMPREPLY[@]}"' % (completion, " ".join(words), len(words)))
    got = subprocess.run(["bash", "-c", script], capture_output=True, text=True).stdout.split()
    check(got == [expected], "completion of %s: %r" % (words, got))

# --- the locale: de_DE's decimal comma changes no machine format -------------------
LOCALE_DIR = os.path.join(WORK, "locale")
os.makedirs(LOCALE_DIR)
made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                       os.path.join(LOCALE_DIR, "de_DE.UTF-8")], capture_output=True)
german = dict(ENV, LOCPATH=LOCALE_DIR, LC_ALL="de_DE.UTF-8")
probe = subprocess.run(["/usr/bin/printf", "%.1f", "2.5"], env=german, capture_output=True)
if probe.stdout != b"2,5":
    print("no de_DE locale could be made (%r); locale runs skipped" % made.stderr)
else:
    for args in (["times", PROJECT], ["times", PROJECT, "--format", "csv"],
                 ["profile", PROJECT], ["profile", PROJECT, "--format", "csv"],
                 ["profile", PROJECT, "--format", "json"], ["compare", OLD_DAT, NEW_DAT],
                 ["compare", OLD_DAT, NEW_DAT, "--format", "csv"], ["show", PROJECT],
                 ["export", PROJECT, "--format", "chrome"]):
        check(run(*args, env=german)[1] == run(*args)[1], "%s follows the locale" % args)

shutil.rmtree(WORK, ignore_errors=True)
if failures:
    sys.exit(1)
print("cli encoding: ok")
