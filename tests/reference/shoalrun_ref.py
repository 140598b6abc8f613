#!/usr/bin/python3
"""Independent reference calculation of the SHRBATCH batch program.

Written in Python apart from the C++ model so that whole-program expected
files can be produced by a second calculation rather than copied from the
program's own output.  It covers:

  * current-only runs (WHT = 0, or waves cut off by depth) with methods 1 to
    5, 6 (no transport) and 7;
  * waves-only runs (U = 0) with any method;
  * combined wave-current runs with methods 1 to 5 and 7, with the Grant and
    Madsen friction (IP2 other than 2) or the Smith boundary layer
    (IP2 = 2).

  * the Smith suspended load (method 6) under waves and a current, with
    either friction method (Kelvin functions of real order from the
    modified Bessel function of complex argument).

Not covered, because the program reports them in its own wording: a run
with a value for which the model is undefined (rejected by the reader) and a
Smith suspended-load run whose reference height lies at or below the
roughness length (and whose settling exponent is at most 3.125); such a run
raises NotImplementedError.

Usage:  shoalrun_ref.py CASE_DIR
reads CASE_DIR/INDATA (and CASE_DIR/COHESIVE if present) and writes
CASE_DIR/OUTDATA.expected, SEDOUT.expected and CONSOLE.expected.
"""

import cmath
import math
import os
import re
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

import numpy
from scipy import special

getcontext().prec = 200


def sp(x):
    """A constant held in single precision, widened to double."""
    return float(numpy.float32(x))


PI = 2.0 * math.asin(1.0)
G = sp(9.81)
MU = 0.0013            # dynamic viscosity of sea water, double precision
VK = sp(0.4)           # von Karman constant


# ---------------------------------------------------------------------------
# Edit notation
# ---------------------------------------------------------------------------

def stars(w):
    return '*' * w


def fI(x, w):
    """I editing: an integer (a real is truncated toward zero)."""
    n = int(x) if isinstance(x, int) else int(math.trunc(x))
    s = str(n)
    return s.rjust(w) if len(s) <= w else stars(w)


def _fixed(x, d):
    """Unsigned digits of |x| rounded half away from zero to d decimals,
    split into the integer part and the fraction part (as strings)."""
    q = Decimal(x).copy_abs().quantize(Decimal(1).scaleb(-d),
                                       rounding=ROUND_HALF_UP)
    s = format(q, 'f')
    if '.' in s:
        ip, fp = s.split('.')
    else:
        ip, fp = s, ''
    return ip, fp


def fF(x, w, d):
    """F editing: w columns, d decimals, leading 0 only when there is room,
    minus sign for negative values (also when they round to zero)."""
    if not math.isfinite(x):
        return stars(w)
    ip, fp = _fixed(x, d)
    sign = '-' if x < 0 else ''
    body = ip + '.' + fp
    if len(sign + body) <= w:
        return (sign + body).rjust(w)
    if ip == '0':
        body = '.' + fp
        if len(sign + body) <= w:
            return (sign + body).rjust(w)
    return stars(w)


def _exp_text(e):
    if abs(e) <= 99:
        return 'E%s%02d' % ('-' if e < 0 else '+', abs(e))
    if abs(e) <= 999:
        return '%s%03d' % ('-' if e < 0 else '+', abs(e))
    return None


def fE(x, w, d, scale=0):
    """E editing (scale 0: mantissa 0.ddd) or 1PE editing (scale 1: d.ddd)."""
    if not math.isfinite(x):
        return stars(w)
    sign = '-' if x < 0 else ''
    a = Decimal(x).copy_abs()
    quantum = Decimal(1).scaleb(-d)
    if a == 0:
        e = 0
        digits = '0' * d
        lead = '0'
    else:
        e = a.adjusted() + 1            # a = 0.ddd... x 10**e
        while True:
            if scale == 0:
                m = a.scaleb(-e).quantize(quantum, rounding=ROUND_HALF_UP)
                if m >= 1:
                    e += 1
                    continue
            else:
                m = a.scaleb(-(e - 1)).quantize(quantum, rounding=ROUND_HALF_UP)
                if m >= 10:
                    e += 1
                    continue
            break
        ip, fp = format(m, 'f').split('.') if d > 0 else (format(m, 'f'), '')
        digits = fp
        lead = ip
    if scale == 0:
        exp = _exp_text(e)
    else:
        exp = _exp_text(e - 1)
        if a == 0:
            exp = _exp_text(0)
    if exp is None:
        return stars(w)
    if scale == 0:
        body = '0.' + digits + exp
        if len(sign + body) > w:
            body = '.' + digits + exp
    else:
        body = lead + '.' + digits + exp
    if len(sign + body) > w:
        return stars(w)
    return (sign + body).rjust(w)


def fG(x, w, d):
    """G editing: F in w-4 columns with d significant digits and four
    blanks for 0.1 <= |x| < 10**d (decade of the unrounded value),
    E editing otherwise (zero included)."""
    if math.isfinite(x) and x != 0 and 0.1 <= abs(x) < 10.0 ** d:
        k = Decimal(x).copy_abs().adjusted() + 1   # digits before the point
        return fF(x, w - 4, d - k) + '    '
    return fE(x, w, d)


def rec(*items):
    """One record: strings are written at the current position, an int n
    is the tab T n.  The record ends with its last written character."""
    buf = []
    pos = 0
    end = 0
    for it in items:
        if isinstance(it, int):
            pos = it - 1
            continue
        for ch in it:
            while len(buf) <= pos:
                buf.append(' ')
            buf[pos] = ch
            pos += 1
            end = max(end, pos)
    return ''.join(buf[:end])


# ---------------------------------------------------------------------------
# Smith boundary layer: the two empirical tables (natural cubic splines on
# the abscissae themselves, end cubics extrapolating) and Kelvin functions
# ---------------------------------------------------------------------------

_A_X = [1e-10, 2e-10, 6e-10, 1e-9, 2e-9, 6e-9, 1e-8, 2e-8, 6e-8, 1e-7, 2e-7, 6e-7,
        1e-6, 2e-6, 6e-6, 1e-5, 2e-5, 6e-5, 1e-4, 2e-4, 6e-4, 0.001, 0.002, 0.006,
        0.01, 0.02, 0.06, 0.1]
_A_Y = [0.0097, 0.0100, 0.0103, 0.0106, 0.0109, 0.0116, 0.0123, 0.0130, 0.0138,
        0.0147, 0.0156, 0.0170, 0.0180, 0.0191, 0.0209, 0.0229, 0.0250, 0.0289,
        0.0316, 0.0356, 0.0438, 0.0478, 0.0554, 0.0723, 0.0813, 0.1000, 0.1304,
        0.1557]
_B_X = [3, 4, 5, 6, 8, 10, 13, 15, 20, 30, 40, 60, 80, 100]
_B_Y = [1.0 / 27.0, 0.0290, 0.0253, 0.0230, 0.0217, 0.0214, 0.0218, 0.0223,
        0.0236, 0.0265, 0.0290, 0.0310, 0.0323, 1.0 / 30.0]

class NaturalSpline:
    """Interpolating cubic spline with zero second derivative at both ends,
    built by the model's own elimination: the tridiagonal system for the
    second derivatives is solved forward and back in the order the library
    routine uses.  Table A spans nine decades of abscissae, which makes the
    system ill-conditioned enough that another (equally exact) solver
    differs in the tenth digit; the end cubics extrapolate."""

    def __init__(self, xt, yt):
        n = len(xt)
        self.x = list(xt)
        self.y = list(yt)
        c1 = [0.0] * n
        c2 = [0.0] * n
        c3 = [0.0] * n
        for i in range(1, n - 1):
            h1 = xt[i] - xt[i - 1]
            h2 = xt[i + 1] - xt[i]
            m1 = (yt[i] - yt[i - 1]) / h1
            m2 = (yt[i + 1] - yt[i]) / h2
            c1[i] = h2 / (h1 + h2)
            c2[i] = 1.0 - c1[i]
            c3[i] = 6.0 * (m2 - m1) / (h1 + h2)
        c1[0] = -0.0 / 2.0
        c2[0] = 0.0 / 2.0
        for i in range(1, n - 1):
            p = 2.0 + c2[i] * c1[i - 1]
            c1[i] = -c1[i] / p
            c2[i] = (c3[i] - c2[i] * c2[i - 1]) / p
        s = [0.0] * n
        s[n - 1] = (0.0 - 0.0 * c2[n - 2]) / (0.0 * c1[n - 2] + 2.0)
        self.coef = [None] * (n - 1)
        for i in range(n - 2, -1, -1):
            s[i] = c1[i] * s[i + 1] + c2[i]
            h = xt[i + 1] - xt[i]
            k3 = (s[i + 1] - s[i]) / 6.0 / h
            k2 = s[i] / 2.0
            k1 = (yt[i + 1] - yt[i]) / h - (k3 * h + k2) * h
            self.coef[i] = (k1, k2, k3)

    def __call__(self, xe):
        x = self.x
        n = len(x)
        if xe < x[0]:
            i = 0
        elif xe >= x[n - 1]:
            i = n - 2
        else:
            i = 0
            while not (x[i] <= xe < x[i + 1]):
                i += 1
            if xe == x[i]:
                return self.y[i]
        k1, k2, k3 = self.coef[i]
        d = xe - x[i]
        return ((k3 * d + k2) * d + k1) * d + self.y[i]


TABLE_A = NaturalSpline(_A_X, [sp(v) for v in _A_Y])
TABLE_B = NaturalSpline([float(v) for v in _B_X], [sp(v) for v in _B_Y])


EULER_SP = sp(0.5772157)     # Euler's constant as the model holds it


def _psi(n):
    """Digamma function at a positive integer, with the model's Euler
    constant."""
    return -EULER_SP + sum(1.0 / i for i in range(1, n))


class RunNotComputed(Exception):
    """A run meets a case the model cannot compute: the run ends with these
    message lines, and the batch goes on with the next run."""

    def __init__(self, *lines):
        super().__init__(*lines)
        self.lines = list(lines)


def kelvin_argument(x):
    """The Kelvin functions are infinite at 0: an argument below 1e-6 (the
    single-precision constant) ends the run."""
    if not x >= sp(1e-6):
        raise RunNotComputed(' *** FATAL ****', ' KELVIN FUNCTIONS AT X=0 ARE INFINITE')


def kelvin_int(n, x):
    """ker and kei of integer order n from their power series: 16 terms for
    ber and bei, 31 (n <= 1) or 17 terms for the digamma sum.  The model
    holds Euler's constant in single precision, which moves ker and kei in
    the eighth digit; an exact library function would not reproduce that."""
    kelvin_argument(x)
    pi = 4.0 * math.atan(1.0)
    h = x / 2.0
    q = h * h

    def theta(k):
        return (3.0 * n / 4.0 + k / 2.0) * pi

    fc = fs = 0.0
    for k in range(n):
        f = math.factorial(n - k - 1) / math.factorial(k) * q ** k
        fc += math.cos(theta(k)) * f
        fs += math.sin(theta(k)) * f
    kmax = 30 if n <= 1 else 16
    gc = gs = 0.0
    for k in range(kmax + 1):
        wk = (_psi(k + 1) + _psi(n + k + 1)) / (math.factorial(k) * math.factorial(n + k)) * q ** k
        gc += math.cos(theta(k)) * wk
        gs += math.sin(theta(k)) * wk
    ber = bei = 0.0
    for k in range(16):
        t = q ** k / (math.factorial(k) * math.factorial(n + k))
        ber += math.cos(theta(k)) * t
        bei += math.sin(theta(k)) * t
    ber *= h ** n
    bei *= h ** n
    lh = math.log(h)
    vr = 0.5 * h ** (-n) * fc + 0.5 * h ** n * gc - lh * ber + 0.25 * pi * bei
    vi = -0.5 * h ** (-n) * fs + 0.5 * h ** n * gs - lh * bei - 0.25 * pi * ber
    return vr, vi


def kelvin0(x):
    """ker and kei of order 0."""
    return kelvin_int(0, x)


def kelvin1(x):
    """ker and kei of order 1."""
    return kelvin_int(1, x)


def uertst(ier, name):
    """The numerical library's one-line message for error code ier."""
    if ier < 32:
        level, shown = 'NON-DEFINED', ier
    elif ier < 64:
        level, shown = 'WARNING', ier - 32
    elif ier < 128:
        level, shown = 'WARNING(WITH FIX)', ier - 64
    else:
        level, shown = 'TERMINAL', ier - 128
    return (' ****** (UERTST) *******  ' + level.ljust(20) + '    ' + name + '    '
            + fI(shown, 2) + ' (IER = ' + fI(ier, 3) + ')')


def kelvin_nu(nu, x):
    """ker and kei of real order nu:
    ker_nu(x) + i kei_nu(x) = exp(-i nu pi/2) K_nu(x exp(i pi/4))."""
    kelvin_argument(x)
    v = numpy.exp(-1j * nu * math.pi / 2.0) * special.kv(nu, x * numpy.exp(1j * math.pi / 4.0))
    return float(v.real), float(v.imag)


def rtan3(sc, cc):
    """Compass bearing in [0, 2 pi) of the vector with northward component
    cc and eastward component sc; 0 when both are zero."""
    if cc == 0.0 and sc > 0.0:
        return PI / 2.0
    if cc < 0.0 and sc == 0.0:
        return PI
    if cc == 0.0 and sc < 0.0:
        return 1.5 * PI
    if cc > 0.0 and sc >= 0.0:
        return math.atan2(sc, cc)
    if cc < 0.0 and sc > 0.0:
        return PI - math.atan2(sc, -cc)
    if cc < 0.0 and sc < 0.0:
        return PI + math.atan2(-sc, -cc)
    if cc > 0.0 and sc < 0.0:
        return 2.0 * PI - math.atan2(-sc, cc)
    return 0.0


# ---------------------------------------------------------------------------
# Free-form reader
# ---------------------------------------------------------------------------

FIELDS = ['IRUN', 'D', 'U', 'Z', 'DIR', 'WHT', 'PER', 'WDIR', 'D50', 'RH',
          'F', 'RHOS', 'RHOW', 'IP1', 'IP2']
INT_FIELDS = {'IRUN', 'IP1', 'IP2'}

INT_RE = re.compile(r'^[+-]?\d+$')
REAL_RE = re.compile(r'^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$')


class BadValue(Exception):
    pass


def tokens_of(line, state):
    """Items of one line: ('val', text), ('null',), ('slash',).
    Blanks or one comma separate values; a comma with nothing before it
    since the last separator is a null value.  state['pending'] carries
    over from line to line within one run."""
    out = []
    i = 0
    n = len(line)
    while i < n:
        c = line[i]
        if c in ' \t\r':
            i += 1
            continue
        if c == ',':
            if state['pending']:
                out.append(('null',))
            state['pending'] = True
            i += 1
            continue
        if c == '/':
            out.append(('slash',))
            return out
        j = i
        while j < n and line[j] not in ' \t\r,/':
            j += 1
        out.append(('val', line[i:j]))
        state['pending'] = False
        i = j
    return out


def parse_value(text, field):
    if field in INT_FIELDS:
        if not INT_RE.match(text):
            raise BadValue(text)
        return int(text)
    if not REAL_RE.match(text):
        raise BadValue(text)
    return float(text.replace('d', 'e').replace('D', 'e'))


def expand(tok):
    """r*c repeats: returns a list of (kind, text)."""
    if tok[0] != 'val':
        return [tok]
    t = tok[1]
    m = re.match(r'^(\d+)\*(.*)$', t)
    if m:
        r = int(m.group(1))
        c = m.group(2)
        if c == '':
            return [('null',)] * r
        return [('val', c, t)] * r
    return [('val', t, t)]


def shown_text(text):
    """A text of INDATA as the warning shows it: in double quotes, each
    character that is not printable ASCII as \\xHH, a double quote and a
    backslash after a backslash; only the first 40 characters, a longer
    text followed by ... and its length."""
    out = []
    for ch in text[:40]:
        c = ord(ch)
        if ch in '"\\':
            out.append('\\' + ch)
        elif 0x20 <= c < 0x7f:
            out.append(ch)
        else:
            out.append('\\x%02X' % c)
    shown = '"' + ''.join(out) + '"'
    if len(text) > 40:
        shown += '... (%d CHARACTERS)' % len(text)
    return shown


# ---------------------------------------------------------------------------
# The run record and the model steps
# ---------------------------------------------------------------------------

RECORD_FIELDS = (FIELDS + ['CINIT', 'TAUCE', 'TAUCD', 'WSET', 'PROBR', 'ERCOEF',
                           'UB', 'AB', 'WL', 'IBRK', 'Z0C', 'FCW', 'UA', 'PHIB',
                           'U100', 'PHI100', 'USTCS', 'USTWS', 'USTCWS', 'USTC',
                           'USTW', 'USTCW', 'USTCR', 'USTCRS', 'UCR', 'UCRS',
                           'DGR', 'AGR', 'AWFAC', 'TBEDOFF', 'TBEDON',
                           'TSUSOFF', 'TSUSON', 'PCTBED', 'PCTSUS', 'USTCS1',
                           'USTCSX', 'USTWSX', 'USTCWSX', 'USTCWSM', 'SEDV',
                           'SEDM', 'SEDIR', 'SEDXC', 'SEDXT', 'SEDYM', 'CCALC',
                           'EFFK'])


class Record:
    def __init__(self):
        for f in RECORD_FIELDS:
            setattr(self, f, 0 if f in INT_FIELDS or f == 'IBRK' else 0.0)


class Stop(Exception):
    """The program ends at the end of INDATA."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


class Program:
    def __init__(self, indata_text, cohesive_text=None):
        # CR LF, LF or CR alone end a line
        self.lines = indata_text.replace('\r\n', '\n').replace('\r', '\n').split('\n')
        if self.lines and self.lines[-1] == '':
            self.lines.pop()
        self.li = 1                    # line 0 is the header
        self.out = []                  # OUTDATA records
        self.sed = []                  # SEDOUT records
        self.con = []                  # console records
        self.r = Record()
        # what became of the runs: read in full (computed or rejected),
        # dropped for a value that cannot be read, handed on to be
        # computed, and of those not computed
        self.taken = self.dropped = self.accepted = self.not_computed = 0
        if cohesive_text is not None:
            vals = cohesive_text.replace(',', ' ').split()
            (self.r.CINIT, self.r.TAUCE, self.r.TAUCD, self.r.WSET,
             self.r.PROBR, self.r.ERCOEF) = [float(v.replace('D', 'E').replace('d', 'e'))
                                             for v in vals[:6]]

    # output channels
    def o(self, *lines):
        self.out.extend(lines)

    def both(self, *lines):
        self.con.extend(lines)
        self.out.extend(lines)

    # -- READBCH ------------------------------------------------------------
    def read_values(self):
        """Next fifteen values; None when the file ends first."""
        r = self.r
        while True:
            if self.li >= len(self.lines):
                return None
            vals = {}
            k = 0
            state = {'pending': True}
            bad = False
            done = False
            first = None               # line number of the run's first item
            while not done:
                if self.li >= len(self.lines):
                    return None
                line = self.lines[self.li]
                self.li += 1           # now the number of this line in INDATA
                toks = tokens_of(line, state)
                if toks and first is None:
                    first = self.li
                items = []
                for t in toks:
                    items.extend(expand(t))
                for t in items:
                    if t[0] == 'slash':
                        done = True
                        break
                    if t[0] == 'null':
                        k += 1
                    else:
                        try:
                            vals[FIELDS[k]] = parse_value(t[1], FIELDS[k])
                        except BadValue:
                            bad = True
                            self.unreadable(self.li, first, t[2], FIELDS[k],
                                            vals.get('IRUN') if k > 0 else None)
                            break
                        k += 1
                    if k == 15:
                        done = True
                        break
                if bad:
                    break
            if bad:
                self.dropped += 1
                continue
            for f, v in vals.items():
                setattr(r, f, v)
            return True

    def unreadable(self, line, first, text, field, irun):
        """The warning on a run dropped for a value that cannot be read."""
        kind = ' (AN INTEGER)' if field in INT_FIELDS else ' (A REAL NUMBER)'
        lines = ('LINE %d' % line) if first == line else ('LINES %d TO %d' % (first, line))
        bt = '' if irun is None else ' (BT#' + fI(irun, 3) + ')'
        self.both('', '', ' ***WARNING***',
                  ' INDATA LINE %d: %s CANNOT BE READ AS %s%s' % (line, shown_text(text), field, kind),
                  ' THE RUN OF %s%s IS DROPPED; READING GOES ON AT LINE %d' % (lines, bt, line + 1))

    def readbch(self):
        r = self.r
        while True:
            # a rejected run leaves nothing behind: null values of the next
            # run refer to the last computed run
            kept = {f: getattr(r, f) for f in FIELDS}
            if self.read_values() is None:
                rejected = self.taken - self.accepted
                if rejected or self.dropped or self.not_computed:
                    self.con.append(' RUNS READ %d, COMPUTED %d, REJECTED %d, DROPPED %d, NOT COMPUTED %d'
                                    % (self.taken + self.dropped, self.accepted - self.not_computed,
                                       rejected, self.dropped, self.not_computed))
                    self.con.extend(['', 'ALL DONE, THANK YOU FOR USING SHOALRUN92.'])
                    raise Stop(2)
                self.con.extend(['', 'ALL DONE, THANK YOU FOR USING SHOALRUN92.'])
                raise Stop(0)
            self.taken += 1
            reals = [getattr(r, f) for f in FIELDS if f not in INT_FIELDS]
            if (not all(math.isfinite(x) for x in reals) or r.D <= 0.0 or r.Z <= 0.0
                    or r.D50 <= 0.0 or r.RHOW <= 0.0 or r.RHOS <= r.RHOW or r.U < 0.0
                    or r.WHT < 0.0 or r.RH < 0.0 or r.F < 0.0 or (r.WHT > 0.0 and r.PER <= 0.0)):
                # the program rejects such a run with a message of its own
                # wording; the reference does not reproduce that text
                raise NotImplementedError('run %d has a value for which the model is undefined' % r.IRUN)
            if (r.IP1 == 6 or r.IP2 == 2) and r.WHT == 0.0:
                self.both('', '', ' THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES')
                for f, v in kept.items():
                    setattr(r, f, v)
                continue
            break
        # a method code outside 1 to 7 is computed as method 1, a friction
        # code outside 1 and 2 as Grant and Madsen (1): the run keeps its
        # numbers and the report warns, naming the value and what it was
        # computed as
        if not 1 <= r.IP1 <= 7:
            self.o('', '', ' ***WARNING*** - IP1 = %d IS NOT A TRANSPORT METHOD (1 TO 7)' % r.IP1,
                   rec(18, 'FOR IRUN = ', fI(r.IRUN, 3), ', THE RUN IS COMPUTED WITH IP1 = 1 (ENGELUND-HANSEN)'))
        if not 1 <= r.IP2 <= 2:
            self.o('', '', ' ***WARNING*** - IP2 = %d IS NOT A FRICTION METHOD (1 OR 2)' % r.IP2,
                   rec(18, 'FOR IRUN = ', fI(r.IRUN, 3), ', THE RUN IS COMPUTED WITH IP2 = 1 (GRANT AND MADSEN)'))
        d50 = r.D50
        ip1 = r.IP1
        if ip1 == 2:
            if d50 < sp(0.0003) or d50 > sp(0.0286):
                self.o('', '', rec(' ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED', ' ON LABORATORY'),
                       rec(18, 'EXPERIMENTS USING SEDIMENTS WITH', ' GRAIN SIZES'),
                       rec(18, 'OF 0.3 TO 28.6 MM'))
        elif ip1 == 3:
            if d50 < sp(0.00018) or d50 > sp(0.00045):
                self.o('', '', rec(' ***WARNING*** - BAGNOLD FORMULA IS BASED', ' ON LABORATORY TESTS'),
                       rec(18, 'WITH GRAIN SIZES BETWEEN', ' 0.18 AND 0.45 MM'))
        elif ip1 == 4:
            if d50 < sp(0.0002):
                self.o('', '', rec(' ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED', ' FOR USE'),
                       rec(18, 'WITH SEDIMENTS SMALLER THAN 0.2MM, BASED', ' ON'),
                       rec(18, 'THE RESULTS OF SENSITIVITY ANALYSES'))
        elif ip1 == 5:
            if d50 < sp(0.00005) or d50 > sp(0.0291):
                self.o('', '', rec(' ***WARNING*** - ACKERS-WHITE FORMULA IS BASED ON', ' LABORATORY'),
                       rec(18, 'EXPERIMENTS USING SEDIMENTS WITH', ' GRAIN SIZES'),
                       rec(18, 'OF 0.05 TO 29.1 MM'))
        elif ip1 == 6:
            if d50 < sp(0.0000625):
                self.o('', '', ' ***WARNING*** - SMITH (1977) SUSPENDED LOAD METHOD IS NOT INTENDED',
                       rec(18, 'FOR SILT: GRAIN SIZES SMALLER THAN 0.0625 MM'))
        elif ip1 == 7:
            if d50 > sp(0.00001):
                self.o('', '', ' ***WARNING*** - TARV-GREENBERG METHOD IS NOT INTEND   FOR NON-COHESIVE SEDIMENTS')
        else:
            if d50 < sp(0.00015):
                self.o('', '', rec(' ***WARNING*** - ENGELUND-HANSEN FORMULA NOT', ' RECOMMENDED'),
                       rec(18, 'FOR USE WITH SEDIMENTS SMALLER', ' THAN 0.15 MM'))
        if r.IP2 == 2 or r.IP1 == 6:
            if math.tan(r.WDIR * PI / 180.0) != math.tan(r.DIR * PI / 180.0):
                self.o(rec(' ***WARNING*** - SMITH METHOD ASSUMES WAVES AND', ' CURRENTS ARE IN SAME DIRECTION'),
                       rec(' FOR IRUN = ', fI(r.IRUN, 3), ', WAVE DIRECTION IS ', fF(r.WDIR, 12, 7), ' DEGREES TRUE'))

    # -- INOUT --------------------------------------------------------------
    def inout(self):
        r = self.r
        if r.IRUN == 1:
            self.both('',
                      rec(11, 'SHR92:  A SEDIMENT TRANSPORT MODEL '),
                      rec(11, '        FOR CONTINENTAL SHELF CONDITIONS'),
                      '',
                      rec(11, 'OSTRAVEN      SEPTEMBER, 1992'),
                      '',
                      rec(11, 'THE USER SHOULD BE FAMILIAR WITH THE EQUATIONS USED'),
                      rec(11, 'AND THEIR LIMITATIONS'),
                      '',
                      rec(11, 'ALL DIMENSIONAL VARIABLES ARE IN SI UNITS'),
                      '')
        self.o('', '',
               rec(21, 'RUN NUMBER ', fI(r.IRUN, 9)),
               rec(4, 'INPUT DATA:'),
               '',
               rec(11, 'WATER DEPTH =', fF(r.D, 7, 2), ' M'),
               rec(11, 'CURRENT SPEED =', fF(r.U, 7, 2), '  M/SEC'),
               rec(11, 'CURRENT DIRECTION =', fF(r.DIR, 7, 2), ' DEGREES TRUE'),
               rec(11, 'HEIGHT ABOVE BED =', fF(r.Z, 7, 2), '  M'),
               rec(11, 'WAVE HEIGHT =', fF(r.WHT, 7, 2), ' M'),
               rec(11, 'WAVE PERIOD =', fF(r.PER, 6, 2), ' SEC'),
               rec(11, 'WAVE DIRECTION =', fF(r.WDIR, 7, 2), ' DEGREES TRUE'),
               '',
               rec(11, 'SEDIMENT GRAIN SIZE =', fF(r.D50, 6, 5), ' M '),
               rec(11, 'SEDIMENT DENSITY =', fF(r.RHOS, 7, 1), ' KG/CUBIC M'),
               rec(11, 'FRACTION OF SEABED MATERIAL = ', fF(r.F, 5, 2)),
               rec(11, 'BOTTOM ROUGHNESS HEIGHT =', fF(r.RH, 7, 4), ' M'),
               '',
               rec(11, 'FLUID DENSITY =', fF(r.RHOW, 7, 1), ' KG/CUBIC M'))
        if r.IP1 == 7:
            self.o(rec(11, 'THE INITIAL ESTIMATE OF SEDIMENT CONCENTR. =', fF(r.CINIT, 7, 2), ' (ppm) (ie. mg/l)'),
                   rec(11, 'THE CRITICAL STRESS FOR EROSION = ', fF(r.TAUCE, 7, 3), ' (Pa)'),
                   rec(11, 'THE CRITICAL STRESS FOR DEPOSITION  = ', fF(r.TAUCD, 7, 3), ' (Pa)'),
                   rec(11, 'THE SETTLING VELOCITY  = ', fF(r.WSET, 7, 5), ' (m/s)'),
                   rec(11, 'THE PROBABILITY OF RESUSPENSION = ', fF(r.PROBR, 7, 1)),
                   rec(11, 'THE PROPORTIONALITY COEFFICIENT FOR EROSION RATE = ', fF(r.ERCOEF, 7, 1)))

    # -- OSCIL --------------------------------------------------------------
    def oscil(self):
        r = self.r
        T = r.PER
        h = r.D
        L0 = (T * G) * T / (2.0 * PI)
        if r.WHT == 0.0 or h / L0 > 0.5:
            r.UB = r.AB = r.WL = 0.0
            return
        om = 2.0 * PI / T
        y = om * om * h / G
        x = y
        for _ in range(200):
            delta = (1.0 / math.tanh(x) - x / y) / (1.0 / y + 1.0 / (math.sinh(x) * math.sinh(x)))
            x = x + delta
            if abs(delta) < sp(0.0001):
                break
        else:
            raise NotImplementedError('dispersion iteration cap')
        r.WL = L0 * math.tanh(x)
        r.IBRK = 0
        hmax = (r.WL * sp(0.142)) * math.tanh(x)
        if hmax <= r.WHT:
            self.both('', '', '', ' ***WARNING***',
                      ' THIS CASE CORRESPONDS TO BREAKING WAVE CONDITIONS WHERE',
                      ' LINEAR WAVE THEORY IS NOT VALID')
            r.IBRK = 1
        r.UB = PI * r.WHT / (T * math.sinh(x))
        r.AB = r.UB / om

    # -- FRICFAC ------------------------------------------------------------
    def fric2(self, kb):
        """Grant and Madsen (1979): returns Z0C, FCW, UA, PHIB, U100, USTC,
        USTW, USTCW for the roughness kb."""
        r = self.r
        om = 2.0 * PI / r.PER
        z0 = kb / 30.0
        cr = 1.0
        fcw = sp(0.01)
        ln10 = math.log(10.0)
        for _ in range(200):
            a = cr * r.UB / (om * z0)
            for _ in range(200):
                X = 4.0 * math.sqrt(fcw)
                f = sp(0.24) * X - sp(1.65) + math.log10(a * X) - 1.0 / X
                fp = 1.0 / (X * X) + sp(0.24) + 1.0 / (X * ln10)
                Xn = X - f / fp
                fn = (Xn / 4.0) * (Xn / 4.0)
                rel = abs(fn / fcw - 1.0)
                fcw = fn
                if rel < sp(1e-5):
                    break
            else:
                raise NotImplementedError('friction-factor iteration cap')
            ustw = math.sqrt(0.5 * cr * fcw) * r.UB
            ustcw = math.sqrt(cr) * ustw
            deltcw = sp(0.8) * ustcw / om
            B = math.log(deltcw / z0) / ustcw
            C = math.log(r.Z / deltcw)
            ustc = (math.sqrt(C * C + 4.0 * B * VK * r.U) - C) / (2.0 * B)
            z0c = deltcw * math.exp(-ustc * B)
            q = ustc / ustw
            crn = math.sqrt(1.0 + 2.0 * q * q * math.cos(r.PHI100) + q * q * q * q)
            relc = abs(crn / cr - 1.0)
            cr = crn
            if relc < sp(1e-5):
                break
        else:
            raise NotImplementedError('Grant-Madsen iteration cap')
        ua = (ustc / VK) * math.log(deltcw / z0c)
        if r.Z < deltcw:
            self.both('', '', '', ' ***WARNING***',
                      rec(' FOR BT#', fI(r.IRUN, 3), ' DELTCW>Z', '  ',
                          ' GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE'))
        if deltcw > 1.0:
            u100 = (ustc / ustcw) * (ustc / VK) * math.log(1.0 / z0)
        else:
            u100 = (ustc / VK) * math.log(1.0 / z0c)
        return z0c, fcw, ua, r.PHI100, u100, ustc, ustw, ustcw

    def fricfac(self):
        r = self.r
        r.USTCS = r.USTWS = r.USTCWS = r.USTC = r.USTW = r.USTCW = 0.0
        if r.UB == 0.0:
            r.FCW = sp(0.006)
            if r.RH == 0.0:
                r.RH = r.D50
            r.U100 = r.U * math.log(30.0 / r.RH) / math.log(30.0 * r.Z / r.RH)
            r.UA = r.U100
            r.PHIB = r.PHI100 = 0.0
            r.Z0C = r.RH
            return
        if r.U == 0.0:
            r.FCW = min(0.28, math.exp(sp(5.213) * (r.D50 / r.AB) ** sp(0.194) - sp(5.977)))
            # skin-friction wave shear velocity from the grain-roughness
            # wave friction factor; no current
            r.USTWS = math.sqrt(r.FCW / 2.0) * r.UB
            r.USTCWS = r.USTWS
            r.UA = r.U100 = r.PHIB = r.PHI100 = 0.0
            r.Z0C = r.RH
            return
        d = abs(r.DIR - r.WDIR)
        r.PHI100 = min(d, abs(d - 180.0), 360.0 - d) * PI / 180.0
        r.PHIB = r.PHI100
        if r.IP2 == 2:
            if abs(r.PHI100) >= sp(0.2):
                self.both('', '', '', ' ***WARNING*** ',
                          ' PHI100 > 10 DEGREES' + '     ' + 'SMITH (1977) METHOD MAY NOT BE APPROPRIATE')
            self.fric4()
            r.USTC = r.USTW = r.USTCW = 0.0
            r.Z0C = r.RH
            if r.FCW < 0.006:
                r.FCW = 0.006
            if r.UA / r.UB <= 1.0:
                self.both('', '', ' ***WARNING*** ',
                          rec(' FOR BT#', fI(r.IRUN, 3), ' UA/UB<1.0', '  ',
                              'SMITH (1977) METHOD MAY NOT BE APPROPRIATE'))
            return
        if r.RH == 0.0:
            (r.Z0C, r.FCW, r.UA, r.PHIB, r.U100,
             r.USTCS, r.USTWS, r.USTCWS) = self.fric2(2.5 * r.D50)
        else:
            kb = 2.5 * r.D50 + sp(27.7) * r.RH * sp(0.1)
            (r.Z0C, _, r.UA, r.PHIB, r.U100,
             r.USTC, r.USTW, r.USTCW) = self.fric2(kb)
            (_, r.FCW, _, _, _,
             r.USTCS, r.USTWS, r.USTCWS) = self.fric2(2.5 * r.D50)
        ratio = r.UA / r.UB
        if r.IP2 == 1 and ratio > 1.0:
            self.both('', '', ' ***WARNING*** ',
                      rec(' FOR BT#', fI(r.IRUN, 3), ' UA/UB>1.0', '  ',
                          ' GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE'))

    def fric4(self):
        """Smith (1977) combined wave-current boundary layer, in CGS units
        inside; eddy viscosity growing linearly with height, so the wave
        solution is written in Kelvin functions of order 0 and 1."""
        r = self.r
        u = 100.0 * r.U
        z = 100.0 * r.Z
        u0 = 100.0 * r.UB
        d50 = 100.0 * r.D50
        rho = r.RHOW / 1000.0
        kap = VK
        nu = 0.013 / rho
        om = 2.0 * PI / r.PER
        z0 = 0.001
        usu0sv = 0.0
        npass = 0
        zfks = None
        while True:
            wz = om * z0 / u0
            if wz < _A_X[0]:
                self.con.append(uertst(33, 'ICSEVU'))
            elif wz > _A_X[-1]:
                self.con.append(uertst(34, 'ICSEVU'))
            npass += 1
            rk0u0 = float(TABLE_A(wz))
            usu0 = rk0u0 / kap
            diff = abs(usu0 - usu0sv) / usu0
            if npass > 50 or diff < 1e-6:
                break
            ustarm = u0 * usu0
            rstar = ustarm * d50 / nu
            if rstar < 3.0:
                zfks = 1.0 / (9.0 * rstar)
            elif rstar > 100.0:
                zfks = sp(1.0 / 30.0)
            else:
                zfks = float(TABLE_B(rstar))
            z0 = zfks * d50
            usu0sv = usu0
        ustarm = usu0 * u0
        rkb = z0 / zfks
        u100 = u * math.log(3000.0 / rkb) / math.log(30.0 * z / rkb)
        ua = u100
        ustar1 = math.sqrt(0.006 / 2.0) * ua
        evk0 = kap * (ustar1 + ustarm)
        xi0 = 2.0 * math.sqrt(om * z0 / evk0)
        vr00, vi00 = kelvin0(xi0)
        if abs(vi00) < 1e-30:
            vi00 = 0.0
        vr10, vi10 = kelvin1(xi0)
        dd = math.sqrt(2.0) * (vr00 * vr00 + vi00 * vi00)
        df1 = ((vr10 + vi10) * vr00 + (vi10 - vr10) * vi00) / dd
        df2 = -((vr10 + vi10) * vi00 - (vi10 - vr10) * vr00) / dd
        taum = rho * (ustar1 * evk0 / (kap * (1.0 + ustarm / ustar1))
                      + 0.5 * u0 * xi0 * evk0 * math.sqrt(df1 * df1 + df2 * df2))
        zw = sp(0.03) * u0 / om
        xi = 2.0 * math.sqrt(om * zw / evk0)
        vr0z, vi0z = kelvin0(xi)
        m2 = vr00 * vr00 + vi00 * vi00
        f1 = (vr0z * vr00 + vi0z * vi00) / m2
        f2 = (vi0z * vr00 - vr0z * vi00) / m2
        theta = rtan3(f2, 1.0 - f1)
        tm = theta / om
        um = ((ustar1 / kap) * math.log(zw / z0) / (1.0 + ustarm / ustar1)
              + u0 * ((1.0 - f1) * math.cos(om * tm) + f2 * math.sin(om * tm)))
        if um == 0.0 or 1.0 / um < 1e-30:
            fcw = 0.0
        else:
            fcw = 2.0 * taum / (rho * um * um)
        self.bl = {'USTAR1': ustar1, 'USTARM': ustarm, 'Z0': z0, 'EVK0': evk0}
        r.FCW = fcw
        r.UA = ua / 100.0
        r.U100 = u100 / 100.0
        r.RH = rkb / 100.0
        r.USTCS = ustar1 / 100.0
        r.USTWS = ustarm / 100.0
        r.USTCWS = math.sqrt(taum / (10.0 * r.RHOW))

    # -- THRESH -------------------------------------------------------------
    @staticmethod
    def fall_velocity(d, rhow, drho):
        """Settling velocity, Gibbs, Matthews and Link (1971), SI."""
        return ((-3.0 * MU + math.sqrt(9.0 * MU * MU + (d / 2.0) * (d / 2.0) * G * rhow * drho
                                       * (sp(0.099205) * d + sp(0.00015476))))
                / (rhow * (sp(0.074405) * d + sp(0.00011607))))

    def thresh(self):
        r = self.r
        drho = r.RHOS - r.RHOW
        nu = MU / r.RHOW
        d = r.D50
        if r.IP1 != 5:
            xi = math.sqrt(drho * G * d * d * d / (nu * nu * r.RHOW))
            L = math.log10(xi)
            if xi >= 3000.0:
                tauc = sp(0.045) * drho * G * d
            elif xi <= 100.0:
                tauc = drho * G * d * 10.0 ** (sp(0.041) * L * L - sp(0.356) * L - sp(0.977))
            else:
                tauc = drho * G * d * 10.0 ** (sp(0.132) * L - sp(1.804))
            r.USTCR = math.sqrt(tauc / r.RHOW)
            r.UCR = math.sqrt(2.0 * tauc / (r.RHOW * r.FCW))
            ws = self.fall_velocity(d, r.RHOW, drho)
            taus = r.RHOW * sp(0.64) * ws * ws
            r.USTCRS = math.sqrt(taus / r.RHOW)
            r.UCRS = math.sqrt(2.0 * taus / (r.RHOW * r.FCW))
            return
        s1 = drho / r.RHOW
        r.DGR = d * (s1 * G / (nu * nu)) ** sp(1.0 / 3.0)
        if r.DGR <= 1.0:
            raise RunNotComputed(' FINE SEDIMENT - THEORY NOT APPLICABLE')
        if r.UB == 0.0:
            if r.DGR > 60.0:
                r.AGR = sp(0.17)
            else:
                r.AGR = sp(0.23) / math.sqrt(r.DGR) + sp(0.14)
        else:
            lg = math.log10(r.DGR)
            r.AWFAC = 10.0 ** (sp(0.092) * lg * lg + sp(1.158) * lg - sp(0.367))
            r.AGR = r.DGR ** (-1.5) * r.AWFAC
        tauc = r.RHOW * G * d * s1 * r.AGR * r.AGR
        r.USTCR = math.sqrt(tauc / r.RHOW)
        r.UCR = r.USTCR / math.sqrt(r.FCW / 2.0)
        r.USTCRS = r.USTCR
        r.UCRS = r.UCR

    # -- TIMING -------------------------------------------------------------
    def timing(self):
        r = self.r
        r.TBEDOFF = r.TBEDON = r.TSUSOFF = r.TSUSON = r.PCTBED = r.PCTSUS = 0.0
        r.USTCSX = r.USTWSX = r.USTCWSX = r.USTCWSM = 0.0
        r.USTCS1 = math.sqrt(sp(0.003) * r.U100 * r.U100)
        if r.UB == 0.0:
            if r.USTCRS <= r.USTCS1:
                r.PCTSUS = 100.0
            if r.USTCR <= r.USTCS1 < r.USTCRS:
                r.PCTBED = 100.0
            return
        per = r.PER
        om = 2.0 * PI / per

        def t_of(v):
            return math.acos(v) / om

        r.USTWSX = r.USTWS
        r.USTCWSX = r.USTCWS
        r.USTCSX = max(r.USTCS, r.USTCS1)
        phi = r.PHIB
        m = math.sqrt((r.USTCSX * math.sin(phi)) ** 2 + (r.USTCSX * math.cos(phi) + r.USTWSX) ** 2)
        r.USTCWSM = max(r.USTCWSX, m)
        if r.UA == 0.0:
            if r.USTWSX > r.USTCRS:
                r.TSUSOFF = t_of(r.USTCRS / r.USTWSX)
                r.TSUSON = per / 2.0 - r.TSUSOFF
                r.PCTSUS = 400.0 * r.TSUSOFF / per
            if r.USTCRS > r.USTCR and r.USTWSX > r.USTCR:
                r.TBEDOFF = t_of(r.USTCR / r.USTWSX)
                r.TBEDON = per / 2.0 - r.TBEDOFF
                r.PCTBED = 400.0 * (r.TBEDOFF - r.TSUSOFF) / per
            return
        s = -r.USTCSX * math.cos(phi) / r.USTWSX
        cross = r.USTCSX * math.sin(phi)

        def vv(tau):
            return (tau * tau - cross * cross) / (r.USTWSX * r.USTWSX)

        # suspension
        go_bed = True
        if r.USTCRS > r.USTCWSM:
            r.PCTSUS = 0.0
        else:
            V = vv(r.USTCRS)
            if V <= 0.0:
                r.TSUSOFF = per / 2.0
                r.PCTSUS = 100.0
                r.PCTBED = 0.0
                return
            cs1 = s + math.sqrt(V)
            if cs1 >= 1.0:
                r.PCTSUS = 0.0
            elif cs1 <= -1.0:
                r.TSUSOFF = per / 2.0
                r.PCTSUS = 100.0
                r.PCTBED = 0.0
                return
            else:
                r.TSUSOFF = t_of(cs1)
                cs2 = s - math.sqrt(V)
                if cs2 <= -1.0:
                    r.PCTSUS = 200.0 * r.TSUSOFF / per
                else:
                    r.TSUSON = t_of(cs2)
                    r.PCTSUS = 100.0 * (per - 2.0 * (r.TSUSON - r.TSUSOFF)) / per
        # bedload-only phase
        if not go_bed or not (r.USTCRS > r.USTCR):
            return
        if r.USTCR > r.USTCWSM:
            r.PCTBED = 0.0
            return
        V = vv(r.USTCR)
        if V <= 0.0:
            r.TBEDOFF = per / 2.0
            r.PCTBED = 100.0 - r.PCTSUS
            return
        cb1 = s + math.sqrt(V)
        if cb1 >= 1.0:
            r.PCTBED = 0.0
            return
        if cb1 <= -1.0:
            r.TBEDOFF = per / 2.0
            r.PCTBED = 100.0 - r.PCTSUS
            return
        r.TBEDOFF = t_of(cb1)
        cb2 = s - math.sqrt(V)
        if cb2 <= -1.0:
            r.PCTBED = 200.0 * r.TBEDOFF / per - r.PCTSUS
        else:
            r.TBEDON = t_of(cb2)
            r.PCTBED = 100.0 * (per - 2.0 * (r.TBEDON - r.TBEDOFF)) / per - r.PCTSUS

    def clear_threshold_and_timing(self):
        """Method 7: no threshold or timing step; its fields read zero."""
        r = self.r
        for f in ('USTCR', 'USTCRS', 'UCR', 'UCRS', 'TBEDOFF', 'TBEDON',
                  'TSUSOFF', 'TSUSON', 'PCTBED', 'PCTSUS', 'USTCS1', 'USTCSX',
                  'USTWSX', 'USTCWSX', 'USTCWSM'):
            setattr(r, f, 0.0)

    # -- TRANSPO ------------------------------------------------------------
    @staticmethod
    def intval(dgr):
        if dgr > 60.0:
            return sp(0.025), sp(1.5), 0.0
        L = math.log10(dgr)
        awn = 1.0 - sp(0.56) * L
        awm = sp(9.66) / dgr + sp(1.34)
        awc = 10.0 ** (sp(2.86) * L - L * L - sp(3.53))
        return awc, awm, awn

    def direction_rule(self, angle, x, y):
        r = self.r
        angq = math.atan2(y, x)
        devq = abs((angle - angq) * 180.0 / PI)
        if r.DIR - r.WDIR < 0.0:
            devq = -devq
        d = abs(r.DIR - r.WDIR)
        sedir = 0.0
        if d <= 90.0:
            sedir = r.DIR - devq
        elif d <= 180.0:
            sedir = r.DIR + devq
        elif d <= 270.0:
            sedir = r.DIR - devq
        elif d <= 360.0:
            sedir = r.DIR + devq
        if sedir < 0.0:
            sedir += 360.0
        if sedir >= 360.0:
            sedir -= 360.0
        return sedir

    def transpo(self):
        r = self.r
        drho = r.RHOS - r.RHOW
        dgamma = drho * G
        fall = self.fall_velocity(r.D50, r.RHOW, drho)
        taucr = r.RHOW * r.USTCR * r.USTCR
        uax = r.UA * math.cos(r.PHIB)
        uay = r.UA * math.sin(r.PHIB)
        W = 2.0 * PI / r.PER if r.PER != 0.0 else 0.0
        r.SEDV = r.SEDM = r.SEDIR = 0.0
        if r.IP1 == 3:
            # a Bagnold run shows its own efficiency factor, 0 unless the
            # wave-cycle formula computes one
            r.EFFK = 0.0
        if r.UA == 0.0:
            return
        ip1 = r.IP1 if 1 <= r.IP1 <= 7 else 1
        if r.UB == 0.0:
            if ip1 != 7 and r.PCTBED == 0.0 and r.PCTSUS == 0.0:
                return
            if ip1 != 7 and r.PCTBED == 0.0:
                if ip1 == 2:
                    self.o('', ' NO "PURE" BEDLOAD TRANSPORT PHASE THEREFORE THE EINSTEIN-BROWN EQUATION MAY BE INAPPROPRIATE')
                elif ip1 == 4:
                    self.o('', ' NO "PURE" BEDLOAD TRANSPORT PHASE THEREFORE THE YALIN EQUATION MAY BE INAPPROPRIATE')
            taub = r.RHOW * r.FCW * r.UA * r.UA / 2.0
            if ip1 == 1:
                r.SEDV = (sp(0.05) * r.U100 * r.U100 * math.sqrt(r.RHOW * taub * taub * taub)
                          / (dgamma * dgamma * r.D50))
            elif ip1 == 2:
                th = taub / (dgamma * r.D50)
                r.SEDV = 40.0 * fall * r.D50 * (th * th * th)
            elif ip1 == 3:
                # no transport below the threshold: the excess speed is
                # max(U100 - UCR, 0) before it is cubed
                du = max(r.U100 - r.UCR, 0.0)
                r.SEDV = (1.73 / r.RHOS) * (du * du * du)
                r.EFFK = 0.0
            elif ip1 == 4:
                r.SEDV = self.yalin(taucr, drho)
            elif ip1 == 5:
                r.SEDV = self.ackwht(dgamma)
            elif ip1 == 6:
                return
            elif ip1 == 7:
                self.tarvgb(taub)
                r.SEDV = r.SEDM / r.RHOS
            r.SEDIR = r.DIR
            r.SEDM = r.RHOS * r.SEDV
            return
        # waves and current
        if ip1 != 7:
            if r.TBEDOFF == 0.0 and r.TSUSOFF == 0.0:
                return
            if r.PCTBED == 0.0 and r.PCTSUS == 0.0:
                return
        sedxc = sedxt = sedyc = sedyt = 0.0
        r.SEDXC = r.SEDXT = 0.0
        tph2s = 0.0
        per = r.PER
        if r.TBEDOFF == per / 2.0 or r.TSUSOFF == per / 2.0:
            tph1 = tph2 = tph2s = per / 4.0
        elif r.TBEDOFF > 0.0 and r.TBEDON > 0.0:
            tph1 = r.TBEDOFF
            tph2 = per / 2.0 - r.TBEDON
            tph2s = r.TBEDON
        elif r.TBEDOFF == 0.0 and r.TSUSOFF > 0.0:
            # no bedload-only phase (the suspension threshold is the lower
            # one): the sediment moves while it is suspended, from the
            # crest to TSUSOFF and from TSUSON to the trough
            tph1 = r.TSUSOFF
            if r.TSUSON > 0.0:
                tph2 = per / 2.0 - r.TSUSON
                tph2s = r.TSUSON
            else:
                tph2 = 0.0
        else:
            tph1 = r.TBEDOFF
            tph2 = 0.0
        nph1 = 20 if tph1 >= 10.0 else 10
        nph2 = 20 if tph2 >= 10.0 else 10
        dtph1 = tph1 / nph1
        dtph2 = tph2 / nph2
        if ip1 in (1, 2):
            if ip1 == 1:
                K = sp(0.05) * ((r.RHOW * r.U100 / dgamma) * (r.RHOW * r.U100 / dgamma)) / r.D50

                def P(u):
                    return u * u * u
            else:
                q = r.RHOW / (dgamma * r.D50)
                K = 40.0 * fall * r.D50 * (q * q * q)

                def P(u):
                    a = abs(u)
                    return u * (a * a * a * a * a)
            ucx = r.USTCSX * math.cos(r.PHIB)
            for i in range(nph1):
                ta = i * dtph1
                tb = (i + 1) * dtph1
                u = ucx + r.USTWSX * (math.cos(W * ta) + math.cos(W * tb)) / 2.0
                sedxc += K * dtph1 * P(u)
            sedxc *= 2.0
            if tph2 != 0.0:
                for i in range(nph2):
                    ta = tph2s + i * dtph2
                    tb = tph2s + (i + 1) * dtph2
                    u = ucx + r.USTWSX * (math.cos(W * ta) + math.cos(W * tb)) / 2.0
                    sedxt += K * dtph2 * P(u)
                sedxt *= 2.0
            uy = r.USTCSX * math.sin(r.PHIB)
            sedyc = 2.0 * K * tph1 * P(uy)
            sedyt = 2.0 * K * tph2 * P(uy)
        elif ip1 == 4:
            ya = (sp(2.45) * (r.RHOW / r.RHOS) ** sp(0.4)
                  * math.sqrt(r.RHOW * r.USTCR * r.USTCR / (dgamma * r.D50)))
            ucx = r.USTCSX * math.cos(r.PHIB)
            uy = r.USTCSX * math.sin(r.PHIB)
            c635 = sp(0.635)

            def fval(ux):
                m = math.sqrt(uy * uy + ux * ux)
                s_ = m * m / (r.USTCR * r.USTCR) - 1.0
                if s_ < 0.0:
                    s_ = 0.0
                return abs(math.log(1.0 + ya * s_) / ya - s_)

            def phase(start, n, dt):
                sx = sy = 0.0
                for i in range(n):
                    ta = start + i * dt
                    tb = start + (i + 1) * dt
                    ua_ = ucx + r.USTWSX * math.cos(W * ta)
                    ub_ = ucx + r.USTWSX * math.cos(W * tb)
                    fa = fval(ua_)
                    fb = fval(ub_)
                    sx += c635 * r.D50 * (ua_ + ub_) / 2.0 * dt * (fa + fb) / 2.0
                    sy += c635 * r.D50 * uy * dt * (fa + fb) / 2.0
                return sx, sy

            sedxc, sedyc = phase(0.0, nph1, dtph1)
            sedxt, sedyt = phase(tph2s, nph2, dtph2)
            sedxc *= 2.0
            sedyc *= 2.0
            sedxt *= 2.0
            sedyt *= 2.0
        elif ip1 == 3:
            self.bagnldb(dgamma)
            r.SEDM = r.RHOS * r.SEDV
            return
        elif ip1 == 5:
            sedxc, sedyc, sedxt, sedyt = self.ackwhtb(dgamma, uax, uay, W, tph2s)
        elif ip1 == 7:
            self.tarvgbb(uax, uay)
            r.SEDIR = r.DIR
            r.SEDV = r.SEDM / r.RHOS
            r.SEDM = r.RHOS * r.SEDV
            return
        elif ip1 == 6:
            r.SEDV = self.smith()
            r.SEDIR = r.DIR
            r.SEDM = r.RHOS * r.SEDV
            return
        else:
            raise NotImplementedError('method %d in combined flow' % ip1)
        r.SEDXC = sedxc
        r.SEDXT = sedxt
        sedxm = (sedxc + sedxt) / per
        r.SEDYM = (sedyc + sedyt) / per
        r.SEDV = math.sqrt(sedxm * sedxm + r.SEDYM * r.SEDYM)
        if r.SEDYM == 0.0 and sedxm == 0.0:
            r.SEDIR = 0.0
        else:
            r.SEDIR = self.direction_rule(r.PHI100, sedxm, r.SEDYM)
        r.SEDM = r.RHOS * r.SEDV

    def capacity_guard(self):
        """Every method: a net volume rate above what a packed bed
        (volume concentration 0.635, single precision) moving with the
        current U100 through the whole depth D could carry is flagged;
        the numbers are not changed."""
        r = self.r
        cap = sp(0.635) * r.U100 * r.D
        if r.SEDV > cap:
            self.both('', '', ' ***WARNING***',
                      ' FOR BT#' + fI(r.IRUN, 3) + ' NET TRANSPORT RATE' + fE(r.SEDV, 10, 3, 1)
                      + ' M**3/S/M IS MORE THAN THE FLOW CAN CARRY',
                      ' (A PACKED BED, VOLUME CONCENTRATION 0.635, MOVING WITH THE CURRENT',
                      ' THROUGH THE WHOLE DEPTH:' + fE(cap, 10, 3, 1) + ' M**3/S/M)',
                      ' THE TRANSPORT FORMULA IS OUTSIDE ITS RANGE FOR THIS RUN; THE RATE IS NOT CHANGED')

    def yalin(self, taucr, drho):
        r = self.r
        ust = math.sqrt(r.FCW / 2.0) * r.UA
        ys = (r.UA / r.UCR) * (r.UA / r.UCR) - 1.0
        if ys <= 0.0:
            # at or below the threshold nothing moves
            return 0.0
        ya = sp(2.45) * (r.RHOW / r.RHOS) ** sp(0.4) * math.sqrt(taucr / (G * drho * r.D50))
        return sp(0.635) * r.D50 * ust * ys * (1.0 - math.log(1.0 + ya * ys) / (ya * ys))

    def ackwht(self, dgamma):
        r = self.r
        s1 = dgamma / (r.RHOW * G)
        awc, awm, awn = self.intval(r.DGR)
        ust = math.sqrt(r.FCW / 2.0) * r.UA
        fgr = (ust ** awn / math.sqrt(G * r.D50 * s1)
               * (r.UA / (sp(5.75) * math.log10(10.0 * r.D / r.D50))) ** (1.0 - awn))
        if fgr < r.AGR:
            self.both(' ACKERS-WHITE MOBILITY NUMBER "FGR" IS LESS THAN "AGR",',
                      ' WHERE AGR IS THE CRITICAL MOBILITY NUMBER',
                      ' CALCULATED USING THE ACKERS-WHITE METHOD')
            return 0.0
        ggr = awc * (fgr / r.AGR - 1.0) ** awm
        return r.UA * r.D50 * ggr * (r.UA / ust) ** awn

    def tarvgb(self, taub):
        r = self.r
        pdep = 1.0 - taub / r.TAUCD
        if pdep < 0.0:
            pdep = 0.0
        if r.WSET == 0.0 or r.PROBR == 0.0 or pdep == 0.0:
            raise NotImplementedError('cohesive method with a zero parameter')
        mill = sp(1000000.0)
        if r.CINIT == 0.0:
            if r.TAUCE < taub:
                r.CCALC = (taub - r.TAUCE) * r.ERCOEF * mill / (r.WSET * pdep * r.PROBR)
            else:
                r.CCALC = 0.0
            r.SEDM = (r.CCALC / mill) * r.RHOW * r.D * r.UA
        else:
            e = (taub - r.TAUCE) * r.ERCOEF if r.TAUCE < taub else 0.0
            q = (r.CINIT / mill) * r.WSET * pdep * r.PROBR
            r.SEDM = (r.CINIT / mill) * r.RHOW * r.D * r.UA + (e - q) * 1800.0
            r.CCALC = r.SEDM * mill / (r.RHOW * r.D * r.UA)

    def tarvgbb(self, uax, uay):
        """Cohesive sediment under waves and a current: excess stress and
        deposition factor averaged over the period by 20 left-point steps."""
        r = self.r
        per = r.PER
        dt = per / 20.0
        er = 0.0
        pd = 0.0
        for i in range(1, 21):
            t = (i - 1) * dt
            ux = r.UB * math.cos(2.0 * PI * t / per) + uax
            uy = uay
            tau = r.RHOW * r.FCW / 2.0 * (ux * ux + uy * uy)
            if tau > r.TAUCE:
                er += (tau - r.TAUCE) * dt / per
            pdep = 1.0 - tau / r.TAUCD
            if pdep < 0.0:
                pdep = 0.0
            pd += pdep * dt / per
        if r.WSET == 0.0 or r.PROBR == 0.0 or pd == 0.0:
            raise NotImplementedError('cohesive method with a zero parameter')
        v = math.sqrt(uax * uax + uay * uay)
        mill = sp(1000000.0)
        if r.CINIT == 0.0:
            r.CCALC = r.ERCOEF * er * mill / (r.WSET * pd * r.PROBR)
            r.SEDM = (r.CCALC / mill) * r.RHOW * r.D * v
        else:
            e = r.ERCOEF * er
            q = (r.CINIT / mill) * r.WSET * pd * r.PROBR
            r.SEDM = (r.CINIT / mill) * r.RHOW * r.D * v + (e - q) * 1800.0
            r.CCALC = r.SEDM * mill / (r.RHOW * r.D * v)

    def bagnldb(self, dgamma):
        r = self.r
        taucr = r.RHOW * r.USTCR * r.USTCR
        taumax = r.RHOW * r.USTCWSX * r.USTCWSX
        est = (taumax - taucr) / taucr
        self.con.append('est= %r' % est)        # free-form: not compared
        r.EFFK = 0.0
        if est < 0.0:
            r.SEDV = 0.0
            return
        # the efficiency is bounded by energy: RK = min(0.005 e^(0.7 EST), 1);
        # the bound warns exactly when the unbounded factor exceeds 1
        unbounded = sp(0.005) * math.exp(sp(0.7) * est)
        rk = min(unbounded, 1.0)
        r.EFFK = rk
        r.SEDV = rk * taumax * r.U100 / dgamma
        for lab, v in (('taumax= ', taumax), ('rk= ', rk), ('u100= ', r.U100),
                       ('dgamma= ', dgamma), ('sed= ', r.SEDV)):
            self.con.append(lab + repr(v))
        if unbounded > 1.0:
            self.both('', '', ' ***WARNING***',
                      ' FOR BT#' + fI(r.IRUN, 3)
                      + ' BAGNOLD EFFICIENCY FACTOR 0.005*EXP(0.7*EST) ABOVE 1, SET TO 1:',
                      ' THE WORK OF TRANSPORT CANNOT EXCEED THE STREAM POWER AVAILABLE')
        x = r.USTCSX * math.cos(r.PHIB) + r.USTWSX
        y = r.USTCSX * math.sin(r.PHIB)
        r.SEDIR = self.direction_rule(r.PHIB, x, y)

    @staticmethod
    def romb2(nlev, a, b, f, mext):
        R = [[0.0] * 21 for _ in range(22)]
        h = b - a
        R[1][1] = (f(a) + f(b)) * h / 2.0
        for k in range(1, nlev + 1):
            hk = h / 2.0 ** k
            s = 0.0
            for i in range(1, 2 ** k, 2):
                s += f(i * hk + a)
            R[k + 1][1] = R[k][1] / 2.0 + hk * s
        for j in range(2, mext + 1):
            p = 4.0 ** (j - 1)
            for i in range(1, nlev + 3 - j):
                R[i][j] = (p * R[i + 1][j - 1] - R[i][j - 1]) / (p - 1.0)
        return R[nlev + 2 - mext][mext]

    def ackwhtb(self, dgamma, uax, uay, W, tph2s):
        r = self.r
        s1 = dgamma / (r.RHOW * G)
        awc, awm, awn = self.intval(r.DGR)
        fgrk = ((r.FCW / 2.0) ** (awn / 2.0) / (math.sqrt(s1 * G * r.D50) * r.AGR)
                * (1.0 / (sp(5.75) * math.log10(10.0 * r.D / r.D50))) ** (1.0 - awn))
        qawk = r.D50 * awc * (2.0 / r.FCW) ** (awn / 2.0)
        ub = r.UB

        def rr(t):
            ux = ub * math.cos(W * t) + uax
            U = math.sqrt(ux * ux + uay * uay)
            return U * fgrk, ux

        def fn7(t):
            rv, ux = rr(t)
            return 0.0 if rv <= 1.0 else (rv - 1.0) ** awm * ux

        def fn8(t):
            rv, ux = rr(t)
            return 0.0 if rv <= 1.0 else (rv - 1.0) ** awm * uay

        per = r.PER
        tlo1 = 0.0
        thi1 = r.TBEDOFF if r.TBEDOFF != 0.0 else r.TSUSOFF
        tlo2, thi2 = tph2s, 0.0
        never_stops = (r.TBEDOFF == per / 2.0 or r.TSUSOFF == per / 2.0)
        sxc = 2.0 * qawk * self.romb2(6, tlo1, thi1, fn7, 5)
        syc = 2.0 * qawk * self.romb2(6, tlo1, thi1, fn8, 5)
        if r.TBEDON != 0.0:
            tlo2, thi2 = r.TBEDON, per / 2.0
        elif r.TSUSON != 0.0:
            tlo2, thi2 = r.TSUSON, per / 2.0
        if never_stops:
            # the crest-side integral already covers the whole half period
            sxt = syt = 0.0
        else:
            sxt = 2.0 * qawk * self.romb2(6, tlo2, thi2, fn7, 5)
            syt = 2.0 * qawk * self.romb2(6, tlo2, thi2, fn8, 5)
        return sxc, syc, sxt, syt

    # -- SMITH suspended load -------------------------------------------------
    def smith(self):
        """Smith (1977) suspended load under waves and a current; CGS inside,
        result in m3/s per metre."""
        r = self.r
        rhow = r.RHOW / 1000.0
        rhos = r.RHOS / 1000.0
        d50 = 100.0 * r.D50
        ua = 100.0 * r.UA
        ub = 100.0 * r.UB
        ucrs = 100.0 * r.UCRS
        if abs(r.PHI100) >= sp(0.2):
            self.both('', '', '', ' ***WARNING*** ',
                      ' PHI100 > 10 DEGREES' + '     ' + 'SMITH (1977) METHOD MAY NOT BE APPROPRIATE')
        if r.IP2 != 2:
            # shear velocities, roughness length and eddy-viscosity slope
            visk = 0.013 / rhow
            taw = 0.5 * r.FCW * rhow * ub * ub
            ustarm = math.sqrt(taw / rhow)
            ustar1 = math.sqrt(r.FCW / 2.0) * ua
            evk0 = (ustar1 + ustarm) * VK
            rstar = ustarm * d50 / visk
            if rstar < 3.0:
                zfks = 1.0 / (9.0 * rstar)
            elif rstar > 100.0:
                zfks = sp(1.0 / 30.0)
            else:
                zfks = float(TABLE_B(rstar))
            self.bl = {'USTAR1': ustar1, 'USTARM': ustarm, 'Z0': zfks * d50, 'EVK0': evk0}
        t1 = 0.0
        t2 = r.TSUSOFF
        sedx = self.concn(d50, rhos, rhow, r.F, r.PER, ucrs, r.FCW, ub, t1, t2)
        return sedx / 10000.0

    def concn(self, d50, rhos, rhow, frac, per, ucrs, fcw, ub, t1, t2):
        bl = self.bl
        ustar1, ustarm, z0, evk0 = bl['USTAR1'], bl['USTARM'], bl['Z0'], bl['EVK0']
        pi = math.acos(-1.0)
        u0 = ub
        nsamp = 50
        grav = 981.0
        vk = VK
        visc = 0.013
        drho = rhos - rhow
        w = 2.0 * pi / per
        gamn = sp(0.635) * frac
        taucs = (fcw / 2.0) * rhow * ucrs * ucrs
        rad = d50 / 2.0
        fall = ((-3.0 * visc + math.sqrt(9.0 * visc * visc + rad * rad * grav * rhow * drho
                                         * (sp(0.015476) + sp(0.099205) * d50)))
                / (rhow * (sp(0.011607) + sp(0.074405) * d50)))
        pn = fall / evk0
        za = 2.0 * d50
        if pn > 3.125:
            # 0.8 w_s above USTAR1 + USTARM: by the method's own criterion
            # nothing is suspended; the warning replaces the integration
            self.con.append(' BEGIN INTEGRATION OVER WATER DEPTH')
            shown = fF(pn, 10, 4) if abs(pn) < 1e5 else fE(pn, 11, 4)
            self.both('', '', ' ***WARNING*** - SMITH (1977) SETTLING EXPONENT PN =' + shown + ' ABOVE 3.125:',
                      rec(18, '0.8 X SETTLING VELOCITY EXCEEDS USTAR1 + USTARM, SO THE'),
                      rec(18, 'GRAINS ARE NOT SUSPENDED AND THE SUSPENDED LOAD IS SET TO ZERO'))
            self.con.append(' RSLT = ' + fE(0.0, 10, 3))
            self.con.append(' END INTEGRATION OVER WATER DEPTH')
            self.con.append(' SEDX = ' + fE(0.0, 11, 4))
            self.con.append(' SEDY = ' + fE(0.0, 11, 4))
            return 0.0
        if za <= z0:
            raise NotImplementedError('reference height at or below the roughness length')
        xia = 2.0 * math.sqrt(za * w / evk0)
        xiaker, xiakei = kelvin_nu(pn, xia)
        xi0 = 2.0 * math.sqrt(w * z0 / evk0)
        xi0ker, xi0kei = kelvin0(xi0)
        xi0ker1, xi0kei1 = kelvin1(xi0)
        s0 = xi0ker * xi0ker + xi0kei * xi0kei
        df1 = ((xi0ker1 + xi0kei1) * xi0ker + (xi0kei1 - xi0ker1) * xi0kei) / (math.sqrt(2.0) * s0)
        df2 = -((xi0ker1 + xi0kei1) * xi0kei - (xi0kei1 - xi0ker1) * xi0ker) / (math.sqrt(2.0) * s0)
        c1 = (gamn * rhow / taucs) * (evk0 * ustar1 / vk) / (ustarm / ustar1 + 1.0) - gamn
        c2 = (gamn * rhow / taucs) * (evk0 * u0 * xi0 / 2.0) * math.sqrt(df1 * df1 + df2 * df2)
        phase = math.atan2(df2, df1)
        # The bed stress of the boundary layer goes as -cos(w t + phase), so
        # the reference concentration is C1 - C2 cos(w t + phase), and none
        # where that is negative; sampled over one period from the crest.
        dt = per / nsamp
        samples = [max(0.0, c1 - c2 * math.cos(w * ((it - 1) * dt) + phase))
                   for it in range(1, nsamp + 1)]
        self.smith_samples = samples
        # One-sided real series of the samples: mean, harmonics 1..24 with
        # their mirror (factor 2), harmonic 25 (Nyquist) once as a cosine.
        # Harmonic m is held as one complex amplitude A_m with
        # c = Re(sum A_m exp(i m w t)), A_m = a_m - i b_m.
        nh = nsamp // 2
        amp = [complex(sum(samples) / nsamp, 0.0)]
        for m in range(1, nh + 1):
            a = sum(c * math.cos(2.0 * math.pi * j * m / nsamp) for j, c in enumerate(samples))
            b = sum(c * math.sin(2.0 * math.pi * j * m / nsamp) for j, c in enumerate(samples))
            if m < nh:
                amp.append(complex(2.0 * a / nsamp, -2.0 * b / nsamp))
            else:
                amp.append(complex(a / nsamp, 0.0))
        k0_bed = complex(xi0ker, xi0kei)
        kp_ref = complex(xiaker, xiakei)

        def window_mean(k):
            """Mean of exp(i k w t) over the window t1..t2."""
            if k == 0:
                return 1.0
            return ((cmath.exp(1j * k * w * t2) - cmath.exp(1j * k * w * t1))
                    / (1j * k * w * (t2 - t1)))

        def f9z(z):
            if t2 == t1:
                # a bedload phase but no suspension phase: the suspension
                # window is empty and nothing is carried at any height
                return 0.0
            c30 = (ustar1 / vk) * math.log(z / z0) / (ustarm / ustar1 + 1.0)
            q = za / z
            xi = 2.0 * math.sqrt(w * z / evk0)
            xiker, xikei = kelvin0(xi)
            # wave velocity Re(U exp(i w t)), vanishing at z0
            if abs(xiker - xi0ker) < 1e-14 and abs(xikei - xi0kei) < 1e-14:
                uw = 0.0j
            else:
                uw = u0 * (1.0 - complex(xiker, xikei) / k0_bed)
            xikerp, xikeip = kelvin_nu(pn, xi)
            if abs(xikerp - xiaker) < 1e-14 and abs(xikeip - xiakei) < 1e-14:
                ratio = 1.0 + 0.0j
            else:
                ratio = complex(xikerp, xikeip) / kp_ref
            cmean = amp[0].real * q ** pn
            cw = [amp[m] * ratio * q ** (pn / 2.0) for m in range(nh + 1)]
            # mean over the window of (c30 + Re uw e^{iwt}) (cmean + Re sum cw_m e^{imwt});
            # Re x Re y = (Re(x y) + Re(x conj y)) / 2
            total = c30 * cmean + cmean * (uw * window_mean(1)).real
            for m in range(1, nh + 1):
                total += c30 * (cw[m] * window_mean(m)).real
                total += 0.5 * ((uw * cw[m] * window_mean(m + 1)).real
                                + (uw * cw[m].conjugate() * window_mean(1 - m)).real)
            return total

        self.con.append(' BEGIN INTEGRATION OVER WATER DEPTH')
        rslt = self.rombz(6, z0, za, 5, f9z)
        self.con.append(' END INTEGRATION OVER WATER DEPTH')
        # window mean, doubled for the same span before the crest, as a
        # fraction of the period
        sedx = 2.0 * rslt * (t2 - t1) / per
        self.con.append(' SEDX = ' + fE(sedx, 11, 4))
        self.con.append(' SEDY = ' + fE(0.0, 11, 4))
        return sedx

    def rombz(self, nlev, zlow, zup, mext, f):
        R = [[0.0] * 21 for _ in range(22)]
        H = zup - zlow
        fup = f(zup)
        flo = f(zlow)
        R[1][1] = (fup + flo) * H / 2.0
        for n in range(1, nlev + 1):
            h = H / 2.0 ** n
            s = 0.0
            for i in range(1, 2 ** n, 2):
                s += f(zlow + i * h)
            R[n + 1][1] = h * s + R[n][1] / 2.0
        for j in range(2, mext + 1):
            p = 4.0 ** (j - 1)
            for i in range(1, nlev + 3 - j):
                R[i][j] = (p * R[i + 1][j - 1] - R[i][j - 1]) / (p - 1.0)
        rslt = R[nlev - mext + 2][mext]
        self.con.append(' RSLT = ' + fE(rslt, 10, 3))
        return rslt

    # -- OUTOUT -------------------------------------------------------------
    def outout(self):
        r = self.r
        o = self.o
        o('', rec(4, 'RESULTS:'), '')
        o(rec(11, 'MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE'),
          rec(11, 'VELOCITY, FROM LINEAR WAVE THEORY', 56, '=', fF(r.UB, 7, 2), ' M/SEC'),
          rec(11, 'MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE'),
          rec(11, 'DISPLACEMENT, FROM LINEAR WAVE THEORY', 56, '=', fF(r.AB, 8, 2), ' M'),
          rec(11, 'WAVELENGTH, FROM LWT DISPERSION EQUATION =', fF(r.WL, 7, 2), ' M'),
          '')
        o(rec(11, 'BOTTOM FRICTION FACTOR =', fF(r.FCW, 7, 4)))
        if r.UB == 0.0:
            o(rec(11, '(STERNBERG, 1971)'))
        elif r.UA == 0.0:
            o(rec(11, '(JONSSON, 1966)'))
        elif r.IP2 == 1:
            o(rec(11, '(GRANT AND MADSEN, 1979)'))
        elif r.IP2 == 2:
            o(rec(11, '(SMITH, 1977)'))
        o(rec(11, 'CURRENT SPEED 1 M. ABOVE SEABED', 53, '=', fF(r.U100, 7, 2), ' M/SEC'),
          rec(11, 'CURRENT SPEED TO BE USED IN BOTTOM STRESS'),
          rec(11, 'CALCULATIONS', 53, '=', fF(r.UA, 7, 2), ' M/SEC'),
          rec(11, 'ANGLE BETWEEN WAVE AND CURRENT DIRECTIONS'),
          rec(11, 'WITHIN WAVE BOUNDARY LAYER', 53, '=', fF(r.PHIB * 90.0 / math.asin(1.0), 7, 2), ' DEGREES'),
          rec(11, 'NOTE:  THIS APPLIES TO MIXED FLOW CONDITIONS ONLY'),
          '')
        if r.IP1 != 7:
            o(rec(11, 'CRITICAL SHEAR VELOCITY FOR INITIATION OF'),
              rec(11, 'BEDLOAD TRANSPORT', 53, '=', fF(r.USTCR, 7, 4), ' M/SEC'),
              rec(11, 'CRITICAL SHEAR VELOCITY FOR INITIATION OF'),
              rec(11, 'SUSPENDED LOAD TRANSPORT', 53, '=', fF(r.USTCRS, 7, 4), ' M/SEC'),
              '')
            if r.IP1 == 5:
                o(rec(11, 'NOTE:  CRITICAL VELOCITY FOR BEDLOAD TRANSPORT '),
                  rec(17, 'IS CALCULATED USING THE ACKERS-WHITE METHOD RATHER THAN'),
                  rec(17, 'THE SHIELDS CURVE.  THE CRITICAL VELOCITY FOR SUSPENDED'),
                  rec(17, 'LOAD TRANSPORT IS NOT USED AND HAS BEEN SET EQUAL TO THE'),
                  rec(17, 'CRITICAL VELOCITY FOR BEDLOAD TRANSPORT'),
                  '')
            o(rec(11, 'TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH'),
              rec(11, 'SUSPENDED LOAD TRANSPORT CEASES', 54, '=', fF(r.TSUSOFF, 6, 2), ' SEC'),
              rec(11, 'TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH'),
              rec(11, 'BEDLOAD TRANSPORT CEASES', 54, '=', fF(r.TBEDOFF, 6, 2), ' SEC'),
              rec(11, 'TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH'),
              rec(11, 'SUSPENDED LOAD TRANSPORT RECOMMENCES       =', fF(r.TSUSON, 6, 2), ' SEC'),
              rec(11, 'TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH'),
              rec(11, 'BEDLOAD TRANSPORT RECOMMENCES              =', fF(r.TBEDON, 6, 2), ' SEC'),
              '')
            o(rec(11, 'PERCENT OF TIME IN ONLY BEDLOAD TRANSPORT PHASE =', fF(r.PCTBED, 7, 2)),
              rec(11, 'PERCENT OF TIME IN SUSPENDED LOAD TRANSPORT PHASE =', fF(r.PCTSUS, 7, 2)),
              '')
        o(rec(11, 'DIRECTION OF NET SEDIMENT TRANSPORT =', fF(r.SEDIR, 7, 2), ' DEGREES TRUE'),
          rec(6, 'TIME-AVERAGED NET SEDIMENT TRANSPORT =', fG(r.SEDV, 12, 4), ' M**3/S/M '),
          rec(44, fG(r.SEDM, 12, 4), ' KG/S/M'),
          '')
        self.sed.append(fI(r.IRUN, 3) + fF(r.FCW, 8, 4) + fF(r.USTCS1, 8, 4) + fF(r.USTCS, 8, 4)
                        + fF(r.USTWSX, 8, 4) + fF(r.USTCWSX, 8, 4) + fF(r.USTCWSM, 8, 4)
                        + fF(r.USTCW, 8, 4) + fF(r.SEDM, 11, 7) + fI(r.SEDIR, 5))
        if r.UA != 0.0:
            ip1 = r.IP1
            if ip1 == 2:
                o(rec(11, '(EINSTEIN-BROWN (1950) BEDLOAD EQUATION)'))
            elif ip1 == 3 and r.UB == 0.0:
                o(rec(11, '(MODIFIED BAGNOLD (GADD, 1978) BEDLOAD EQUATION'),
                  rec(11, ' EFFICIENCY FACTOR, K = ', fF(r.EFFK, 5, 3)))
            elif ip1 == 3:
                o(rec(11, '(BAGNOLD (1963) TOTAL LOAD EQUATION)'),
                  rec(11, ' EFFICIENCY FACTOR, K = ', fF(r.EFFK, 4, 2)))
            elif ip1 == 4:
                o(rec(11, '(YALIN (1963) BEDLOAD EQUATION)'))
            elif ip1 == 5:
                o(rec(11, '(ACKERS-WHITE TOTAL LOAD EQUATION)'))
            elif ip1 == 6:
                o(rec(11, '(SMITH (1977) SUSPENDED LOAD EQUATION)'))
            elif ip1 == 7:
                o(rec(11, 'TARV AND GREENBERG (1980) COHESIVE SEDIMENT ', 'SUSPENDED LOAD'),
                  '',
                  rec(11, 'CALCULATED SEDIMENT CONCENTRATION (ppm) (ie mg/l) = ', fE(r.CCALC, 8, 2, 1)))
            else:
                o(rec(11, '(ENGELUND-HANSEN (1967) TOTAL LOAD EQUATION)'))
            if r.IP2 == 1:
                o(rec(11, ' FRICTION FACTOR FROM GRANT & MADSEN (1979) ', ' '),
                  rec(11, ' (FOR WAVE-DOMINATED FLOWS)'))
            elif r.IP2 == 2:
                o(rec(11, ' FRICTION FACTOR FROM SMITH (1977) ', ' '),
                  rec(11, ' (FOR CURRENT-DOMINATED FLOWS)'))

    # -- BEDFORM ------------------------------------------------------------
    def bedform(self):
        r = self.r
        lines = []

        def w(*texts):
            for t in texts:
                lines.append('' if t == '' else rec(21, t))

        if r.IP1 == 7:
            self.o('', '', rec(11, 'NO BEDFORMS ESTIMATES FOR COHESIVE SEDIMENTS '))
            return
        self.o('', '', rec(11, 'EXPECTED BEDFORMS ARE (J. K. TARV):'), '')
        if r.D50 > sp(0.002):
            w('POSSIBLE GRAVEL RIPPLES (E.G. .2 M HIGH & 2 M LONG)',
              '(SEE P.T. HALVOR OF OSTRAVEN FOR FURTHER DETAIL)')
            self.o(*lines)
            return
        if r.D50 <= sp(0.000125):
            w('VERY FINE SAND OR CLAY OR SILT (WENTWORTH SCALE)',
              'NO BEDFORM DATA AVAILABLE')
            self.o(*lines)
            return
        nu = 0.0013 / r.RHOW
        dd = r.RHOS - r.RHOW
        den = ((dd + dd) * G) * r.D50
        thw = r.RHOW * r.FCW * r.UB * r.UB / den
        thc = r.RHOW * sp(0.006) * r.UA * r.UA / den
        S = thw + thc
        R = thw / thc if thc != 0.0 else math.inf
        deg = r.PHIB * 180.0 / PI
        dmm = 1000.0 * r.D50
        if dmm >= 1.0:
            cls = 1
        elif dmm >= 0.5:
            cls = 2
        elif dmm >= 0.25:
            cls = 3
        else:
            cls = 4
        mixed = r.UB != 0.0 and r.UA != 0.0
        codir = deg <= 45.0

        def half_open(v, bands):
            # bands: list of (lower bound or None, text)
            for i, (lo, text) in enumerate(bands):
                hi = bands[i + 1][0] if i + 1 < len(bands) else None
                if (lo is None or v >= sp(lo)) and (hi is None or v < sp(hi)):
                    w(text)

        def list_A():
            half_open(r.UB, [(None, 'NO TRANSPORT'), (0.3, 'WAVE RIPPLES'),
                             (1, 'WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED'),
                             (2, 'WAVE-INDUCED (UPPER) FLAT BED')])

        def list_B():
            half_open(r.UB, [(None, 'NO TRANSPORT'), (0.2, 'WAVE RIPPLES'),
                             (0.9, 'WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED'),
                             (1.25, 'WAVE-INDUCED (UPPER) FLAT BED')])

        def list_C():
            half_open(r.UB, [(None, 'NO TRANSPORT'), (0.13, 'WAVE RIPPLES'),
                             (0.8, 'WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED'),
                             (1, 'WAVE-INDUCED (UPPER) FLAT BED')])

        def list_D():
            half_open(r.UB, [(None, 'NO TRANSPORT'), (0.1, 'WAVE RIPPLES'),
                             (0.7, 'WAVE-INDUCED (UPPER) FLAT BED')])

        def list_E():
            v = r.U100
            if v < sp(0.4):
                w('NO TRANSPORT')
            if sp(0.4) <= v <= sp(0.45):
                w('2-D MEGARIPPLES OR SAND WAVES')
            if sp(0.45) <= v <= sp(0.5):
                w('FLAT BED (LOWER) OR 2-D MEGARIPPLES OR SAND WAVES')
            if sp(0.5) <= v <= sp(0.6):
                w('2-D MEGARIPPLES OR SAND WAVES')
            if sp(0.6) <= v <= sp(1):
                w('SAND WAVES')
            if sp(1) <= v <= sp(2.95):
                w('FLAT BED (UPPER) AND SAND RIBBONS')
            if v >= sp(2.95):
                w('SEDIMENT IN SUSPENSION')

        def list_F():
            half_open(r.U100, [(None, 'NO TRANSPORT'), (0.25, 'CURRENT RIPPLES'),
                               (0.35, 'FLAT BED (LOWER)'),
                               (0.4, 'FLAT BED (LOWER) OR 2-D MEGARIPPLES'),
                               (0.45, '2-D MEGARIPPLES'),
                               (0.5, '2-D MEGARIPPLES OR SAND WAVES'),
                               (0.6, 'SAND WAVES OR 3-D MEGARIPPLES'),
                               (1, '3-D MEGARIPPLES'),
                               (1.5, 'FLAT BED (UPPER) AND SAND RIBBONS'),
                               (2.4, 'SEDIMENT IN SUSPENSION')])

        def list_G():
            half_open(r.U100, [(None, 'NO TRANSPORT'), (0.2, 'CURRENT RIPPLES'),
                               (0.5, '2-D MEGARIPPLES'),
                               (0.6, 'SAND WAVES OR 3-D MEGARIPPLES'),
                               (1, '3-D MEGARIPPLES'),
                               (1.5, 'FLAT BED (UPPER) AND SAND RIBBONS'),
                               (1.7, 'SEDIMENT IN SUSPENSION')])

        def list_H():
            half_open(r.U100, [(None, 'NO TRANSPORT'), (0.13, 'CURRENT RIPPLES'),
                               (0.6, 'FLAT BED (UPPER) AND SAND RIBBONS'),
                               (0.85, 'SEDIMENT IN SUSPENSION')])

        def preamble(wave_list, current_list):
            if codir:
                w('BEDFORMS UNKNOWN FOR CO-DIRECTIONAL MIXED FLOW', 'CONDITIONS BUT:')
            else:
                w('BEDFORMS UNKNOWN FOR ORTHOGONAL MIXED FLOW CONDITIONS ',
                  'FOR OTHER THAN FINE-MEDIUM SAND BUT:')
            w('WORK BY TARV ET AL (1987) SHOWS THAT INDEPENDENT',
              'WAVE AND CURRENT BEDFORMS MAY EXIST WHICH WOULD BE:', '')
            if R >= 1.0:
                w('WAVE RIPPLES DOMINATE')
                wave_list()
                return True
            w('CURRENT RIPPLES DOMINATE')
            current_list()
            return False

        def wave_dims():
            if thc < sp(0.04) and sp(0.04) <= S < sp(0.18):
                w('POORLY DEVELOPED RIPPLES MAY EXIST DEPENDING ON',
                  'LOCAL BIOTURBATION RATES AND BROADNESS OF WAVE SPECTRUM')
            lam = 557.0 * r.AB * (r.UB * r.AB / nu) ** sp(-0.68)
            eta = sp(0.00074) * (100.0 * lam) ** sp(1.19)
            w('WAVE RIPPLE LENGTH FROM BOYD ET AL (1988) = ' + fF(lam, 7, 3) + 'M',
              'WAVE RIPPLE HEIGHT FROM ALLEN (1970)        = ' + fF(eta, 7, 3) + 'M')

        def current_dims():
            lam = 1000.0 * r.D50
            eta = sp(0.00074) * (100.0 * lam) ** sp(1.19)
            w('CURRENT RIPPLE LENGTH FROM YALIN (1964) = ' + fF(lam, 7, 3) + 'M',
              ' RIPPLE HEIGHT FROM ALLEN (1970)        = ' + fF(eta, 7, 3) + 'M')

        def orthogonal():
            w('WORK BY TARV ET AL (1987) SHOWS THAT INDEPENDENT',
              'WAVE AND CURRENT BEDFORMS EXIST WHICH ARE:', '')
            if S > 1.0:
                w('BEYOND DATA RANGE.', 'POSSIBLE WAVE/CURRENT INDUCED FLAT BED',
                  'AND/OR SEDIMENT IN SUSPENSION')
                return
            if S < sp(0.04):
                w('NO TRANSPORT  FLAT BED')
            elif R < 1.0:
                w('CURRENT RIPPLES DOMINATE')
                w('LINGUOID FORMS DOMINATE' if S > sp(0.08)
                  else 'STRAIGHT CRESTED AND LINGUOID FORMS PRESENT')
            else:
                lc = math.log(thc)
                if thw < math.exp(1.314 * lc + 1.8212):
                    w('CURRENT RIPPLES WITH SUBORDINATE WAVE RIPPLES')
                elif thw < math.exp(1.52 * lc + 3.49):
                    w('WAVE AND CURRENT RIPPLES')
                elif thw < math.exp(3.322 * lc + 15.3):
                    w('WAVE RIPPLES WITH SUBORDINATE CURRENT RIPPLES')
                else:
                    w('WAVE RIPPLES DOMINATE')
            wave_dims()

        if cls == 1:
            w('VERY COARSE SAND (WENTWORTH SCALE)', 'BEDFORM DIMENSIONS NOT YET AVAILABLE')
            if mixed:
                preamble(list_A, list_E)
            if r.UB != 0.0:
                w('WAVE INDUCED BEDFORMS:')
                list_A()
            if r.UA != 0.0:
                w('CURRENT INDUCED BEDFORMS:')
                list_E()
        elif cls == 2:
            w('COARSE SAND (WENTWORTH SCALE)', 'BEDFORM DIMENSIONS NOT YET AVAILABLE')
            if mixed:
                preamble(list_A, list_F)
            if r.UB != 0.0:
                w('WAVE INDUCED BEDFORMS:')
                list_B()
            if r.UA != 0.0:
                w('CURRENT INDUCED BEDFORMS:')
                list_F()
        elif cls == 3:
            w('MEDIUM SAND (WENTWORTH SCALE)')
            if mixed and codir:
                if preamble(list_C, list_G):
                    wave_dims()
                else:
                    current_dims()
            elif mixed:
                orthogonal()
            elif r.UB != 0.0:
                w('WAVE INDUCED BEDFORMS:')
                list_C()
                wave_dims()
            elif r.UA != 0.0:
                w('CURRENT INDUCED BEDFORMS:')
                list_G()
                current_dims()
        else:
            w('FINE SAND (WENTWORTH SCALE)')
            if mixed and codir:
                if preamble(list_D, list_H):
                    wave_dims()
                else:
                    current_dims()
            elif mixed:
                orthogonal()
            elif r.UB != 0.0:
                list_D()
                wave_dims()
            else:
                list_H()
                current_dims()
        self.o(*lines)

    # -- driver -------------------------------------------------------------
    def run(self):
        try:
            while True:
                self.readbch()
                self.accepted += 1
                try:
                    self.inout()
                    self.oscil()
                    self.fricfac()
                    if self.r.IP1 != 7:
                        self.thresh()
                        self.timing()
                    else:
                        self.clear_threshold_and_timing()
                    self.transpo()
                    self.capacity_guard()
                    self.outout()
                    self.bedform()
                except RunNotComputed as stop:
                    # after what the run wrote so far: two empty lines, the
                    # message, the run number; no results, no table line
                    self.not_computed += 1
                    self.both('', '', *stop.lines, rec(' FOR BT#', fI(self.r.IRUN, 3)))
        except Stop as s:
            return s.status


SEDOUT_HEADER = (' BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM'
                 '  USTCW   SEDM    SEDIR')


def run_case(case_dir):
    # the bytes of INDATA as they stand (NUL and control bytes included)
    with open(os.path.join(case_dir, 'INDATA'), encoding='latin-1', newline='') as fh:
        indata = fh.read()
    coh = None
    cpath = os.path.join(case_dir, 'COHESIVE')
    if os.path.exists(cpath):
        with open(cpath) as fh:
            coh = fh.read()
    p = Program(indata, coh)
    status = p.run()
    return p, status


def main():
    case_dir = sys.argv[1]
    p, status = run_case(case_dir)

    def put(name, lines):
        with open(os.path.join(case_dir, name), 'w', newline='\n', encoding='latin-1') as fh:
            for ln in lines:
                fh.write(ln + '\n')

    put('OUTDATA.expected', p.out)
    put('SEDOUT.expected', [SEDOUT_HEADER] + p.sed)
    if '--no-console' not in sys.argv:
        put('CONSOLE.expected', p.con)
    status_file = os.path.join(case_dir, 'STATUS.expected')
    if status != 0:
        with open(status_file, 'w') as fh:
            fh.write('%d\n' % status)
    elif os.path.exists(status_file):
        os.remove(status_file)


if __name__ == '__main__':
    main()
