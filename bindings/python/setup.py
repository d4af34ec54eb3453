"""Builds the viapath package, with the native library inside it.

The version is the one in the source tree's CMakeLists.txt (or $VIAPATH_VERSION).
The library bundled into the package, which then finds it before any other:
  - VIAPATH_BUNDLE_LIBRARY=path: that built file;
  - VIAPATH_BUNDLE_LIBRARY=none: none (the library comes from elsewhere:
    VIAPATH_LIBRARY or the system's library path);
  - otherwise, inside the source tree, the library built through CMake: in
    $VIAPATH_BUILD_DIR, else build/linux when it is configured, else a build of
    its own in build/python. It is brought up to date first, so a changed
    source is never bundled stale. Outside a source tree there is nothing to
    build and the package holds no library (with a warning).
A package with a library is specific to its platform."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.normpath(os.path.join(HERE, "..", ".."))
BUNDLE = os.environ.get("VIAPATH_BUNDLE_LIBRARY", "")


def version():
    if os.environ.get("VIAPATH_VERSION"):
        return os.environ["VIAPATH_VERSION"]
    cmake = os.path.join(TREE, "CMakeLists.txt")
    try:
        with open(cmake, encoding="utf-8") as f:
            found = re.search(r"project\(\s*viapath\s+VERSION\s+([0-9.]+)", f.read())
    except OSError:
        found = None
    if not found:
        raise SystemExit("viapath: no version (build inside the source tree or set VIAPATH_VERSION)")
    return found.group(1)


def in_source_tree():
    return all(os.path.exists(os.path.join(TREE, p))
               for p in ("CMakeLists.txt", "src", "include"))


def bundles_a_library():
    if BUNDLE == "none":
        return False
    return bool(BUNDLE) or in_source_tree()


def cmake_build_dir():
    if os.environ.get("VIAPATH_BUILD_DIR"):
        return os.path.abspath(os.environ["VIAPATH_BUILD_DIR"])
    preset = os.path.join(TREE, "build", "linux")
    if sys.platform.startswith("linux") and os.path.isfile(os.path.join(preset, "CMakeCache.txt")):
        return preset
    return os.path.join(TREE, "build", "python")


def build_library():
    """Path of the library built (or brought up to date) through CMake."""
    cmake = shutil.which("cmake")
    if not cmake:
        raise SystemExit("viapath: cmake is needed to build the library into the package "
                         "(or set VIAPATH_BUNDLE_LIBRARY to a built library, or to none)")
    build = cmake_build_dir()
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        print("viapath: configuring the library in %s" % build, file=sys.stderr)
        subprocess.run([cmake, "-S", TREE, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DVIAPATH_TESTS=OFF"], check=True, stdout=sys.stderr)
    # On Windows viapath_ext.dll: the nine functions and the extended interface.
    target, name = ("viapath_ext", "viapath_ext.dll") if os.name == "nt" else \
        ("viapath", "libviapath.so")
    print("viapath: building %s in %s" % (target, build), file=sys.stderr)
    subprocess.run([cmake, "--build", build, "--target", target], check=True, stdout=sys.stderr)
    path = os.path.realpath(os.path.join(build, name))
    if not os.path.isfile(path):
        raise SystemExit("viapath: the build in %s made no %s" % (build, name))
    return path


def library_to_bundle():
    if not bundles_a_library():
        if BUNDLE != "none":
            print("viapath: warning: no source tree to build the library from: the package "
                  "holds none (set VIAPATH_BUNDLE_LIBRARY to a built one)", file=sys.stderr)
        return None
    if BUNDLE:
        if not os.path.isfile(BUNDLE):
            raise SystemExit("VIAPATH_BUNDLE_LIBRARY: no such file: %s" % BUNDLE)
        return BUNDLE
    return build_library()


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        package = os.path.join(self.build_lib, "viapath")
        licence = os.path.join(TREE, "LICENSE")
        if os.path.isfile(licence):  # the package carries its licence's text
            shutil.copyfile(licence, os.path.join(package, "LICENSE"))
        else:
            print("viapath: warning: no LICENSE beside the source tree's CMakeLists.txt")
        # The build folder outlives a build: a library an earlier one bundled
        # would otherwise go into this package too, bundled or not.
        for name in os.listdir(package):
            if name.startswith("libviapath.so") or name.endswith(".dll"):
                os.remove(os.path.join(package, name))
        library = library_to_bundle()
        if library:
            target = os.path.join(package, _bundled_name(library))
            shutil.copyfile(library, target)
            shutil.copymode(library, target)


def _bundled_name(path):
    # libviapath.so.0.2.0 or a renamed copy is looked for under its plain name.
    name = os.path.basename(path)
    if name.startswith("libviapath.so"):
        return "libviapath.so"
    return name


class MaybePlatformSpecific(Distribution):
    def has_ext_modules(self):
        return bundles_a_library()


setup(version=version(), packages=["viapath"], cmdclass={"build_py": BuildWithLibrary},
      distclass=MaybePlatformSpecific)
