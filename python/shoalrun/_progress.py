"""A progress bar for a long computation: tqdm's, in a terminal or a
notebook, and none where the output is neither (a log file, a pipe)."""
import sys


def _in_notebook():
    shell = sys.modules.get("IPython")
    if shell is None or "ipykernel" not in sys.modules:
        return False
    try:
        ip = shell.get_ipython()
    except Exception:
        return False
    return ip is not None and "IPKernelApp" in getattr(ip, "config", {})


def progress_bar(total, wanted, unit="runs"):
    """A tqdm bar of `total` steps when `wanted` and there is somewhere to
    show it, else None. Raises ImportError with the Debian package to
    install when tqdm is missing."""
    if not wanted:
        return None
    try:
        if _in_notebook():
            try:
                from tqdm.notebook import tqdm
                return tqdm(total=total, unit=unit, unit_scale=True, desc="shoalrun")
            except ImportError:  # no widgets: the text bar in the cell's output
                from tqdm.std import tqdm
                return tqdm(total=total, unit=unit, unit_scale=True, desc="shoalrun", file=sys.stdout)
        from tqdm.std import tqdm
    except ImportError:
        raise ImportError("progress=True needs tqdm (Debian: apt install python3-tqdm)") from None
    stream = sys.stderr
    if not (hasattr(stream, "isatty") and stream.isatty()):
        return None
    return tqdm(total=total, unit=unit, unit_scale=True, desc="shoalrun", file=stream)
