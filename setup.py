"""pip's build of the Python package: the compiled half, cordic._cordic, is
the CMake target cordic_python, configured here with the engine and the
package alone (no programs, no tests), built, and placed where setuptools
packs the extension.  The version is the project's, read from
CMakeLists.txt, where the programs take theirs."""
import os
import pathlib
import re
import subprocess
import sys

try:
    import pybind11
except ImportError:
    # pip with --no-build-isolation checks no build requirement, and offline it
    # could fetch none: say what this interpreter lacks instead of a traceback.
    sys.exit(
        f"cordic: building the module needs pybind11 for {sys.executable}, which has none. "
        "Debian's python3-pybind11 and python3-numpy serve /usr/bin/python3: build in "
        "'/usr/bin/python3 -m venv --system-site-packages' (see the README)."
    )
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

TOP = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (TOP / "CMakeLists.txt").read_text()
    return re.search(r"^project\(\w+ VERSION ([0-9.]+)", text, re.M).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(TOP), "-B", str(build), "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DCORDIC_PROGRAMS=OFF", "-DCORDIC_INSTALL=OFF", "-DBUILD_TESTING=OFF",
            "-DCORDIC_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "cordic_python", "-j", jobs], check=True)
        built = next((build / "python" / "cordic").glob("_cordic*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


setup(
    version=project_version(),
    ext_modules=[Extension("cordic._cordic", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
