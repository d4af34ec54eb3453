"""Which library file is taken, and the bitness check that spares a Windows
user "not a valid Win32 application"."""
import struct

import pytest

from viapath import _find


def pe_image(machine):
    head = bytearray(512)
    head[:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x80)
    head[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<H", head, 0x84, machine)
    return bytes(head)


@pytest.mark.parametrize("data, bits", [
    (pe_image(0x14C), 32), (pe_image(0x8664), 64), (pe_image(0xAA64), 64), (pe_image(0x1C0), None),
    (b"\x7fELF" + bytes(60), None), (b"MZ", None), (pe_image(0x14C)[:0x82], None),
])
def test_dll_bits(tmp_path, data, bits):
    path = tmp_path / "x.dll"
    path.write_bytes(data)
    assert _find.dll_bits(path) == bits


def test_a_dll_of_the_other_bitness_is_named_with_its_kit(tmp_path):
    other = 32 if _find.python_bits() == 64 else 64
    path = tmp_path / "viapath.dll"
    path.write_bytes(pe_image(0x14C if other == 32 else 0x8664))
    with pytest.raises(OSError, match="%d-bit DLL and this Python is %d-bit: use the DLL of the win%d kit"
                       % (other, _find.python_bits(), _find.python_bits())):
        _find.check_fits(path)
    path.write_bytes(pe_image(0x14C if other == 64 else 0x8664))
    _find.check_fits(path)  # the fitting one passes


def test_the_variable_comes_before_the_package_folder(tmp_path, monkeypatch):
    mine = tmp_path / "mine.so"
    mine.write_bytes(b"")
    bundled = tmp_path / "pkg"
    bundled.mkdir()
    (bundled / _find.library_names()[0]).write_bytes(b"")
    monkeypatch.setattr(_find, "HERE", str(bundled))
    monkeypatch.setenv("VIAPATH_LIBRARY", str(mine))
    assert _find.find_library() == str(mine)
    monkeypatch.delenv("VIAPATH_LIBRARY")
    assert _find.find_library() == str(bundled / _find.library_names()[0])


def test_a_plain_build_of_the_checkout_comes_before_a_sanitizer_build(tmp_path, monkeypatch):
    root = tmp_path / "checkout"
    package = root / "bindings" / "python" / "viapath"
    package.mkdir(parents=True)
    (root / "CMakeLists.txt").write_text("")
    (root / "bindings" / "python" / "pyproject.toml").write_text("")
    name = _find.library_names()[0]
    for build, cache in [("linux-asan", "VIAPATH_SANITIZE:BOOL=ON\n"),
                         ("linux-tsan", "CMAKE_CXX_FLAGS:STRING=-fsanitize=thread\n"),
                         ("linux", "VIAPATH_SANITIZE:BOOL=OFF\n")]:
        (root / "build" / build).mkdir(parents=True)
        (root / "build" / build / "CMakeCache.txt").write_text(cache)
        (root / "build" / build / name).write_bytes(b"")
    monkeypatch.setattr(_find, "HERE", str(package))
    monkeypatch.delenv("VIAPATH_LIBRARY", raising=False)
    assert _find.find_library() == str(root / "build" / "linux" / name)
