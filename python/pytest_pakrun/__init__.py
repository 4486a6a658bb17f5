"""Pakrun scripts as pytest test items.

Each script that pytest collects (by the naming rule ``pakrun_files`` or the list
``pakrun_scripts`` of the pytest configuration) becomes one test that runs the script with
``pakrun-cli`` on the device given by ``--pakrun-device`` or ``PAKRUN_DEVICE``. A run that
does not finish fails the test with the line, its command and the message; the run's log
is attached to the test's report. See ``pytest_pakrun.plugin``.
"""
