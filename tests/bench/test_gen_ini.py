#!/usr/bin/env python3
"""Checks of the benchmark generator: same seed same bytes, and the shapes asked for."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GEN = os.path.join(ROOT, "bench", "gen_ini.py")


class GenIniTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def gen(self, name, *args):
        path = os.path.join(self.dir.name, name)
        subprocess.run([sys.executable, GEN, *args, "-o", path], check=True)
        with open(path, "rb") as f:
            return f.read()

    def lines(self, data):
        return data.decode("ascii").splitlines()

    def test_same_seed_same_bytes(self):
        args = ("ini", "--sections", "50", "--items", "20", "--comments", "0.2", "--no-eq",
                "0.05", "--dup-sections", "0.1", "--dup-items", "0.1", "--seed", "x")
        self.assertEqual(self.gen("a.ini", *args), self.gen("b.ini", *args))
        self.assertNotEqual(self.gen("a.ini", *args), self.gen("c.ini", *args[:-1], "y"))

    def test_counts_and_comment_share(self):
        lines = self.lines(self.gen("a.ini", "ini", "--sections", "200", "--items", "50",
                                    "--comments", "0.2"))
        headers = [l for l in lines if l.startswith("[")]
        items = [l for l in lines if "=" in l and not l.startswith((";", "#", "//", "["))]
        comments = [l for l in lines if l.startswith((";", "#", "//"))]
        self.assertEqual(len(headers), 200)
        self.assertEqual(len(items), 200 * 50)
        self.assertEqual(len(comments) + len(headers) + len(items), len(lines))
        self.assertAlmostEqual(len(comments) / len(lines), 0.2, delta=0.01)
        self.assertEqual({l[:1] for l in comments} >= {";", "#", "/"}, True)
        # Distinct section names ignoring case when no duplicates are asked for.
        self.assertEqual(len({h.lower() for h in headers}), 200)

    def test_lines_without_equals_and_empty_lines(self):
        lines = self.lines(self.gen("a.ini", "ini", "--sections", "100", "--items", "50",
                                    "--no-eq", "0.1", "--empty", "0.05"))
        plain = [l for l in lines if l and not l.startswith("[") and "=" not in l]
        self.assertAlmostEqual(len(plain) / len(lines), 0.1, delta=0.015)
        self.assertAlmostEqual(lines.count("") / len(lines), 0.05, delta=0.01)

    def test_duplicates(self):
        lines = self.lines(self.gen("a.ini", "ini", "--sections", "1000", "--items", "1",
                                    "--dup-sections", "0.3"))
        headers = [l.lower() for l in lines if l.startswith("[")]
        self.assertAlmostEqual(1 - len(set(headers)) / len(headers), 0.3, delta=0.05)
        lines = self.lines(self.gen("b.ini", "ini", "--sections", "1", "--items", "1000",
                                    "--dup-items", "0.3"))
        names = [l.split("=", 1)[0] for l in lines if "=" in l]
        self.assertAlmostEqual(1 - len(set(names)) / len(names), 0.3, delta=0.05)

    def test_line_breaks_and_mark(self):
        data = self.gen("a.ini", "ini", "--sections", "3", "--items", "3", "--crlf", "--bom")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf["))
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
        data = self.gen("b.ini", "ini", "--sections", "3", "--items", "3")
        self.assertNotIn(b"\r", data)

    def test_one_name(self):
        lines = self.lines(self.gen("a.ini", "ini", "--sections", "40", "--items", "2",
                                    "--one-name", "Shared"))
        self.assertEqual([l for l in lines if l.startswith("[")], ["[Shared]"] * 40)

    def test_template_shares_and_order(self):
        src = self.gen("src.ini", "ini", "--sections", "100", "--items", "40")
        src_lines = self.lines(src)
        source_items = {}
        current = None
        for l in src_lines:
            if l.startswith("["):
                current = source_items.setdefault(l[1:-1], [])
            else:
                current.append(l.split("=", 1)[0])
        path = os.path.join(self.dir.name, "src.ini")
        tpl = self.lines(self.gen("tpl.ini", "template", "--from", path, "--section-share",
                                  "0.5", "--item-share", "0.25"))
        sections = [l[1:-1] for l in tpl if l.startswith("[")]
        self.assertEqual(len(sections), 50)
        self.assertTrue(set(sections) <= set(source_items))
        # Shuffled, not in file order.
        file_order = [s for s in source_items if s in set(sections)]
        self.assertNotEqual(sections, file_order)
        current = None
        counts = {}
        for l in tpl:
            if l.startswith("["):
                current = l[1:-1]
                counts[current] = 0
            else:
                self.assertIn(l[:-1], source_items[current])
                counts[current] += 1
        self.assertEqual(set(counts.values()), {10})
        self.assertEqual(self.gen("tpl.ini", "template", "--from", path),
                         self.gen("tpl2.ini", "template", "--from", path))


if __name__ == "__main__":
    unittest.main()
