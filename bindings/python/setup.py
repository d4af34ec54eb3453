"""Builds the viapath package. The version is the one in the source tree's
CMakeLists.txt (or $VIAPATH_VERSION). VIAPATH_BUNDLE_LIBRARY=path copies that
built library into the package, which then finds it before any other, and
makes the wheel specific to the platform."""
import os
import re
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.normpath(os.path.join(HERE, "..", ".."))
BUNDLE = os.environ.get("VIAPATH_BUNDLE_LIBRARY")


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


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        licence = os.path.join(TREE, "LICENSE")
        if os.path.isfile(licence):  # the package carries its licence's text
            shutil.copyfile(licence, os.path.join(self.build_lib, "viapath", "LICENSE"))
        else:
            print("viapath: warning: no LICENSE beside the source tree's CMakeLists.txt")
        if BUNDLE:
            if not os.path.isfile(BUNDLE):
                raise SystemExit("VIAPATH_BUNDLE_LIBRARY: no such file: %s" % BUNDLE)
            target = os.path.join(self.build_lib, "viapath", _bundled_name(BUNDLE))
            shutil.copyfile(BUNDLE, target)
            shutil.copymode(BUNDLE, target)


def _bundled_name(path):
    # libviapath.so.0.2.0 or a renamed copy is looked for under its plain name.
    name = os.path.basename(path)
    if name.startswith("libviapath.so"):
        return "libviapath.so"
    return name


class MaybePlatformSpecific(Distribution):
    def has_ext_modules(self):
        return bool(BUNDLE)


setup(version=version(), packages=["viapath"], cmdclass={"build_py": BuildWithLibrary},
      distclass=MaybePlatformSpecific)
