"""The exceptions of the package, and the status codes of the extended
interface turned into them with the library's own reason."""


class ExtensionMissing(OSError):
    """The loaded library has only the nine functions (for example the drop-in
    viapath.dll), and the asked helper needs the extended interface."""


class Cancelled(Exception):
    """The table export was stopped by its progress callback; the file holds
    the first `rows_done` of `rows_total` rows, each whole."""

    def __init__(self, message, rows_done, rows_total):
        super().__init__(message)
        self.rows_done, self.rows_total = rows_done, rows_total


class NoCoordinates(LookupError):
    """No node has coordinates, so there is nothing to snap to."""


class Stale(RuntimeError):
    """The network changed after its hierarchy was prepared (or the hierarchy
    file was made for another network): prepare it again."""


class Busy(RuntimeError):
    """The network is in use by a call that this one would disturb: a call
    from inside one of its callbacks, or a change while another thread reads."""


OK, E_ARGUMENT, E_NO_NODE, E_MEMORY, E_IO, E_CANCELLED, E_NO_COORDS, E_FORMAT = 0, -1, -2, -3, -4, -5, -6, -7
E_BUSY, E_STALE = -8, -9

# A malformed file is refused like a damaged topology file: ValueError.
_BY_STATUS = {E_ARGUMENT: ValueError, E_NO_NODE: KeyError, E_MEMORY: MemoryError, E_IO: OSError,
              E_NO_COORDS: NoCoordinates, E_FORMAT: ValueError, E_BUSY: Busy,
              E_STALE: Stale}


def status_error(status, what, reason):
    """The exception for a failed extended call: its class by status, its text
    the call and the library's reason (bytes from viapath_last_error)."""
    text = "%s failed (status %d)" % (what, status)
    if reason:
        text += ": " + reason.decode("utf-8", "replace")
    return _BY_STATUS.get(status, RuntimeError)(text)
