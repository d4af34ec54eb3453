"""Checks of what Python hands to the library: ctypes would silently wrap an
int beyond 32 bits (node 2**32 + 1 becomes node 1) and cut a path at a NUL."""
import operator
import os
import sys

INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1


def int32(value, name):
    """value as an int within int32; TypeError or ValueError naming the argument."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError("%s must be an integer, not %s" % (name, type(value).__name__)) from None
    if not INT32_MIN <= number <= INT32_MAX:
        raise ValueError("%s must lie in the 32-bit range [%d, %d], not %d"
                         % (name, INT32_MIN, INT32_MAX, number))
    return number


def real(value, name):
    """value as a float (NaN and infinities pass: the library defines them)."""
    try:
        return float(value)
    except (TypeError, ValueError):
        raise TypeError("%s must be a number, not %r" % (name, value)) from None


def count(value, name, minimum=0):
    number = int32(value, name)
    if number < minimum:
        raise ValueError("%s must be at least %d, not %d" % (name, minimum, number))
    return number


def choice(value, name, allowed, described):
    """value as an int32 that is one of `allowed`; ValueError "name must be described"."""
    number = int32(value, name)
    if number not in allowed:
        raise ValueError("%s must be %s, not %d" % (name, described, number))
    return number


def encode_path(path, name="path"):
    """The narrow string the library opens: the ANSI code page on Windows, the
    file system encoding elsewhere. A NUL would end the C string early, so that
    the library would open another file than the one named."""
    path = os.fspath(path)
    if isinstance(path, str):
        try:
            path = path.encode("mbcs") if sys.platform == "win32" else os.fsencode(path)
        except UnicodeEncodeError:
            raise ValueError("%s %r cannot be written in the system's code page, which the "
                             "library opens files by" % (name, path)) from None
    if b"\0" in path:
        raise ValueError("%s contains a NUL character: %r" % (name, path))
    return path
