"""Builds tamri's extension tamri._tamri with the project's CMake
(TAMRI_PYTHON_ONLY: the solver, the front end and the extension, with the
flags that keep the arithmetic exact) for the interpreter that runs pip;
the metadata is in pyproject.toml."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# setuptools' own folder, away from build/ (the tree's CMake build);
# TAMRI_PIP_BUILD names another (the install test's, in its scratch).
BUILD_BASE = os.environ.get("TAMRI_PIP_BUILD", str(ROOT / "build-python"))
os.makedirs(BUILD_BASE, exist_ok=True)


def version():
    """The version the public header states, as for every other package."""
    header = (ROOT / "solver" / "include" / "tamri" / "cobyla.h").read_text()
    parts = [re.search(rf"#define TAMRI_VERSION_{p} (\d+)", header).group(1)
             for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


class cmake_build_ext(build_ext):
    def build_extension(self, ext):
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DTAMRI_PYTHON_ONLY=ON", "-DTAMRI_INSTALL=OFF",
            f"-DPython_EXECUTABLE={sys.executable}"], stdout=subprocess.DEVNULL)
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_tamri", "-j", jobs])
        built = next((build / "python" / "tamri").glob("_tamri*" + os.path.splitext(target.name)[1]))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=version(),
    packages=["tamri"],
    package_dir={"": "python"},
    package_data={"tamri": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("tamri._tamri", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
    zip_safe=False,
)
