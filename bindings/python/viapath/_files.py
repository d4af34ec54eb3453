"""What is true about a file before the library reads it. The package loads a
topology file with ReadTopoFile, so that a library of the nine functions
alone serves too, and ReadTopoFile says only yes or no (and prints "No such
file!" for a file it cannot open): a refused file is examined here first. A
missing coordinates file raises FileNotFoundError like a missing topology
file."""
import errno
import os
import stat
import struct

HEADER = struct.Struct("<ii")  # node count, link count
RECORD_SIZE = 24  # linkId, nodeA, nodeB (int32), length (double), direction (int32)


def check_readable(path, what):
    """Raises FileNotFoundError (missing), IsADirectoryError, PermissionError or
    another OSError (not readable), each naming `what` and the path. Returns
    the file's stat result and, for a regular file, its first HEADER.size bytes
    (None for something else that can be read: a pipe, a device)."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        raise FileNotFoundError(errno.ENOENT, "no such " + what, os.fspath(path)) from None
    except NotADirectoryError:
        raise FileNotFoundError(errno.ENOENT, "no such %s (a part of the path is a file, not a "
                                "folder)" % what, os.fspath(path)) from None
    if stat.S_ISDIR(info.st_mode):
        raise IsADirectoryError(errno.EISDIR, "a folder, not a " + what, os.fspath(path))
    if not stat.S_ISREG(info.st_mode):
        if not os.access(path, os.R_OK):
            raise PermissionError(errno.EACCES, what + " not readable", os.fspath(path))
        return info, None
    try:
        with open(path, "rb") as f:
            return info, f.read(HEADER.size)
    except OSError as e:
        raise type(e)(e.errno, "%s not readable: %s" % (what, e.strerror), os.fspath(path)) from None


def not_topology_hint(path, head):
    """For a refused file whose first bytes are text or xz/gzip data: what it
    seems to be and how to make a topology file of it; "" otherwise. A real
    header never reads as text (its node count would be at least 0x09000000)."""
    convert = "; make a topology file of it with: viapath convert %s OUT.topo" % os.fspath(path)
    if head[:2] == b"\x1f\x8b" or head[:5] == b"\xfd7zXZ":
        return "%s holds xz or gzip compressed data, not a topology file%s" % (os.fspath(path), convert)
    text = head[3:] if head.startswith(b"\xef\xbb\xbf") else head
    if not text or any(not (32 <= c < 127 or c in b"\t\r\n") for c in text):
        return ""
    return "%s looks like text (it begins %r), not a topology file: a DIMACS, PACE or CSV network%s" % (
        os.fspath(path), text.decode("ascii"), convert)


def check_topology(path):
    """Raises what check_readable raises, or ValueError (damaged: shorter than
    its header says). Returns True for a regular file that looks complete,
    False for something else that can be read (a pipe, a device)."""
    info, head = check_readable(path, "topology file")
    if head is None:
        return False
    if len(head) < HEADER.size:
        raise ValueError("%s is damaged: %d bytes, shorter than the %d-byte header"
                         % (os.fspath(path), len(head), HEADER.size))
    _, links = HEADER.unpack(head)
    need = HEADER.size + RECORD_SIZE * max(links, 0)
    if info.st_size < need and not_topology_hint(path, head):
        raise ValueError(not_topology_hint(path, head))
    if info.st_size < need:
        raise ValueError("%s is damaged: its header promises %d links (%d bytes), the file holds "
                         "%d bytes" % (os.fspath(path), links, need, info.st_size))
    return True
