"""pip install from the source tree with no build yet: the package's setup
configures the library in a build directory of its own and builds it through
CMake. It compiles the whole library, so its ctest carries the label slow."""
import os

from test_install import PACKAGE, assert_routes_with_bundled_library, pip_install_from


def test_installed_from_the_source_tree_builds_the_library(tmp_path):
    """Without a build, pip install configures and builds the library through CMake."""
    fresh = tmp_path / "fresh build"
    site = pip_install_from(PACKAGE, tmp_path / "site", {"VIAPATH_BUILD_DIR": str(fresh)})
    assert (fresh / "CMakeCache.txt").is_file()
    found = assert_routes_with_bundled_library(tmp_path, site)
    assert open(found, "rb").read() == open(os.path.realpath(fresh / "libviapath.so"), "rb").read()
