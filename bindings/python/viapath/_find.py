"""Where the library file is looked for, and which one fits this Python."""
import glob
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def library_names():
    """File names to try, best first. On Windows viapath_ext.dll (the nine
    functions plus the extended interface) comes before the drop-in
    viapath.dll, which has only the nine."""
    if sys.platform == "win32":
        return ["viapath_ext.dll", "viapath.dll"]
    if sys.platform == "darwin":
        return ["libviapath.dylib"]
    return ["libviapath.so", "libviapath.so.0"]


def _source_tree_builds():
    # Only inside a checkout (bindings/python/viapath): an installed package has
    # no build directories beside it.
    root = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
    if not os.path.isfile(os.path.join(root, "CMakeLists.txt")) or \
            not os.path.isfile(os.path.join(HERE, "..", "pyproject.toml")):
        return []
    found = []
    for name in library_names():
        found += sorted(glob.glob(os.path.join(root, "build", "*", name)))
    # A sanitizer build (build/linux-asan sorts before build/linux) loads only
    # into a process that started with its runtime: try the plain builds first.
    return sorted(found, key=_sanitized_build)


def _sanitized_build(library):
    try:
        with open(os.path.join(os.path.dirname(library), "CMakeCache.txt")) as f:
            cache = f.read()
    except OSError:
        return False
    return "VIAPATH_SANITIZE:BOOL=ON" in cache or "-fsanitize=" in cache


def candidates():
    paths = []
    if os.environ.get("VIAPATH_LIBRARY"):
        paths.append(os.environ["VIAPATH_LIBRARY"])
    paths += [os.path.join(HERE, name) for name in library_names()]
    return paths + _source_tree_builds()


def find_library():
    """Path of the viapath library, or OSError saying where it looked:
    $VIAPATH_LIBRARY, the package's own directory (a bundled library), the
    build directories of a source checkout, then the system's library path."""
    tried = candidates()
    for path in tried:
        if os.path.isfile(path):
            return path
    import ctypes.util  # only here: it costs every import of the package otherwise
    found = ctypes.util.find_library("viapath")
    if found:
        return found
    raise OSError("cannot find the viapath library (looked for %s in: %s; then the system's "
                  "library path). Build it (cmake --preset linux), install a package that "
                  "bundles it, or set VIAPATH_LIBRARY to its path"
                  % (" or ".join(library_names()), ", ".join(tried) or "-"))


# IMAGE_FILE_MACHINE values of the PE header.
_MACHINES = {0x14C: 32, 0x8664: 64, 0xAA64: 64}


def dll_bits(path):
    """32 or 64 for a Windows DLL, None when the file is no PE image."""
    try:
        with open(path, "rb") as f:
            head = f.read(4096)
    except OSError:
        return None
    if head[:2] != b"MZ" or len(head) < 64:
        return None
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if pe + 6 > len(head) or head[pe:pe + 4] != b"PE\0\0":
        return None
    return _MACHINES.get(struct.unpack_from("<H", head, pe + 4)[0])


def python_bits():
    return struct.calcsize("P") * 8


def check_fits(path):
    """A 32-bit Python cannot load a 64-bit DLL nor the other way round;
    Windows says only "not a valid Win32 application". Say which kit fits."""
    bits = dll_bits(path)
    if bits is not None and bits != python_bits():
        kit = "win64" if python_bits() == 64 else "win32"
        raise OSError("%s is a %d-bit DLL and this Python is %d-bit: use the DLL of the %s kit"
                      % (path, bits, python_bits(), kit))
