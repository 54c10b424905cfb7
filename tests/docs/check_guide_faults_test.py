#!/usr/bin/python3
"""The guide's browser checks against small pages with one fault each: each fault is reported,
and a sound page is not. Runs one headless Chromium for all cases."""
import os
import shutil
import sys
import tempfile
import unittest

import numpy as np
import soundfile
from matplotlib import image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "docs"))
import guide_browser as gb  # noqa: E402
from guide import pages  # noqa: E402

INFO = {"pins": [
    {"index": 0, "name": "Pitch", "direction": "in", "datatype": "audio", "default": "5.000", "flags": 0,
     "description": "5 V is 440 Hz."},
    {"index": 1, "name": "Out", "direction": "out", "datatype": "audio", "default": None, "flags": 0,
     "description": "The <wave> & its \"level\"."},
    {"index": 2, "name": "Freq Limit (Hz)", "direction": "in", "datatype": "audio", "default": "20000",
     "range": {"upper": 22050.0, "lower": 100.0}, "flags": 0, "description": "Harmonics above it are removed."},
    {"index": 3, "name": "Harmonics", "direction": "in", "datatype": "list", "default": "1",
     "list": [{"text": "1", "value": 0}, {"text": "\t\t\t\t\t2", "value": 1}, {"text": "3\t", "value": 2}], "flags": 0,
     "description": "How many."},
    {"index": 4, "name": "", "direction": "parameter", "datatype": "audio", "default": "", "flags": 0,
     "description": "No plug."},
]}


def page(body):
    return f'<!doctype html><html><head><meta charset="utf-8"><title>t</title></head><body>{body}</body></html>'


class Faults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="guide-faults-")
        image.imsave(os.path.join(cls.dir, "good.png"), np.eye(8))
        soundfile.write(os.path.join(cls.dir, "good.wav"), np.zeros((36000, 2), dtype=np.float32), 48000,
                        subtype="FLOAT")
        for name in ("corrupt.png", "corrupt.wav"):
            with open(os.path.join(cls.dir, name), "w") as f:
                f.write("not what the name says")
        cls.driver, cls.profile = gb.launch()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def write(self, name, body):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(page(body))
        return path

    def test_a_sound_page_has_no_fault(self):
        path = self.write("good.html", '<img src="good.png"><audio preload="metadata" src="good.wav"></audio>'
                                       '<a href="other.html#here">other</a><a href="good.html">self</a>')
        other = self.write("other.html", '<p id="here">here</p>')
        self.assertEqual(gb.open_page(self.driver, path), [])
        self.assertEqual(gb.broken_images(self.driver), [])
        self.assertEqual(gb.audio_problems(self.driver), [])
        found = {path: gb.links(self.driver)}
        gb.open_page(self.driver, other)
        ids = {path: set(), other: gb.element_ids(self.driver)}
        self.assertEqual(gb.link_problems(found, ids), [])

    def test_pictures_that_do_not_load(self):
        for src in ("missing.png", "corrupt.png"):
            with self.subTest(src=src):
                gb.open_page(self.driver, self.write("picture.html", f'<img src="{src}">'))
                self.assertEqual(gb.broken_images(self.driver), [src])

    def test_console_errors(self):
        cases = {"console.error": '<script>console.error("a fault of the page")</script>',
                 "an exception": "<script>noSuchFunction()</script>",
                 "a missing style sheet": '<link rel="stylesheet" href="missing.css">'}
        for what, body in cases.items():
            with self.subTest(what=what):
                self.assertTrue(gb.open_page(self.driver, self.write("console.html", body)))

    def test_sounds_that_do_not_load(self):
        for src in ("missing.wav", "corrupt.wav"):
            with self.subTest(src=src):
                gb.open_page(self.driver, self.write("sound.html", f'<audio preload="metadata" src="{src}"></audio>'))
                problems = gb.audio_problems(self.driver)
                self.assertEqual(len(problems), 1)
                self.assertIn(src + " did not load", problems[0])

    def test_links_that_do_not_resolve(self):
        path = self.write("links.html", '<a href="gone.html">a</a><a href="good.html#nowhere">b</a>'
                                        '<a href="https://example.org/">c</a>')
        gb.open_page(self.driver, path)
        found = {path: gb.links(self.driver)}
        problems = [p for _, p in gb.link_problems(found, {os.path.join(self.dir, "good.html"): {"x"}})]
        self.assertEqual(len(problems), 3, problems)
        self.assertIn("gone.html names a missing file", problems[0])
        self.assertIn("good.html#nowhere names no element", problems[1])
        self.assertIn("leaves the guide", problems[2])

    def test_pin_tables_read_back_as_the_module_declares_them(self):
        gb.open_page(self.driver, self.write("pins.html", pages.pin_table(INFO)))
        rows = gb.pin_rows(self.driver)
        self.assertEqual(gb.pin_table_problems(rows, INFO), [])

        def changed(index, **fields):
            info = {"pins": [dict(p) for p in INFO["pins"]]}
            info["pins"][index].update(fields)
            return info

        faults = {
            "a default": (changed(0, default="4.000"), "default shown as '5.000'"),
            "a missing default": (changed(1, default="0"), "default shown as None"),
            "a range": (changed(2, range={"upper": 22050.0, "lower": 1.0}), "range shown as 100..22050"),
            "a list entry": (changed(3, list=INFO["pins"][3]["list"][:2] + [{"text": "3", "value": 2}]),
                             "list entries"),
            "a name": (changed(4, name="Zero"), "name shown as ''"),
            "a direction": (changed(1, direction="in"), "direction shown as 'out'"),
            "a pin more": ({"pins": INFO["pins"] + [dict(INFO["pins"][0], index=5)]}, "shows 5 pins"),
            "a description": (changed(2, description="Harmonics below it are removed."),
                              "description shown as 'Harmonics above it are removed.'"),
            "no description": (changed(3, description=""), "gives no description"),
        }
        for what, (info, says) in faults.items():
            with self.subTest(what=what):
                problems = gb.pin_table_problems(rows, info)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(says, problems[0])


if __name__ == "__main__":
    unittest.main()
