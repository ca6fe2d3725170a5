"""The examples of doc/python.md run and print what the page says: each
```python from FILE block is an excerpt of FILE, and the first ```text
block after it holds lines that FILE prints."""

import os
import pathlib
import re
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get("TAMRI_SOURCE_DIR", pathlib.Path(__file__).parents[2]))


def examples():
    """(file, excerpt, printed lines) for each example of the page."""
    text = (SOURCE / "doc" / "python.md").read_text()
    blocks = re.findall(r"^```(\w*)([^\n]*)\n(.*?)^```\s*$", text, re.S | re.M)
    found = []
    for lang, info, body in blocks:
        if lang == "python":
            source = re.fullmatch(r"\s*from\s+(\S+)\s*", info)
            assert source, f"a python block that is not an excerpt: {info!r}"
            found.append([source.group(1), body, None])
        elif lang == "text" and found and found[-1][2] is None and not body.startswith(">>>"):
            found[-1][2] = body
    return found


@pytest.mark.parametrize("file, excerpt, printed", examples(), ids=lambda v: str(v)[:40])
def test_example_prints_what_the_page_says(file, excerpt, printed):
    path = SOURCE / file
    lines = [line.strip() for line in path.read_text().splitlines()]
    wanted = [line.strip() for line in excerpt.strip("\n").splitlines()]
    assert any(lines[i:i + len(wanted)] == wanted for i in range(len(lines))), \
        f"doc/python.md's block is not an excerpt of {file}"
    ran = subprocess.run([sys.executable, str(path)], capture_output=True, text=True, timeout=120)
    assert ran.returncode == 0, ran.stderr
    out = [line.rstrip() for line in ran.stdout.splitlines()]
    assert printed is not None, f"no output shown for {file}"
    for line in printed.splitlines():
        if line.strip() and line.strip() != "...":
            assert line.rstrip() in out, f"{file} does not print {line!r}:\n{ran.stdout}"
