#!/usr/bin/env python3
"""The layering check on small source trees, one made for each case."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# name|folder|qt|recurse|depends|private|exclusive
LAYERS = """\
base|base|0|0|||
engine|engine|0|0|base|Runtime.h|jsapi.h,js/
core|core|0|0|base,engine|Hidden.h|
core_ui|core/ui|1|0|core|Panel.h|
tests|tests|0|1|||
"""

# (case, file, its text, the expected fault or None for none)
CASES = [
    ("own header", "core/A.cpp", '#include "core/Hidden.h"', None),
    ("public header of a dependency", "core/A.cpp", '#include "engine/Vellumix.h"', None),
    ("relative include of a sibling", "engine/A.cpp", '#include "Runtime.h"', None),
    ("standard header", "base/A.cpp", "#include <string>", None),
    ("private header of a dependency", "core/A.cpp", '#include "engine/Runtime.h"',
     "private to engine/"),
    ("folder it does not depend on", "base/A.cpp", '#include "core/Model.h"',
     "does not depend on core/"),
    ("lower layer using a higher one", "core/A.cpp", '#include "core/ui/Window.h"',
     "does not depend on core/ui/"),
    ("path through ..", "core/A.cpp", '#include "../engine/Runtime.h"', 'through ".."'),
    ("Qt in the core", "core/A.cpp", "#include <QString>", "includes no Qt"),
    ("Qt module path in the core", "base/A.h", "#include <QtCore/QObject>", "includes no Qt"),
    ("Qt in a desktop folder", "core/ui/Panel.cpp", "#include <QWidget>", None),
    ("library owned by another folder", "core/A.cpp", "#include <jsapi.h>", "belongs to engine/"),
    ("library in its owner", "engine/Runtime.h", "#include <js/Value.h>", None),
    ("test code from a source folder", "core/A.cpp", '#include "tests/support/Folder.h"',
     "may not include test code"),
    ("test of a folder, its private header", "tests/core/ATest.cpp", '#include "core/Hidden.h"',
     None),
    ("test of another folder's private header", "tests/core/ATest.cpp",
     '#include "engine/Runtime.h"', "private to engine/"),
    ("test support", "tests/core/ATest.cpp", '#include "tests/support/Folder.h"', None),
    ("Qt in a test of core code", "tests/core/ATest.cpp", "#include <QTest>", "includes no Qt"),
    ("Qt in a test of a desktop folder", "tests/core/ui/PanelTest.cpp", "#include <QTest>", None),
    ("benchmark, any public header", "bench/speed/Bench.cpp", '#include "core/ui/Window.h"', None),
    ("code in the namespace", "core/A.h", "namespace kestor {\nint f();\n}", None),
    ("main using the namespace", "core/main.cpp", "using namespace kestor;\nint main() {}", None),
    ("code outside the namespace", "core/A.h", "// A.\nint f();", "outside namespace kestor"),
    ("record of the engine's interface", "engine/Vellumix.h", "struct Record {};", None),
    ("test code in the global namespace", "tests/core/ATest.cpp", "int f();", None),
]


def run_check(files, layers=LAYERS):
    with tempfile.TemporaryDirectory() as root:
        manifest = os.path.join(root, "layers.txt")
        with open(manifest, "w", encoding="utf-8") as f:
            f.write(layers)
        for relative, text in files.items():
            path = os.path.join(root, "src", relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text + "\n")
        checker = check_layering.Checker(os.path.join(root, "src"),
                                         check_layering.read_layers(manifest))
        checker.check_declarations()
        checker.check_public_headers()
        for relative in checker.source_files():
            checker.check_file(relative)
        return checker.faults


class CheckLayeringTest(unittest.TestCase):
    def test_includes(self):
        for case, relative, text, expected in CASES:
            with self.subTest(case):
                faults = run_check({relative: text})
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(expected, faults[0])
                    self.assertTrue(faults[0].startswith(relative + ":"), faults[0])

    def test_public_header_including_a_private_one_is_a_fault(self):
        faults = run_check({"core/Hidden.h": "#pragma once",
                            "core/Model.h": '#include "core/Hidden.h"'})
        self.assertEqual(len(faults), 1, faults)
        self.assertTrue(faults[0].startswith("core/Model.h:1:"), faults[0])
        self.assertIn("private to core/", faults[0])
        # Included relatively, the same.
        faults = run_check({"core/Hidden.h": "#pragma once", "core/Model.h": '#include "Hidden.h"'})
        self.assertEqual(len(faults), 1, faults)

    def test_dependency_cycle_is_a_fault(self):
        cyclic = LAYERS.replace("base|base|0|0||", "base|base|0|0|core|")
        faults = run_check({"base/A.cpp": "#include <string>"}, cyclic)
        self.assertTrue(any("cycle" in fault for fault in faults), faults)

    def test_unknown_dependency_is_a_fault(self):
        faults = run_check({}, LAYERS + "extra|extra|0|0|nowhere||\n")
        self.assertTrue(any("nowhere, which is no layer" in fault for fault in faults), faults)


if __name__ == "__main__":
    unittest.main()
