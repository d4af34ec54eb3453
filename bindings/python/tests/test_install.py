"""The package as a user installs it: pip builds it offline from this folder
(here a copy of it, so the tree stays clean), and it is imported from another
directory, with the library bundled in the package or given by
VIAPATH_LIBRARY; without any library it fails with one clear OSError."""
import ctypes.util
import os
import shutil
import subprocess
import sys

import pytest

import viapath

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.dirname(HERE)
TREE = os.path.normpath(os.path.join(PACKAGE, "..", ".."))

ROUTE = ("import viapath; lib = viapath.Library(); lib.add_link(10, 1, 2, 1.0); "
         "lib.add_link(11, 2, 3, 2.0); print(viapath.find_library(), lib.route(1, 3))")


def pip_install(tmp_path, target, bundle=None):
    """Installs a copy of the package that lies outside any source tree."""
    source = tmp_path / "src" / "bindings" / "python"
    if not source.exists():
        shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns("tests", "build", "*.egg-info",
                                                                       "__pycache__"))
        for name in ("CMakeLists.txt", "LICENSE"):
            shutil.copyfile(os.path.join(TREE, name), tmp_path / "src" / name)
    return pip_install_from(source, target, {"VIAPATH_BUNDLE_LIBRARY": bundle} if bundle else {})


def pip_install_from(source, target, settings):
    env = dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1", CMAKE_BUILD_PARALLEL_LEVEL="2")
    for name in ("VIAPATH_BUNDLE_LIBRARY", "VIAPATH_BUILD_DIR"):
        env.pop(name, None)
    env.update(settings)
    done = subprocess.run([sys.executable, "-m", "pip", "install", "-q", "--no-build-isolation",
                           "--no-index", "--no-deps", "--target", str(target), str(source)],
                          capture_output=True, text=True, env=env, timeout=300)
    if done.returncode != 0 and "No module named pip" in done.stderr:
        pytest.skip("this Python has no pip (python3-pip)")
    assert done.returncode == 0, done.stderr
    return target


def run_elsewhere(tmp_path, site, code, library=None):
    """Runs code with only the installed package on the path, from an empty cwd."""
    cwd = tmp_path / "elsewhere"
    cwd.mkdir(exist_ok=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("VIAPATH_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(site)
    if library:
        env["VIAPATH_LIBRARY"] = library
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=env, capture_output=True,
                          text=True, timeout=60)


def test_installed_package_with_bundled_library(tmp_path):
    library = os.path.abspath(viapath.find_library())
    site = pip_install(tmp_path, tmp_path / "site", bundle=library)
    found = assert_routes_with_bundled_library(tmp_path, site)
    assert open(found, "rb").read() == open(library, "rb").read()
    metadata = open(next(site.glob("viapath-*.dist-info")) / "METADATA").read()
    assert "version" in metadata.lower()
    assert "\nLicense: MIT\n" in metadata
    assert "Classifier: License :: OSI Approved :: MIT License" in metadata
    assert open(site / "viapath" / "LICENSE").read() == open(os.path.join(TREE, "LICENSE")).read()


def test_installed_package_without_a_library(tmp_path):
    site = pip_install(tmp_path, tmp_path / "site")
    assert not [p for p in (site / "viapath").iterdir() if "viapath" in p.name and "." in p.name
                and not p.name.endswith(".py")]
    done = run_elsewhere(tmp_path, site, ROUTE, library=os.path.abspath(viapath.find_library()))
    assert done.returncode == 0 and done.stdout.strip().endswith("[1, 2, 3]"), done.stderr
    if ctypes.util.find_library("viapath"):
        pytest.skip("a viapath library is installed on this system: it would be found")
    done = run_elsewhere(tmp_path, site, "import viapath; viapath.Library()")
    assert done.returncode == 1
    assert done.stderr.strip().splitlines()[-1].startswith("OSError: cannot find the viapath library")
    assert done.stderr.count("Traceback") == 1, done.stderr
    assert "Exception ignored" not in done.stderr  # no noise from __del__


def another_library():
    return ctypes.util.find_library("m") or ctypes.util.find_library("c")


@pytest.mark.parametrize("path", ["/no/such/libviapath.so", os.devnull, another_library()])
def test_a_library_that_cannot_load_gives_one_os_error(tmp_path, path):
    code = ("import viapath\ntry:\n    viapath.Library(%r, fresh=%r)\nexcept OSError as e:\n"
            "    print(type(e).__name__, e)")
    for fresh in (False, True):
        done = run_elsewhere(tmp_path, PACKAGE, code % (path, fresh))
        assert done.returncode == 0 and path in done.stdout
        assert done.stderr == ""  # in particular no "Exception ignored in __del__"


def assert_routes_with_bundled_library(tmp_path, site):
    done = run_elsewhere(tmp_path, site, ROUTE)
    assert done.returncode == 0, done.stderr
    found, route = done.stdout.strip().split(" ", 1)
    # the bundled copy, not VIAPATH_LIBRARY's (run_elsewhere clears it)
    assert os.path.dirname(found) == str(site / "viapath") and route == "[1, 2, 3]"
    return found


def test_installed_from_the_source_tree_bundles_its_build(tmp_path):
    """pip install ./bindings/python, as the README says, after the CMake build."""
    library = os.path.realpath(viapath.find_library())
    build = os.path.dirname(library)
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        pytest.skip("the library under test is not in a CMake build directory")
    # build/linux is the default; any other build directory is named.
    default = os.path.join(TREE, "build", "linux")
    settings = {} if build == default else {"VIAPATH_BUILD_DIR": build}
    site = pip_install_from(PACKAGE, tmp_path / "site", settings)
    found = assert_routes_with_bundled_library(tmp_path, site)
    assert open(found, "rb").read() == open(library, "rb").read()
    assert "Root-Is-Purelib: false" in open(next(site.glob("viapath-*.dist-info")) / "WHEEL").read()
