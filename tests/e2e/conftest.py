import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import harness  # noqa: E402


def pytest_addoption(parser):
    parser.addoption("--exe", required=True, help="path of zelkovar.exe")
    parser.addoption("--poke", default=None, help="path of poke.exe (the task bar's stand-in)")
    parser.addoption("--pm-only-exe", default=None,
                     help="path of zelkovar.exe built with the test-only manifest (dpiAware true/pm alone)")


@pytest.fixture
def exe(request):
    return Path(request.config.getoption("--exe")).resolve()


@pytest.fixture
def desk(request):
    d = harness.Desk(poke=request.config.getoption("--poke"))
    try:
        yield d
    finally:
        d.close()


@pytest.fixture
def program(desk, exe):
    return harness.Program(desk, exe)
