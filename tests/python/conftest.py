"""What the module's tests share."""
import os

import pytest


@pytest.fixture(scope="session")
def bench_text():
    """The benchmark text (Chinese manual pages), when the build made it."""
    path = os.environ.get("CIPIN_BENCH_TEXT")
    if not path:
        pytest.skip("CIPIN_BENCH_TEXT names no benchmark text")
    with open(path, encoding="utf-8") as f:
        return f.read()
