"""The locks of Library objects: one per network. An object with a network of
its own has its own lock; every object over the library's default network
(shared=True, or a library without network handles) shares the one lock of
that loaded file, since two locks would let two threads interleave calls on
the one network. After os.fork() the child has only the forking thread, so
every lock starts free there: a lock another thread held at the fork would
otherwise never be released in the child."""
import contextlib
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
    """The lock of one network: `with lock:` holds it alone (a change, a
    search, any call that needs the network to itself), re-entrant for its
    holder; `with lock.shared():` holds it beside other readers, for the
    calls the library lets run at once on one network (hierarchy queries,
    matrices). A writer waits until every reader has left, and readers that
    come while a writer waits queue behind it, so changes are never starved.

    It also refuses its own thread while `busy` names a call that must not be
    interrupted: the table export's progress callback runs on the thread that
    holds the lock while the library's worker uses the network, so a call
    from inside the callback would race with that worker."""

    def __init__(self):
        self.busy = None
        self._fresh_state()
        _every_lock.add(self)

    def _fresh_state(self, owner=None, depth=0, readers=None):
        self._guard = threading.Condition(threading.Lock())
        self._owner, self._depth = owner, depth
        self._readers = readers or {}  # thread id: how deep it holds the lock shared
        self._writers_waiting = 0

    def _refuse_if_busy(self):
        if self.busy is not None:
            raise RuntimeError("the library cannot be called while %s runs (from its callback)"
                               % (self.busy,))

    def __enter__(self):
        me = threading.get_ident()
        with self._guard:
            if self._owner == me:
                self._refuse_if_busy()
                self._depth += 1
                return self
            if me in self._readers:
                raise RuntimeError("a reader of the network cannot take it alone (it would "
                                   "wait for itself)")
            self._writers_waiting += 1
            try:
                while self._owner is not None or self._readers:
                    self._guard.wait()
            finally:
                self._writers_waiting -= 1
            self._owner, self._depth = me, 1
        return self

    def __exit__(self, *exc):
        with self._guard:
            self._depth -= 1
            if self._depth == 0:
                self._owner = None
                self._guard.notify_all()

    @contextlib.contextmanager
    def shared(self):
        """Holds the lock beside other readers (inside the holder's own
        exclusive hold, it is that hold once more)."""
        me = threading.get_ident()
        with self._guard:
            if self._owner == me:
                self._refuse_if_busy()
                self._depth += 1
                alone = True
            else:
                alone = False
                if me not in self._readers:
                    while self._owner is not None or self._writers_waiting:
                        self._guard.wait()
                self._readers[me] = self._readers.get(me, 0) + 1
        try:
            yield self
        finally:
            if alone:
                self.__exit__()
            else:
                with self._guard:
                    left = self._readers[me] - 1
                    if left:
                        self._readers[me] = left
                    else:
                        del self._readers[me]
                        if not self._readers:
                            self._guard.notify_all()

    def held(self):
        """True while any thread holds the lock, alone or shared."""
        with self._guard:
            return self._owner is not None or bool(self._readers)

    def _start_free(self):
        # Only the forking thread goes on in the child: what it holds it
        # releases there; what other threads held would never be released.
        me = threading.get_ident()
        mine = {me: self._readers[me]} if me in self._readers else {}
        if self._owner == me:
            self._fresh_state(me, self._depth, mine)
        else:
            self._fresh_state(readers=mine)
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
