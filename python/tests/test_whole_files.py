"""write_indata writes INDATA (and COHESIVE) whole or not at all: a write
that fails or is interrupted part-way leaves the earlier files byte for byte
and no temporary file beside them; a complete one replaces them, keeping
their permissions and a link that names them."""
import errno
import os
import stat

import pytest

import shoalrun
from shoalrun import _files

OLD_INDATA = b" an earlier INDATA\n1 10 0.5 1 0 0 0 0 0.0003 0 1 2650 1025 1 1\n"
OLD_COHESIVE = b"1 2 3 4 5 6    an earlier COHESIVE\n"

# 500 runs of the cohesive method, so that both files are written.
RUNS = dict(depth=[10.0 + k / 100 for k in range(500)], current_speed=0.5, current_height=1,
            current_direction=45, wave_height=0, wave_period=0, wave_direction=0, grain_size=8e-6,
            method=7, erosion_stress=0.2)


def earlier_files(folder):
    (folder / "INDATA").write_bytes(OLD_INDATA)
    (folder / "COHESIVE").write_bytes(OLD_COHESIVE)
    os.chmod(folder / "INDATA", 0o640)


def assert_left_as_they_were(folder):
    assert (folder / "INDATA").read_bytes() == OLD_INDATA
    assert (folder / "COHESIVE").read_bytes() == OLD_COHESIVE
    assert sorted(os.listdir(folder)) == ["COHESIVE", "INDATA"], "a temporary file is left"


class FailingFile:
    """A file whose `fail_at`-th write raises `error` (a full disk, Ctrl-C)."""

    def __init__(self, file, fail_at, error, name):
        self.file, self.fail_at, self.error, self.writes = file, fail_at, error, 0
        self.name = name

    def write(self, text):
        self.writes += 1
        if self.writes == self.fail_at:
            raise self.error
        return self.file.write(text)

    def __getattr__(self, attr):
        return getattr(self.file, attr)


def failing_fdopen(monkeypatch, which, fail_at, error):
    """os.fdopen in the writer, with the file whose temporary name starts
    with `which` failing on its `fail_at`-th write."""
    real = os.fdopen

    def fdopen(fd, *args, **kw):
        f = real(fd, *args, **kw)
        name = os.path.basename(os.readlink(f"/proc/self/fd/{fd}")) if os.path.exists("/proc/self/fd") else ""
        return FailingFile(f, fail_at, error, name) if name.startswith("." + which + ".") else f

    monkeypatch.setattr(_files.os, "fdopen", fdopen)


@pytest.mark.parametrize("which, fail_at, error", [
    ("INDATA", 250, OSError(errno.ENOSPC, "No space left on device")),  # half-way through the runs
    ("INDATA", 1, KeyboardInterrupt()),                                  # at the header line
    ("INDATA", 400, KeyboardInterrupt()),                                # near the end
    ("COHESIVE", 1, OSError(errno.ENOSPC, "No space left on device")),   # INDATA already complete
])
def test_a_write_that_fails_leaves_the_earlier_files(tmp_path, monkeypatch, which, fail_at, error):
    if not os.path.exists("/proc/self/fd"):
        pytest.skip("the files' names are found through /proc")
    earlier_files(tmp_path)
    failing_fdopen(monkeypatch, which, fail_at, error)
    with pytest.raises(type(error)):
        shoalrun.write_indata(path=tmp_path / "INDATA", **RUNS)
    assert_left_as_they_were(tmp_path)


def test_a_failed_flush_to_the_disk_leaves_the_earlier_files(tmp_path, monkeypatch):
    earlier_files(tmp_path)

    def fsync(fd):
        raise OSError(errno.EIO, "Input/output error")

    monkeypatch.setattr(_files.os, "fsync", fsync)
    with pytest.raises(OSError, match="Input/output"):
        shoalrun.write_indata(path=tmp_path / "INDATA", **RUNS)
    assert_left_as_they_were(tmp_path)


def test_a_complete_write_replaces_both_files(tmp_path):
    earlier_files(tmp_path)
    shoalrun.write_indata(path=tmp_path / "INDATA", **RUNS)
    assert sorted(os.listdir(tmp_path)) == ["COHESIVE", "INDATA"]
    back = shoalrun.read_indata(tmp_path / "INDATA")
    assert list(back["depth"]) == RUNS["depth"]
    assert (back["erosion_stress"] == 0.2).all()
    assert stat.S_IMODE(os.stat(tmp_path / "INDATA").st_mode) == 0o640  # the earlier file's permissions


def test_a_link_is_kept_and_the_file_it_names_replaced(tmp_path):
    (tmp_path / "real").mkdir()
    (tmp_path / "real" / "INDATA").write_bytes(OLD_INDATA)
    os.symlink("real/INDATA", tmp_path / "INDATA")
    shoalrun.write_indata(path=tmp_path / "INDATA", depth=[10, 20], current_speed=0.5, current_height=1,
                          current_direction=0, wave_height=0, wave_period=0, wave_direction=0,
                          grain_size=3e-4)
    assert os.path.islink(tmp_path / "INDATA")
    assert list(shoalrun.read_indata(tmp_path / "real" / "INDATA")["depth"]) == [10, 20]
    assert os.listdir(tmp_path / "real") == ["INDATA"]


def test_a_folder_that_does_not_exist_is_named(tmp_path):
    with pytest.raises(FileNotFoundError, match="no/INDATA: cannot be written"):
        shoalrun.write_indata(path=tmp_path / "no" / "INDATA", depth=10, grain_size=3e-4)


def test_a_device_is_written_as_it_is_never_replaced():
    if not os.path.exists("/dev/null"):
        pytest.skip("no /dev/null here")
    shoalrun.write_indata(path="/dev/null", depth=10, current_speed=0.5, current_height=1, current_direction=0,
                          wave_height=0, wave_period=0, wave_direction=0, grain_size=3e-4)
    assert stat.S_ISCHR(os.stat("/dev/null").st_mode)
