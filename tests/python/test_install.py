"""tamri installs as Python users install it: pip install from the source
tree, offline, into a venv that sees the system's numpy (Debian's pip
refuses to install into the system itself); the package then imports from
anywhere and gives the bits of the build tree's."""

import os
import pathlib
import subprocess
import sys


import tamri

SOURCE = pathlib.Path(os.environ.get("TAMRI_SOURCE_DIR", pathlib.Path(__file__).parents[2]))

PROBLEM = """
import tamri
res = tamri.minimize(lambda x: x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2], [1, 5, 5, 1],
                     bounds=[(1, 5)] * 4,
                     constraints=[{"type": "ineq", "fun": lambda x: x[0] * x[1] * x[2] * x[3] - 25},
                                  {"type": "eq", "fun": lambda x: x @ x - 40}])
print(tamri.__file__)
print(res.status, res.nfev, res.fun.hex(), *[v.hex() for v in res.x])
"""


def test_pip_install_into_a_venv(tmp_path):
    python = os.environ.get("TAMRI_PYTHON", sys.executable)
    env_dir = tmp_path / "venv"
    subprocess.run([python, "-m", "venv", "--system-site-packages", str(env_dir)], check=True)
    env_python = env_dir / "bin" / "python"
    env = dict(os.environ, TAMRI_PIP_BUILD=str(tmp_path / "pip-build"))
    env.pop("PYTHONPATH", None)
    done = subprocess.run([str(env_python), "-m", "pip", "install", "--no-build-isolation",
                           "--no-index", "--quiet", str(SOURCE)],
                          env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    ran = subprocess.run([str(env_python), "-c", PROBLEM], cwd=tmp_path, env=env,
                         capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr
    where, answer = ran.stdout.splitlines()
    assert where.startswith(str(env_dir))
    here = subprocess.run([sys.executable, "-c", PROBLEM], capture_output=True, text=True)
    assert answer == here.stdout.splitlines()[1]
