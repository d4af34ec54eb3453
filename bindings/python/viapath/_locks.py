"""The locks of Library objects: one per network. An object with a network of
its own has its own lock; every object over the library's default network
(shared=True, or a library without network handles) shares the one lock of
that loaded file, since two locks would let two threads interleave calls on
the one network. After os.fork() the child has only the forking thread, so
every lock starts free there: a lock another thread held at the fork would
otherwise never be released in the child."""
import ctypes
import os
import sys
import threading
import weakref

_registry_lock = threading.Lock()
_locks = {}
_every_lock = weakref.WeakSet()


class _DlInfo(ctypes.Structure):
    _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]


def _posix_loaded_file(function):
    try:
        libc = ctypes.CDLL(None)
        dladdr = libc.dladdr
    except (OSError, AttributeError):
        return None
    dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(_DlInfo)]
    dladdr.restype = ctypes.c_int
    info = _DlInfo()
    if not dladdr(ctypes.cast(function, ctypes.c_void_p), ctypes.byref(info)) or not info.dli_fname:
        return None
    return os.fsdecode(info.dli_fname)


def _windows_loaded_file(dll):
    buffer = ctypes.create_unicode_buffer(32768)
    get_name = ctypes.windll.kernel32.GetModuleFileNameW
    get_name.argtypes = [ctypes.c_void_p, ctypes.c_wchar_p, ctypes.c_uint32]
    get_name.restype = ctypes.c_uint32
    n = get_name(ctypes.c_void_p(dll._handle), buffer, len(buffer))
    return buffer.value if 0 < n < len(buffer) else None


def loaded_file(dll, asked):
    """The file the loader really mapped for dll. A library found by name, a
    symlink or a hard link to a file already loaded all end up in one loaded
    copy, so the loader's own record names it best; `asked` is the fallback."""
    if sys.platform == "win32":
        found = _windows_loaded_file(dll)
    else:
        found = _posix_loaded_file(dll.InsLink)
    return os.path.normcase(os.path.realpath(found or asked))


class NetworkLock:
    """A re-entrant lock that also refuses its own thread while `busy` names
    a call that must not be interrupted: the table export's progress callback
    runs on the thread that holds the lock while the library's worker uses the
    network, so a call from inside the callback would race with that worker."""

    def __init__(self):
        self._lock = threading.RLock()
        self.busy = None
        _every_lock.add(self)

    def __enter__(self):
        self._lock.acquire()
        if self.busy is not None:
            self._lock.release()
            raise RuntimeError("the library cannot be called while %s runs (from its callback)"
                               % (self.busy,))
        return self

    def __exit__(self, *exc):
        self._lock.release()

    def _start_free(self):
        # Held by the forking thread itself: that thread goes on in the child
        # and releases it there.
        owned = getattr(self._lock, "_is_owned", None)
        if owned is not None and owned():
            return
        self._lock = threading.RLock()
        self.busy = None


# The name of earlier versions.
FileLock = NetworkLock


def lock_for(path):
    """The lock of the default network of the loaded library file at (real) path."""
    with _registry_lock:
        lock = _locks.get(path)
        if lock is None:
            lock = _locks[path] = NetworkLock()
        return lock


def _after_fork_in_child():
    global _registry_lock
    _registry_lock = threading.Lock()
    for lock in list(_every_lock):
        lock._start_free()


if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_after_fork_in_child)
