#!/usr/bin/env python3
"""Checks that every include of the sources runs down the layers, never up.

Each folder of src/ may include its own headers and those of the folders below it; the
engine (script, log, run) includes no Qt header, and the layers without widgets no header
of Qt Widgets or Qt Gui. The linker catches an upward use of a function; this catches an
upward include of a header that needs no linking (an inline function, an enum, a constant).

  check_includes.py SRC_DIR [QT_INCLUDE_DIR]   check the tree; exit 1 naming each wrong include
  check_includes.py --self-test                 show that wrong includes are caught
"""

import pathlib
import re
import sys
import tempfile

ENGINE = {"script", "log", "run"}

# The folders each folder may include besides its own, one layer at a time.
BELOW = {
    "script": set(),
    "log": {"script"},
    "run": {"script", "log"},
    "lang": ENGINE,
    "text": ENGINE | {"lang"},
    "serial": ENGINE | {"lang", "text"},
    "session": ENGINE | {"lang", "text", "serial"},
    "res": set(),
    "shell": ENGINE | {"lang", "text", "serial", "res"},
    "dlg": ENGINE | {"lang", "text", "serial", "res", "shell"},
    "doc": ENGINE | {"lang", "text", "serial", "res", "shell", "session", "dlg"},
    "app": ENGINE | {"lang", "text", "serial", "res", "shell", "session", "dlg", "doc"},
    "cli": ENGINE | {"lang", "text", "serial", "session"},
}
# The layers that may use Qt Widgets and Qt Gui.
WIDGET_LAYERS = {"res", "shell", "dlg", "doc", "app"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def gui_headers(qt_include_dir):
    """The names of Qt Widgets' and Qt Gui's headers (QWidget, QtWidgets/QWidget, ...)."""
    names = set()
    if qt_include_dir is None:
        return names
    for module in ("QtWidgets", "QtGui"):
        folder = pathlib.Path(qt_include_dir) / module
        if not folder.is_dir():
            raise SystemExit(f"check_includes.py: no {module} headers in {qt_include_dir}")
        for header in folder.iterdir():
            names.add(header.name)
            names.add(f"{module}/{header.name}")
    return names


def wrong_includes(src_dir, gui_names):
    """Each include of src_dir that runs upward, as "FILE:LINE: text"."""
    src = pathlib.Path(src_dir)
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent.parent != src:
            continue
        layer = path.parent.name
        if layer not in BELOW:
            faults.append(f"{path}:1: folder {layer} has no place in the layers")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            quote, name = match.groups()
            where = f"{path}:{line}"
            if quote == '"' and "/" in name:
                target = name.split("/", 1)[0]
                if target in BELOW and target != layer and target not in BELOW[layer]:
                    faults.append(f'{where}: {layer} includes "{name}" of the layer {target} above it')
            elif quote == "<" and layer in ENGINE and name.startswith("Q"):
                faults.append(f"{where}: the engine ({layer}) includes the Qt header <{name}>")
            elif quote == "<" and layer not in WIDGET_LAYERS and name in gui_names:
                faults.append(f"{where}: {layer} has no widgets but includes <{name}>")
    return faults


def self_test():
    """Plants good and wrong includes in a small tree and checks the verdict on each."""
    cases = [
        ("dlg", '#include "shell/CommandIds.h"\n', None),
        ("app", '#include "doc/PakrunDoc.h"\n#include <QMainWindow>\n', None),
        ("dlg", '#include "app/MainFrame.h"\n', 'dlg includes "app/MainFrame.h" of the layer app above it'),
        ("serial", '#include "session/RunSession.h"\n', "of the layer session above it"),
        ("run", '#include "serial/PortMap.h"\n', "of the layer serial above it"),
        ("script", "#include <string>\n#include <QString>\n", "the engine (script) includes the Qt header <QString>"),
        ("session", "#include <QWidget>\n", "session has no widgets but includes <QWidget>"),
        ("cli", "#include <QtWidgets/QMessageBox>\n", "cli has no widgets but includes <QtWidgets/QMessageBox>"),
        ("gadgets", "\n", "folder gadgets has no place in the layers"),
    ]
    gui_names = {"QWidget", "QMainWindow", "QtWidgets/QMessageBox"}
    failed = 0
    for layer, text, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp) / layer
            folder.mkdir()
            (folder / "Sample.h").write_text("#pragma once\n" + text, encoding="utf-8")
            faults = wrong_includes(tmp, gui_names)
        if expected is None and faults:
            print(f"FAIL: {layer} {text!r} was refused: {faults}")
            failed += 1
        elif expected is not None and not any(expected in fault and ":" in fault for fault in faults):
            print(f"FAIL: {layer} {text!r} was not refused with {expected!r}: {faults}")
            failed += 1
    print(f"{len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = wrong_includes(argv[1], gui_headers(argv[2] if len(argv) == 3 else None))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
