#!/usr/bin/python3
"""The guide's build refuses to leave a broken guide: a missing render, a picture not drawn, a
pin without a description, a page naming a missing file or anchor each stop it with one line naming the fault, and no guide
(not even an older one) is left in place. Needs the build folder's modhost and example renders."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_DIR, "docs"))
import build_guide  # noqa: E402
from guide import contents  # noqa: E402
from guide.failure import GuideError  # noqa: E402
from guide.site_check import check_site  # noqa: E402

BUILD = os.environ.get("ZR_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))


class BuildRefuses(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="guide-build-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_a_missing_render_names_it_and_leaves_no_guide(self):
        build = os.path.join(self.dir, "build")
        os.makedirs(os.path.join(build, "examples"))
        os.symlink(os.path.join(BUILD, "bin"), os.path.join(build, "bin"))
        renders = sorted(n for n in os.listdir(os.path.join(BUILD, "examples")) if n.endswith(".wav"))
        self.assertTrue(renders, "no example renders in " + BUILD)
        for name in renders[1:]:
            os.symlink(os.path.join(BUILD, "examples", name), os.path.join(build, "examples", name))
        old = os.path.join(build, "docs")
        os.makedirs(old)
        open(os.path.join(old, "index.html"), "w").close()
        r = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "docs", "build_guide.py"), "--build", build],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertEqual(r.stderr.count("\n"), 1, r.stderr)
        self.assertIn("missing render", r.stderr)
        self.assertIn(renders[0], r.stderr)
        self.assertFalse(os.path.exists(old))

    def test_a_picture_not_drawn_is_named(self):
        saved = dict(contents.FIGURES)
        contents.FIGURES["vol_add_level_curve"] = lambda ctx, path: "a caption, but no file"
        try:
            with self.assertRaises(GuideError) as e:
                build_guide._draw(("figure", "vol_add_level_curve", None, os.path.join(self.dir, "x.png")))
        finally:
            contents.FIGURES.clear()
            contents.FIGURES.update(saved)
        self.assertIn("plot x.png was not written", str(e.exception))

    def test_a_pin_without_a_description_is_named(self):
        described = {"index": 0, "name": "In", "description": "The signal."}
        for blank in ("", "  \n", None):
            with self.subTest(blank=blank):
                info = {"pins": [described, {"index": 1, "name": "Gain", "description": blank}]}
                with self.assertRaises(GuideError) as e:
                    build_guide.check_descriptions({"sketch": info})
                self.assertIn('sketch: pin 1 "Gain" has no description', str(e.exception))
        build_guide.check_descriptions({"sketch": {"pins": [described]}})

    def test_a_page_naming_a_missing_file_or_anchor_is_named(self):
        cases = {
            '<img src="img/gone.png">': "<img> names img/gone.png, which is missing",
            '<audio src="audio/gone.wav"></audio>': "<audio> names audio/gone.wav, which is missing",
            '<a href="other.html#nowhere">x</a>': "has no id 'nowhere'",
            '<a href="https://example.org/">x</a>': "must work without a network",
        }
        with open(os.path.join(self.dir, "other.html"), "w") as f:
            f.write('<p id="here">here</p>')
        for body, says in cases.items():
            with self.subTest(body=body):
                with open(os.path.join(self.dir, "page.html"), "w") as f:
                    f.write(body)
                with self.assertRaises(GuideError) as e:
                    check_site(self.dir)
                self.assertIn("page.html", str(e.exception))
                self.assertIn(says, str(e.exception))
        with open(os.path.join(self.dir, "page.html"), "w") as f:
            f.write('<a href="other.html#here">x</a>')
        check_site(self.dir)


if __name__ == "__main__":
    unittest.main()
