"""The package as a user installs it: pip builds it offline from this folder
(here a copy of it, so the tree stays clean), and it is imported from another
directory, with the library bundled in the package or given by
VIAPATH_LIBRARY; without any library it fails with one clear OSError."""
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile

import pytest

import viapath

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.dirname(HERE)
TREE = os.path.normpath(os.path.join(PACKAGE, "..", ".."))

ROUTE = ("import viapath; lib = viapath.Library(); lib.add_link(10, 1, 2, 1.0); "
         "lib.add_link(11, 2, 3, 2.0); print(viapath.find_library(), lib.route(1, 3))")


def copy_outside_the_tree(root):
    """A copy of the package that lies outside any source tree."""
    source = root / "src" / "bindings" / "python"
    shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns("tests", "build", "*.egg-info",
                                                                   "__pycache__"))
    for name in ("CMakeLists.txt", "LICENSE"):
        shutil.copyfile(os.path.join(TREE, name), root / "src" / name)
    return source


class PipInstall:
    """pip install of source into target, running; site() waits for it."""

    def __init__(self, source, target, settings):
        env = dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INPUT="1",
                   CMAKE_BUILD_PARALLEL_LEVEL="2")
        for name in ("VIAPATH_BUNDLE_LIBRARY", "VIAPATH_BUILD_DIR"):
            env.pop(name, None)
        env.update(settings)
        self.target = target
        # A file, not a pipe: installs run side by side and none may block on its output.
        self.log = tempfile.TemporaryFile("w+")
        # --no-compile: the checks import the package from its sources.
        self.process = subprocess.Popen(
            [sys.executable, "-m", "pip", "install", "-q", "--no-build-isolation", "--no-index",
             "--no-deps", "--no-compile", "--no-cache-dir", "--target", str(target), str(source)],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, env=env)

    def site(self):
        try:
            returncode = self.process.wait(timeout=300)
        finally:
            self.stop()
        self.log.seek(0)
        output = self.log.read()
        self.log.close()
        if returncode != 0 and "No module named pip" in output:
            pytest.skip("this Python has no pip (python3-pip)")
        assert returncode == 0, output
        return self.target

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def pip_install_from(source, target, settings):
    return PipInstall(source, target, settings).site()


def tree_build_settings():
    """How pip install in the source tree finds the library's build (None: no CMake build)."""
    build = os.path.dirname(os.path.realpath(viapath.find_library()))
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        return None
    # build/linux is the default; any other build directory is named.
    return {} if build == os.path.join(TREE, "build", "linux") else {"VIAPATH_BUILD_DIR": build}


def installs_package(kind):
    """Marks a test that checks the install of `kind` (see the installs fixture)."""
    def mark(test):
        test.installs_package = kind
        return test
    return mark


@pytest.fixture(scope="module", autouse=True)
def installs(request, tmp_path_factory):
    """The pip installs the selected tests check, all started at once: they are
    independent, so the module waits for the slowest rather than their sum.
    Each has a folder of its own (pip builds inside its source)."""
    kinds = {getattr(item.function, "installs_package", None) for item in request.session.items
             if item.module is request.module} - {None}
    started = {}
    for kind in sorted(kinds):
        root = tmp_path_factory.mktemp(kind)
        if kind == "tree":
            settings = tree_build_settings()
            if settings is not None:
                started[kind] = PipInstall(PACKAGE, root / "site", settings)
        else:
            bundle = os.path.abspath(viapath.find_library()) if kind == "bundled" else None
            started[kind] = PipInstall(copy_outside_the_tree(root), root / "site",
                                       {"VIAPATH_BUNDLE_LIBRARY": bundle} if bundle else {})
    yield started
    for install in started.values():
        install.stop()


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


@installs_package("bundled")
def test_installed_package_with_bundled_library(installs, tmp_path):
    library = os.path.abspath(viapath.find_library())
    site = installs["bundled"].site()
    found = assert_routes_with_bundled_library(tmp_path, site)
    assert open(found, "rb").read() == open(library, "rb").read()
    metadata = open(next(site.glob("viapath-*.dist-info")) / "METADATA").read()
    assert "version" in metadata.lower()
    assert "\nLicense: MIT\n" in metadata
    assert "Classifier: License :: OSI Approved :: MIT License" in metadata
    assert open(site / "viapath" / "LICENSE").read() == open(os.path.join(TREE, "LICENSE")).read()


@installs_package("none")
def test_installed_package_without_a_library(installs, tmp_path):
    site = installs["none"].site()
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


@installs_package("tree")
def test_installed_from_the_source_tree_bundles_its_build(installs, tmp_path):
    """pip install ./bindings/python, as the README says, after the CMake build."""
    library = os.path.realpath(viapath.find_library())
    if "tree" not in installs:
        pytest.skip("the library under test is not in a CMake build directory")
    site = installs["tree"].site()
    found = assert_routes_with_bundled_library(tmp_path, site)
    assert open(found, "rb").read() == open(library, "rb").read()
    assert "Root-Is-Purelib: false" in open(next(site.glob("viapath-*.dist-info")) / "WHEEL").read()
