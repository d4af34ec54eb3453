"""The package's named values are those of include/viapath.h, which C hosts
include: the unreached distance, the link directions and the modes."""
import os
import re
import struct

import pytest

import viapath

HEADER = os.path.join(os.path.dirname(__file__), "..", "..", "..", "include", "viapath.h")
DEFINE = re.compile(r"^#define\s+(VIAPATH_\w+)\s+\(?(-?[0-9][0-9.e]*f?)\)?", re.MULTILINE)


def header_values():
    if not os.path.isfile(HEADER):
        pytest.skip("not in a source tree: no include/viapath.h")
    with open(HEADER, encoding="utf-8") as f:
        found = dict(DEFINE.findall(f.read()))
    return found


def as_c_value(text):
    if text.endswith("f"):  # a float constant: rounded to single precision
        return struct.unpack("<f", struct.pack("<f", float(text[:-1])))[0]
    return int(text)


@pytest.mark.parametrize("macro, name", [
    ("VIAPATH_UNREACHED", "UNREACHED"),
    ("VIAPATH_FORWARD", "FORWARD"), ("VIAPATH_BACKWARD", "BACKWARD"),
    ("VIAPATH_BOTH_WAYS", "BOTH_WAYS"),
    ("VIAPATH_FORWARD_SEARCH", "FORWARD_SEARCH"), ("VIAPATH_REVERSE_SEARCH", "REVERSE_SEARCH"),
    ("VIAPATH_VIA_LIST", "VIA_LIST"),
    ("VIAPATH_PREDECESSORS", "PREDECESSORS"), ("VIAPATH_DISTANCES", "DISTANCES"),
])
def test_package_value_is_the_headers(macro, name):
    values = header_values()
    assert macro in values, macro
    assert getattr(viapath, name) == as_c_value(values[macro])


def test_unreached_is_what_the_library_answers(lib):
    lib.add_link(1, 1, 2, 1.0)
    assert lib.stp(2)
    assert lib.pv(1, viapath.FORWARD_SEARCH) == viapath.UNREACHED
    assert struct.pack("<f", viapath.UNREACHED) == bytes.fromhex("9976967e")
