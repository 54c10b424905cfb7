#!/usr/bin/python3
"""Opens every page of the built module guide in headless Chromium from file:// and checks what a
reader would meet: no console error, every picture loaded, every sound loaded with the duration
of its file, every link resolved, a page for every deliverable whose pin table equals
`modhost info --json`. Keeps screenshots of the index and of one module page.
Prints one line per fault and "N passed, M failed" (pages checked, pages with faults)."""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide_browser as gb  # noqa: E402

SCREENSHOT_PAGE = "audio_osc_a.html"


def module_info(modhost, deliverable):
    r = subprocess.run([modhost, "info", deliverable, "--json"], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"modhost info {deliverable} failed: {r.stderr.strip()}")
    return json.loads(r.stdout)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--docs", required=True, help="the built guide (build/docs)")
    ap.add_argument("--modhost", required=True)
    ap.add_argument("--deliverables", required=True, help="comma-separated: every one needs a page")
    args = ap.parse_args()
    docs = os.path.abspath(args.docs)
    deliverables = [d for d in args.deliverables.split(",") if d]
    pages = sorted(glob.glob(os.path.join(docs, "*.html")))
    faults = {}

    def fault(page, text):
        faults.setdefault(os.path.basename(page), []).append(text)

    for name in ["index"] + deliverables:
        if not os.path.isfile(os.path.join(docs, name + ".html")):
            fault(name + ".html", "missing page")
    shots = os.path.join(docs, "screenshots")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)

    driver, profile = gb.launch()
    page_links, ids = {}, {}
    try:
        for page in pages:
            for message in gb.open_page(driver, page):
                fault(page, "console: " + message)
            for src in gb.broken_images(driver):
                fault(page, f"picture {src} did not load")
            for problem in gb.audio_problems(driver):
                fault(page, problem)
            page_links[page] = gb.links(driver)
            ids[os.path.abspath(page)] = gb.element_ids(driver)
            name = os.path.splitext(os.path.basename(page))[0]
            if name in deliverables:
                for problem in gb.pin_table_problems(gb.pin_rows(driver), module_info(args.modhost, name)):
                    fault(page, problem)
            if os.path.basename(page) in ("index.html", SCREENSHOT_PAGE):
                gb.screenshot(driver, os.path.join(shots, name + ".png"))
        for page, problem in gb.link_problems(page_links, ids):
            fault(page, problem)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    for page, texts in sorted(faults.items()):
        for t in texts:
            print(f"{page}: {t}")
    checked = len(set(os.path.basename(p) for p in pages) | set(faults))
    print(f"{checked - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
