"""The result columns of compute() as the worker threads fill them: every
number and text the same as the library's own compute() of each run alone,
the str objects shared between runs counted right, and input columns read
through any stride."""
import sys
import warnings

import numpy as np
import pandas as pd
import pytest

import shoalrun
from shoalrun import _shoalrun

from conftest import SOURCE_DIR, gen_indata

# Case folders that together reach every status and every kind of warning
# the package can be given from INDATA (which case gives which is listed in
# EXPECTED_CODES' comment).
CASES = ["ref_runs_not_computed", "ref_waves_only", "ref_combined_gm", "ref_combined_bagnold",
         "ref_current_methods", "cohesive_no_file", "rejected_runs", "ref_transport_limits",
         "ref_smith_weak_waves", "ref_long_batch_stop", "ref_cohesive_waves"]

# The warning codes of those cases and of the hostile corpus, found by
# running them once and checked against the warnings each case's INDATA is
# built to give: breaking waves and a value outside the spline's table
# (ref_runs_not_computed), the wave-current friction's boundary layer above
# the current's height (ref_combined_gm), Bagnold's efficiency limit
# (ref_combined_bagnold), a grain below the Ackers-White threshold
# (ref_current_methods), cohesive parameters missing (cohesive_no_file), a
# rejected run and the Smith method without waves (rejected_runs), a rate
# above the capacity (ref_transport_limits), and the generated corpus's
# waves that do not reach the bed, Smith window warnings and out-of-range
# grains.
EXPECTED_CODES = {
    "bagnold_efficiency_limited", "below_ackers_white_threshold", "breaking_waves",
    "cohesive_undefined", "current_exceeds_waves", "deltcw_above_z", "grain_size_outside_range",
    "phi100_above_10_degrees", "run_rejected", "smith_directions_differ", "smith_needs_waves",
    "smith_settling_exponent_too_large", "spline_outside_table", "transport_exceeds_capacity",
    "waves_do_not_reach_bed", "waves_exceed_current",
}


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    """The runs of the cases and of a hostile corpus as one frame, and the
    reference columns: each run computed alone by the library, each cell
    the field table's value or text of the run."""
    folder = tmp_path_factory.mktemp("corpus")
    gen_indata("hostile", 6000, 11, folder / "INDATA")
    files = [folder / "INDATA"] + [SOURCE_DIR / "tests" / "cases" / c / "INDATA" for c in CASES]
    frames, refs = [], []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", shoalrun.IndataWarning)
        for f in files:
            frames.append(shoalrun.read_indata(f))
            refs.append(_shoalrun.compute_indata_direct(str(f))[1])
    df = pd.concat(frames, ignore_index=True)
    ref = {name: np.concatenate([np.asarray(r[name]) for r in refs]) for name in shoalrun.RESULTS}
    return df, ref


def assert_same_as_reference(out, ref, names=None):
    for name in names or shoalrun.RESULTS:
        mine, theirs = out[name].to_numpy(), ref[name]
        assert mine.dtype == theirs.dtype, name
        if mine.dtype == np.float64:
            # To the bit, NaN where NaN.
            assert np.array_equal(mine.view(np.int64), theirs.view(np.int64)), name
        else:
            differ = np.flatnonzero(mine != theirs)
            assert differ.size == 0, f"{name}, row {differ[:1]}: {mine[differ[:1]]!r} != {theirs[differ[:1]]!r}"
            if mine.dtype == object:
                assert all(type(v) is str for v in mine), name


def test_the_corpus_reaches_every_status_and_warning(corpus):
    df, ref = corpus
    assert set(ref["status"]) == {"computed", "rejected", "not_computable"}
    codes = {c for text in ref["warning_codes"] for c in text.split(";") if c}
    assert codes == EXPECTED_CODES
    assert any(";" in t for t in ref["warning_codes"])           # several warnings of one run
    assert any(";" in t for t in ref["rejected_fields"])         # several refused values
    assert any("\n\n" in t for t in ref["warnings"])
    assert len(set(ref["warnings"])) > 1000                      # texts with the run's numbers


@pytest.mark.parametrize("threads", [1, 3, 0])
def test_every_column_as_the_library_computes_each_run(corpus, threads):
    df, ref = corpus
    # The first call makes the str objects of texts not met before, the
    # second finds them kept: both the same.
    for _ in range(2):
        out = shoalrun.compute(df, errors="flag", threads=threads)
        assert_same_as_reference(out, ref)


def test_some_columns_as_the_library_computes_each_run(corpus):
    df, ref = corpus
    names = ["warnings", "mass_rate", "bedform_flow", "reference_in_range", "rejected_fields"]
    out = shoalrun.compute(df, errors="flag", results=names)
    assert list(out.columns) == [n for n in shoalrun.RESULTS if n in ["status"] + names]
    assert_same_as_reference(out, ref, ["status"] + names)


def test_texts_shared_by_runs_are_counted():
    # A cached str is in every cell of its text: each cell holds one
    # reference, given back when the frame goes.
    n = 5000
    first = shoalrun.compute(depth=np.full(n, 20.0), grain_size=3e-4, current_speed=0.6, method=1)
    computed, flow = first["status"].iloc[0], first["bedform_flow"].iloc[0]
    assert (computed, flow) == ("computed", "current_only")
    before = sys.getrefcount(computed), sys.getrefcount(flow)
    second = shoalrun.compute(depth=np.full(n, 20.0), grain_size=3e-4, current_speed=0.6, method=1)
    assert all(v is computed for v in second["status"]) and all(v is flow for v in second["bedform_flow"])
    assert (sys.getrefcount(computed), sys.getrefcount(flow)) == (before[0] + n, before[1] + n)
    del second
    assert (sys.getrefcount(computed), sys.getrefcount(flow)) == before


def test_a_refused_row_leaves_the_shared_texts_as_they_were():
    # Rows before the refused one are computed and their cells filled in
    # other blocks; nothing of them is kept, and no reference is lost.
    n = 20000
    depth = np.full(n, 20.0)
    depth[n - 3] = -1.0
    done = shoalrun.compute(depth=20.0, grain_size=3e-4, current_speed=0.6)
    computed = done["status"].iloc[0]
    before = sys.getrefcount(computed)
    for threads in (1, 4):
        with pytest.raises(ValueError, match=f"column 'depth', row {n - 3}: -1.0 is not above 0"):
            shoalrun.compute(depth=depth, grain_size=3e-4, current_speed=0.6, threads=threads)
        assert sys.getrefcount(computed) == before


def test_text_cells_outlive_the_frame_in_a_view():
    # Rows far apart (in different blocks, filled by different threads):
    # the warned rows word the same warning, the others have none. A view of
    # a column keeps its cells after the frame is gone; the last reference
    # to them gives theirs back.
    n = 30000
    speed = np.full(n, 0.3)
    speed[::7] = 2.5  # current above the orbital velocity: a warning
    warned = len(range(0, n, 7))
    out = shoalrun.compute(depth=20.0, grain_size=3e-3, current_speed=speed, wave_height=1.0,
                           wave_period=8.0, method=1, threads=4)
    texts = out["warnings"].to_numpy()
    assert texts[0].startswith("current_speed: the current in the wave boundary layer")
    assert all(t == texts[0] for t in texts[::7])
    assert all(t == "" for i, t in enumerate(texts) if i % 7)
    codes = out["warning_codes"].to_numpy()
    shared = codes[0]
    assert shared == "current_exceeds_waves" and all(c is shared for c in codes[::7])
    view, words = codes[::7], texts[::7]
    held = sys.getrefcount(shared)
    del out, texts, codes
    assert sys.getrefcount(shared) == held  # the view holds the cells
    assert all(c is shared for c in view) and words[-1].startswith("current_speed:")
    del view
    assert sys.getrefcount(shared) == held - warned


def test_the_interpreters_arena_allocator_is_put_back():
    # Calls that compute runs put their own arena allocator in place while
    # they run (two at once from two threads too); after them the
    # interpreter's own is in place again.
    import ctypes
    import threading

    class Arenas(ctypes.Structure):
        _fields_ = [("ctx", ctypes.c_void_p), ("alloc", ctypes.c_void_p), ("free", ctypes.c_void_p)]

    def arenas():
        a = Arenas()
        ctypes.pythonapi.PyObject_GetArenaAllocator(ctypes.byref(a))
        return a.ctx, a.alloc, a.free

    before = arenas()
    depth = np.full(20000, 20.0)
    out = shoalrun.compute(depth=depth, grain_size=3e-4, current_speed=0.6, threads=2)
    assert arenas() == before
    results = []
    calls = [threading.Thread(target=lambda: results.append(
        shoalrun.compute(depth=depth, grain_size=3e-4, current_speed=0.6, threads=2))) for _ in range(2)]
    for c in calls:
        c.start()
    for c in calls:
        c.join(60)
    assert len(results) == 2 and arenas() == before
    for r in results:
        pd.testing.assert_frame_equal(r, out)


def test_an_interrupt_stops_the_computation_and_loses_no_reference():
    # Ctrl-C while the threads compute: KeyboardInterrupt soon after (the
    # blocks in hand are finished, the others not begun), nothing returned,
    # and the texts kept for later calls counted as before.
    import os
    import signal
    import threading
    import time

    n = 3_000_000  # some 6 s on two threads: far longer than the wait for the interrupt
    computed = shoalrun.compute(depth=20.0, grain_size=3e-4, current_speed=0.6)["status"].iloc[0]
    before = sys.getrefcount(computed)
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    start = time.perf_counter()
    with pytest.raises(KeyboardInterrupt):
        shoalrun.compute(depth=np.full(n, 20.0), grain_size=3e-4, current_speed=0.6, wave_height=1.0,
                         wave_period=8.0, threads=2)
    timer.join()
    assert time.perf_counter() - start < 3
    assert sys.getrefcount(computed) == before


def test_columns_read_through_any_stride():
    g = np.random.default_rng(5)
    n = 3000
    wide = {"depth": g.uniform(4, 60, 2 * n), "current_speed": g.uniform(0, 1.2, 2 * n),
            "wave_height": g.uniform(0, 3, 2 * n), "wave_period": g.uniform(5, 12, 2 * n),
            "grain_size": g.uniform(1.6e-4, 1e-3, 2 * n), "method": g.integers(1, 6, 2 * n)}
    plain = {k: np.ascontiguousarray(v[::2]) for k, v in wide.items()}
    backwards = {k: np.ascontiguousarray(v[::2][::-1])[::-1] for k, v in wide.items()}
    expected = shoalrun.compute(**plain)
    for columns in ({k: v[::2] for k, v in wide.items()}, backwards):
        got = shoalrun.compute(**columns)
        for c in expected.columns:
            x, y = expected[c].to_numpy(), got[c].to_numpy()
            if x.dtype == np.float64:
                assert np.array_equal(x.view(np.int64), y.view(np.int64)), c
            else:
                assert list(x) == list(y), c


def test_calls_from_two_threads_at_once(corpus):
    # Each call fills its own columns from the texts kept as it began, and
    # keeps its new texts as it ends; neither disturbs the other.
    import threading
    df, ref = corpus
    outs, failures = [None, None], []

    def run(k):
        try:
            outs[k] = shoalrun.compute(df, errors="flag", threads=2)
        except Exception as e:  # reported below, in the test's thread
            failures.append(e)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=120)
    assert not failures and not any(t.is_alive() for t in threads)
    for out in outs:
        assert_same_as_reference(out, ref)
