#!/usr/bin/env python3
"""Reads the reports of one pakrun-cli call as a CI system would and checks them against
what the call did. The JUnit XML goes through junitparser (Debian's python3-junitparser),
the JSON through the json module.

    check_reports.py REPORT.xml REPORT.json EXPECTED.json

EXPECTED.json lists the scripts in order: {"file", "outcome", "exit", "error_line",
"steps": [{"line", "command", "status", "bytes", "min_ms", "max_ms"}]}. Prints one line
per fault and exits 1 when there is any.
"""
import datetime
import json
import sys

import junitparser

FAILURE_TYPES = {"timeout", "cancelled"}
ERROR_TYPES = {"script-error", "port-failed", "out-of-memory"}

faults = []


def fault(text):
    faults.append(text)


def check_junit(path, expected):
    xml = junitparser.JUnitXml.fromfile(path)
    suites = list(xml)
    if len(suites) != 1 or suites[0].name != "pakrun":
        fault(f"junit: want one testsuite 'pakrun', got {[s.name for s in suites]}")
        return
    suite = suites[0]
    cases = list(suite)
    if [c.name for c in cases] != [e["file"].split("/")[-1] for e in expected]:
        fault(f"junit: test cases {[c.name for c in cases]}")
        return
    if suite.tests != len(expected):
        fault(f"junit: tests={suite.tests}")
    want_failures = sum(e["outcome"] in FAILURE_TYPES for e in expected)
    want_errors = sum(e["outcome"] in ERROR_TYPES for e in expected)
    if suite.failures != want_failures or suite.errors != want_errors:
        fault(f"junit: failures={suite.failures} errors={suite.errors}")
    for case, want in zip(cases, expected):
        if case.classname != "pakrun":
            fault(f"junit {case.name}: classname {case.classname}")
        if case.time is None or case.time < 0:
            fault(f"junit {case.name}: time {case.time}")
        results = list(case.result)
        if want["outcome"] == "finished":
            if results:
                fault(f"junit {case.name}: results {results}")
        else:
            kind = junitparser.Failure if want["outcome"] in FAILURE_TYPES else junitparser.Error
            if len(results) != 1 or not isinstance(results[0], kind) or results[0].type != want["outcome"]:
                fault(f"junit {case.name}: results {[(type(r).__name__, r.type) for r in results]}")
            elif f":{want['error_line']}: " not in (results[0].message or ""):
                fault(f"junit {case.name}: message {results[0].message!r} names no line {want['error_line']}")
        if want["steps"] and "Pakrun - 実行結果" not in (case.system_out or ""):
            fault(f"junit {case.name}: no log in system-out")


def parse_time(text):
    return datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))


def check_json(path, expected):
    with open(path, encoding="utf-8") as file:
        report = json.load(file)
    scripts = report["scripts"]
    if [s["file"] for s in scripts] != [e["file"] for e in expected]:
        fault(f"json: files {[s['file'] for s in scripts]}")
        return
    for script, want in zip(scripts, expected):
        name = script["file"]
        for key in ("outcome", "exit"):
            if script[key] != want[key]:
                fault(f"json {name}: {key} {script[key]!r}, want {want[key]!r}")
        for key in ("device", "settings"):
            if not isinstance(script[key], str) or not script[key]:
                fault(f"json {name}: {key} {script[key]!r}")
        started, ended = parse_time(script["started"]), parse_time(script["ended"])
        if "." not in script["started"] or ended < started:
            fault(f"json {name}: started {script['started']} ended {script['ended']}")
        error = script["error"]
        if want["outcome"] == "finished":
            if error is not None:
                fault(f"json {name}: error {error}")
        elif error is None or error["line"] != want["error_line"] or not error["message"]:
            fault(f"json {name}: error {error}")
        check_steps(name, script["steps"], want["steps"], (ended - started).total_seconds() * 1000)


def check_steps(name, steps, wanted, run_ms):
    if len(steps) != len(wanted):
        fault(f"json {name}: {len(steps)} steps, want {len(wanted)}: {steps}")
        return
    total = 0.0
    for step, want in zip(steps, wanted):
        for key in ("line", "command", "status", "bytes"):
            if step[key] != want[key]:
                fault(f"json {name} line {step['line']}: {key} {step[key]!r}, want {want[key]!r}")
        ms = step["ms"]
        if not isinstance(ms, (int, float)) or not want["min_ms"] <= ms <= want["max_ms"]:
            fault(f"json {name} line {step['line']}: ms {ms!r} not in [{want['min_ms']}, {want['max_ms']}]")
        else:
            total += ms
    if total > run_ms + 1:
        fault(f"json {name}: the steps take {total} ms, the run {run_ms} ms")


def main():
    xml_path, json_path, expected_path = sys.argv[1:4]
    with open(expected_path, encoding="utf-8") as file:
        expected = json.load(file)
    check_junit(xml_path, expected)
    check_json(json_path, expected)
    for text in faults:
        print(text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
