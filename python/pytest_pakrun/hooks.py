"""Hooks that a conftest.py may implement to steer the Pakrun runs."""

import pytest


@pytest.hookspec(firstresult=True)
def pytest_pakrun_device(config, item):
    """The device to run ``item``'s script on (a path, ``COMn`` or a device URL such as
    ``rfc2217://host:port``), or None for the ``--pakrun-device`` option or the
    ``PAKRUN_DEVICE`` environment variable. A lab whose fixtures know the board (labgrid's
    target, say) answers here."""
