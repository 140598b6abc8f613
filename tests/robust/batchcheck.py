"""Runs SHRBATCH on an INDATA in a fresh folder and checks what every batch
must leave behind, whatever its input: an exit status of 0, 1 or 2 and no
signal, a table whose every line has its complete report section in OUTDATA
(a run that could not be computed ends its section with its message and run
number), the count line exactly when the status is 2, and no text of a
number that is not finite in any output (the quoted INDATA text of an
unreadable value aside)."""

import os
import re
import shutil
import signal
import subprocess
import tempfile

SEDOUT_HEADER = (" BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM"
                 "  USTCW   SEDM    SEDIR")
CLOSING = "ALL DONE, THANK YOU FOR USING SHOALRUN92."
EXIT_NORMAL, EXIT_INPUT_ERROR, EXIT_PARTIAL = 0, 1, 2
# The count line before the closing line of a batch with runs rejected,
# dropped or not computed.
COUNT_LINE = re.compile(r"^ RUNS READ (\d+), COMPUTED (\d+), REJECTED (\d+), DROPPED (\d+), "
                        r"NOT COMPUTED (\d+)$")
# The messages of a run the model cannot compute, each followed by the run's
# " FOR BT#" line.
STOP_MESSAGES = (" FINE SEDIMENT - THEORY NOT APPLICABLE", " KELVIN FUNCTIONS AT X=0 ARE INFINITE")
# The warning on a run dropped for an unreadable value quotes the INDATA
# text, which may be any word.
QUOTED_TEXT = re.compile(r'^( INDATA LINE \d+: )"(?:\\.|[^"\\])*"', re.MULTILINE)

RUN_LINE = re.compile(r"^ {20}RUN NUMBER (.{9})$")
# "NaN", "Inf", "Infinity" as words of their own (not inside INFINITE).
NON_FINITE = re.compile(r"(?<![A-Za-z])(nan|inf|infinity)(?![A-Za-z])", re.IGNORECASE)
# Lines that every complete report section holds, in this order.
SECTION_MARKS = ("   RESULTS:",
                 "          DIRECTION OF NET SEDIMENT TRANSPORT =",
                 "     TIME-AVERAGED NET SEDIMENT TRANSPORT =")
BEDFORM_HEADS = ("          EXPECTED BEDFORMS ARE (J. K. TARV):",
                 "          NO BEDFORMS ESTIMATES FOR COHESIVE SEDIMENTS ")


class Result:
    def __init__(self, status, timed_out, console, outdata, sedout):
        self.status = status          # exit status, negative for a signal
        self.timed_out = timed_out
        self.console = console        # bytes
        self.outdata = outdata        # bytes, None when the file is missing
        self.sedout = sedout


def read_or_none(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def run_batch(exe, indata, timeout, extra_files=None):
    """Runs exe in a new temporary folder holding INDATA (bytes; None for no
    file). The time bound is the runner's: a batch still running after
    `timeout` seconds is killed and reported as timed out."""
    work = tempfile.mkdtemp(prefix="shr-robust-")
    try:
        if indata is not None:
            with open(os.path.join(work, "INDATA"), "wb") as f:
                f.write(indata)
        for name, data in (extra_files or {}).items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        timed_out = False
        with open(os.path.join(work, "CONSOLE"), "wb") as out:
            p = subprocess.Popen([exe], cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
            try:
                status = p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                timed_out = True
                p.send_signal(signal.SIGKILL)
                status = p.wait()
        return Result(status, timed_out, read_or_none(os.path.join(work, "CONSOLE")),
                      read_or_none(os.path.join(work, "OUTDATA")),
                      read_or_none(os.path.join(work, "SEDOUT")))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def split_lines(data):
    """Lines of a file the model wrote (LF line ends), and whether its last
    line was complete."""
    text = data.decode("latin-1")
    complete = text == "" or text.endswith("\n")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines, complete


def i3(n):
    s = "%d" % n
    return s.rjust(3) if len(s) <= 3 else "***"


def report_sections(lines):
    """Each run's report section: (run number text, its lines)."""
    sections = []
    for line in lines:
        m = RUN_LINE.match(line)
        if m:
            sections.append((m.group(1), [line]))
        elif sections:
            sections[-1][1].append(line)
    return sections


def section_is_complete(body):
    pos = 0
    for mark in SECTION_MARKS:
        while pos < len(body) and not body[pos].startswith(mark):
            pos += 1
        if pos == len(body):
            return False
    return any(l in BEDFORM_HEADS for l in body[pos:])


def check(res, killed=None):
    """The problems of one batch, as texts (empty when it is sound).
    killed: None for a batch that ended by itself; "held" for one ended by a
    signal the program holds back while it writes (hangup, interrupt, quit,
    terminate), which must leave whole runs in both files; "any" for one
    ended by any signal (SIGKILL), which may have cut OUTDATA inside a
    section or SEDOUT inside a line, and may have left the report sections
    of the runs last written without their table lines."""
    if killed not in (None, "held", "any"):
        raise ValueError("killed must be None, 'held' or 'any', not %r" % (killed,))
    allow_cut_last = killed == "any"
    problems = []
    if res.timed_out:
        return ["did not end within the runner's time bound"]
    if killed is None:
        # The end of the console (where a sanitizer or the runtime reports)
        # tells why.
        tail = (res.console or b"")[-1500:].decode("latin-1")
        if res.status < 0:
            problems.append("ended by signal %d; console ends:\n%s" % (-res.status, tail))
        elif res.status not in (EXIT_NORMAL, EXIT_INPUT_ERROR, EXIT_PARTIAL):
            problems.append("exit status %d; console ends:\n%s" % (res.status, tail))
    for name, data in (("console", res.console), ("OUTDATA", res.outdata),
                       ("SEDOUT", res.sedout)):
        if data is None:
            continue
        m = NON_FINITE.search(QUOTED_TEXT.sub(r"\1", data.decode("latin-1")))
        if m:
            problems.append("%s holds the text %r" % (name, m.group(0)))
    if res.outdata is None and res.sedout is None and res.status == EXIT_INPUT_ERROR:
        return problems  # a batch that could not start creates no output file
    if res.outdata is None or res.sedout is None:
        problems.append("OUTDATA or SEDOUT missing")
        return problems

    console = res.console.decode("latin-1")
    if killed is None:
        ended = console.endswith("\n" + CLOSING + "\n")
        if res.status in (EXIT_NORMAL, EXIT_PARTIAL) and not ended:
            problems.append("end of INDATA without the closing line")
        if res.status not in (EXIT_NORMAL, EXIT_PARTIAL) and CLOSING in console:
            problems.append("closing line with exit status %d" % res.status)
        before = console[:-len(CLOSING) - 3].rsplit("\n", 1)[-1] if ended else ""
        counted = COUNT_LINE.match(before)
        if ended and res.status == EXIT_PARTIAL and not counted:
            problems.append("exit status 2 without the count line before the closing line")
        if ended and res.status == EXIT_NORMAL and counted:
            problems.append("a count line with exit status 0")
        if counted:
            read, computed, rejected, dropped, not_computed = map(int, counted.groups())
            if read != computed + rejected + dropped + not_computed:
                problems.append("count line does not add up: %r" % before)
            if computed + rejected + dropped + not_computed and not (rejected or dropped
                                                                     or not_computed):
                problems.append("count line without a run rejected, dropped or not computed")

    sed, sed_complete = split_lines(res.sedout)
    if not sed or sed[0] != SEDOUT_HEADER:
        problems.append("SEDOUT does not start with its header line")
        return problems
    if not sed_complete and not allow_cut_last:
        problems.append("SEDOUT ends inside a line")
    table = sed[1:]
    if not sed_complete:
        table = table[:-1]
    for k, line in enumerate(table):
        if len(line) != 75:
            problems.append("SEDOUT line %d has %d characters" % (k + 2, len(line)))

    out, _ = split_lines(res.outdata)
    sections = report_sections(out)
    complete = [s for s in sections if section_is_complete(s[1])]
    cut = [s for s in sections if not section_is_complete(s[1])]
    # A cut section is of a run the model could not compute (the report keeps
    # what the run wrote, then its message and run number), or the last one,
    # of a run that a killed process had not finished.
    for num, body in cut:
        if (num, body) == sections[-1] and allow_cut_last:
            continue
        try:
            tag = " FOR BT#" + i3(int(num))
        except ValueError:
            tag = " FOR BT#***"
        if not any(l == tag and k > 0 and body[k - 1] in STOP_MESSAGES
                   for k, l in enumerate(body)):
            problems.append("report section of run %s is cut" % num.strip())
    # A batch killed outright may have written report sections whose table
    # lines it had not yet written; never the other way round.
    extra = len(complete) - len(table)
    if not (extra == 0 or (allow_cut_last and extra > 0)):
        problems.append("%d complete report sections but %d table lines"
                        % (len(complete), len(table)))
    for (num, _), line in zip(complete, table):
        try:
            want = i3(int(num))
        except ValueError:
            want = "***"
        if line[:3] != want:
            problems.append("table line %r does not belong to the section of run %s"
                            % (line[:3], num.strip()))
    return problems


def table_lines(res):
    sed, _ = split_lines(res.sedout or b"")
    return sed[1:]
