#!/usr/bin/env python3
"""scripts/check-graph on a small tree: it passes a one-way tree and fails on each kind of tie."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-graph")

# core <- domain <- session <- features; meetings uses documents; documents/ui has two screens.
TREE = {
    "core/util/clock.h": "",
    "domain/meeting.h": '#include "core/util/clock.h"\n',
    "session/session_clock.h": '#include "domain/meeting.h"\n',
    "features/documents/documents_providers.h": '#include "session/session_clock.h"\n',
    "features/documents/ui/library_screen.h": '#include "features/documents/documents_providers.h"\n',
    "features/documents/ui/library_screen.cpp": '#include "features/documents/ui/library_screen.h"\n'
                                                '#include "features/documents/ui/file_row.h"\n',
    "features/documents/ui/file_row.h": "",
    "features/meetings/meetings_providers.h": '#include "features/documents/documents_providers.h"\n',
    "features/meetings/ui/meetings_screen.cpp": '#include "features/meetings/meetings_providers.h"\n',
}
GRAPH = """# documents is used by meetings
quorvel_feature(documents)
quorvel_feature(meetings DEPENDS documents)
"""


class CheckGraph(unittest.TestCase):
    def run_checker(self, changes=None, graph=GRAPH):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**TREE, **(changes or {})}.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            graph_file = os.path.join(root, "features", "features.cmake")
            with open(graph_file, "w", encoding="utf-8") as f:
                f.write(graph)
            done = subprocess.run([sys.executable, CHECKER, "--src", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def assertFails(self, expected, changes=None, graph=GRAPH):
        status, output = self.run_checker(changes, graph)
        self.assertEqual(status, 1, output)
        self.assertIn(expected, output)

    def test_one_way_tree_passes(self):
        status, output = self.run_checker()
        self.assertEqual(status, 0, output)
        self.assertIn("features in a cycle:                       0", output)
        self.assertIn("directed edges between features:           1", output)

    def test_undeclared_include_fails(self):
        self.assertFails("features/documents/documents_providers.h: includes features/meetings/meetings_providers.h,"
                         " but documents does not declare meetings",
                         {"features/documents/documents_providers.h": '#include "features/meetings/meetings_providers.h"\n'})

    def test_new_cycle_fails_even_when_declared(self):
        changes = {"features/documents/documents_providers.h": '#include "features/meetings/meetings_providers.h"\n'}
        graph = GRAPH.replace("quorvel_feature(documents)", "quorvel_feature(documents DEPENDS meetings)")
        self.assertFails("the declared graph has a cycle: documents <-> meetings", changes, graph)
        status, output = self.run_checker(changes, graph)
        self.assertIn("features in a cycle:                       2  (documents meetings)", output)

    def test_tied_use_passes_and_is_reported_until_it_is_gone(self):
        changes = {"features/documents/documents_providers.h": '#include "features/meetings/meetings_providers.h"\n'}
        graph = GRAPH.replace("quorvel_feature(documents)", "quorvel_feature(documents TIED meetings)")
        status, output = self.run_checker(changes, graph)
        self.assertEqual(status, 0, output)
        self.assertIn("still in a cycle through TIED uses: documents meetings", output)
        self.assertFails("quorvel_feature(documents TIED meetings): no longer tied", graph=graph)

    def test_include_of_another_features_screen_fails(self):
        changes = {"features/meetings/ui/meetings_screen.cpp": '#include "features/documents/ui/library_screen.h"\n'}
        self.assertFails("includes features/documents/ui/library_screen.h of documents's ui/: open screens by route",
                         changes)
        graph = GRAPH.replace("DEPENDS documents", "DEPENDS documents UI documents")
        status, output = self.run_checker(changes, graph)
        self.assertEqual(status, 0, output)

    def test_files_of_a_folder_that_include_each_other_fail(self):
        changes = {"features/documents/ui/file_row.cpp": '#include "features/documents/ui/library_screen.h"\n'}
        self.assertFails("features/documents/ui: the files include each other: file_row <-> library_screen", changes)
        graph = GRAPH + "quorvel_known_file_cycles(features/documents/ui)\n"
        status, output = self.run_checker(changes, graph)
        self.assertEqual(status, 0, output)
        self.assertFails("quorvel_known_file_cycles(features/documents/ui): no cycle left there", graph=graph)

    def test_layer_that_includes_a_layer_above_fails(self):
        self.assertFails("domain/meeting.h: domain includes session/session_clock.h",
                         {"domain/meeting.h": '#include "session/session_clock.h"\n'})
        self.assertFails("session/session_clock.h: session includes features/documents/documents_providers.h",
                         {"session/session_clock.h": '#include "features/documents/documents_providers.h"\n'})
        self.assertFails("features/meetings/meetings_providers.h: logic includes features/documents/ui/file_row.h",
                         {"features/meetings/meetings_providers.h": '#include "features/documents/ui/file_row.h"\n'})

    def test_undeclared_feature_folder_fails(self):
        self.assertFails("features/votes: not declared", {"features/votes/vote.h": ""})


if __name__ == "__main__":
    unittest.main()
