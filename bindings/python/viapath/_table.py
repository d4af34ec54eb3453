"""The table export with a Python progress callback. The callback runs on the
calling thread between rows, inside the library's call; nothing may cross
back into the library then, and no Python exception may cross into C."""
import ctypes

from . import _args, _errors

PREDECESSORS, DISTANCES = 0, 1  # VIAPATH_PREDECESSORS, VIAPATH_DISTANCES

# cdecl on every platform, like the rest of the extended interface.
PROGRESS_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32)


class _Progress:
    """Calls the host's progress function and keeps what C cannot carry: the
    exception it raised (ctypes would print and drop it) and where it stopped."""

    def __init__(self, progress):
        self.progress, self.error, self.stopped_at = progress, None, None
        self.function = PROGRESS_FN(self._call)  # held here for the whole export

    def _call(self, _user, rows_done, rows_total):
        try:
            answer = self.progress(rows_done, rows_total)
            go_on = answer is None or bool(answer)
        except BaseException as e:  # KeyboardInterrupt too: Ctrl-C stops the export
            self.error, go_on = e, False
        if not go_on:
            self.stopped_at = (rows_done, rows_total)
        return 0 if go_on else 1


def save_table(lib, path, mode, threads, progress):
    fn = lib._extended("viapath_save_table", "save_table")
    encoded = _args.encode_path(path)
    mode = _args.choice(mode, "mode", (PREDECESSORS, DISTANCES), "0 (predecessors) or 1 (distances)")
    threads = _args.count(threads, "threads")
    if progress is not None and not callable(progress):
        raise TypeError("progress must be callable or None, not %s" % type(progress).__name__)
    watch = _Progress(progress) if progress is not None else None
    with lib._lock:
        lib._lock.busy = "save_table"
        try:
            status = fn(encoded, mode, threads, watch.function if watch else PROGRESS_FN(), None)
        finally:
            lib._lock.busy = None
        failure = lib._failure(status, "viapath_save_table") if status != _errors.OK else None
    if watch is not None and watch.error is not None:
        error, watch.error = watch.error, None  # no cycle through the traceback
        raise error
    if status == _errors.E_CANCELLED and watch is not None and watch.stopped_at:
        done, total = watch.stopped_at
        raise _errors.Cancelled("the progress callback stopped the export after %d of %d rows "
                                "(the file holds those rows)" % (done, total), done, total)
    if failure is not None:
        raise failure
