"""Shared fixtures: each test loads its own copy of the library, so each starts
with an empty network; networks are small and built here, never read from
outside the repository."""
import os
import sys

import pytest

PACKAGE_ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, PACKAGE_ROOT)
import viapath  # noqa: E402


@pytest.fixture
def lib():
    return viapath.Library(fresh=True)


@pytest.fixture
def example(lib):
    # 1->2->3 of length 2 and 1->4->3 of length 4, all one-way.
    for link_id, a, b, length in [(1, 1, 2, 1.0), (2, 2, 3, 1.0), (3, 1, 4, 2.0), (4, 4, 3, 2.0)]:
        lib.add_link(link_id, a, b, length)
    return lib
