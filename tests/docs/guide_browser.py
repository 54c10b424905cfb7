"""Headless Chromium (Debian's chromium, driven through chromium-driver by Selenium) and what the
guide's test looks at on a page: console errors, pictures, sounds, links and pin tables (with
every pin's description).

Selenium over chromedriver is the driver because both are Debian packages of the same Chromium
release, WebDriver waits for a page's load event itself, and the browser log carries console
errors and failed loads without a protocol client of our own."""
import base64
import os
import tempfile
import time
from urllib.parse import unquote, urlsplit

import soundfile
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
AUDIO_WAIT_S = 20.0


def launch(width=1280, height=900):
    profile = tempfile.mkdtemp(prefix="guide-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 f"--window-size={width},{height}", "--autoplay-policy=user-gesture-required"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options), profile


def file_url(path):
    return "file://" + os.path.abspath(path)


def url_path(url):
    return unquote(urlsplit(url).path)


def open_page(driver, path):
    """Loads a page (WebDriver returns after its load event) and returns its console errors,
    which include pictures, sounds or style sheets that failed to load."""
    driver.get_log("browser")  # drop what an earlier page left
    driver.get(file_url(path))
    return [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]


def broken_images(driver):
    return driver.execute_script(
        "return [...document.images].filter(i => !i.complete || i.naturalWidth === 0)"
        ".map(i => i.getAttribute('src'));")


def audio_durations(driver):
    """[(src, resolved path, duration or None, error code or None)] once every audio element has
    its metadata or has failed (or the wait is over)."""
    deadline = time.monotonic() + AUDIO_WAIT_S
    while True:
        state = driver.execute_script(
            "return [...document.querySelectorAll('audio')].map(a => [a.getAttribute('src'), a.currentSrc || a.src,"
            " a.readyState, a.duration, a.error ? a.error.code : null]);")
        if all(ready >= 1 or error is not None for _, _, ready, _, error in state) or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    return [(src, url_path(url), duration if ready >= 1 else None, error) for src, url, ready, duration, error in state]


def audio_problems(driver):
    problems = []
    for src, path, duration, error in audio_durations(driver):
        if error is not None or duration is None:
            problems.append(f"audio {src} did not load (error {error})")
            continue
        expected = soundfile.info(path).duration
        if abs(duration - expected) > 0.002:
            problems.append(f"audio {src} reports {duration:.4f} s, the file holds {expected:.4f} s")
    return problems


def links(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('a[href]')].map(a => [a.getAttribute('href'), a.href]);")


def element_ids(driver):
    return set(driver.execute_script("return [...document.querySelectorAll('[id]')].map(e => e.id);"))


def link_problems(page_links, ids_by_page):
    """Every link of every page, against the files on disk and the ids of the pages visited:
    [(page, problem)]."""
    problems = []
    for page, found in page_links.items():
        for href, url in found:
            parts = urlsplit(url)
            if parts.scheme != "file":
                problems.append((page, f"link {href} leaves the guide"))
                continue
            target = unquote(parts.path)
            if not os.path.isfile(target):
                problems.append((page, f"link {href} names a missing file"))
            elif parts.fragment:
                ids = ids_by_page.get(os.path.abspath(target))
                if ids is None or parts.fragment not in ids:
                    problems.append((page, f"link {href} names no element of its page"))
    return problems


PIN_ROWS_JS = """
return [...document.querySelectorAll('table.pins tbody tr')].map(tr => {
  const text = sel => { const e = tr.querySelector(sel); return e ? e.textContent : null; };
  return {index: text('.pin-index'), name: text('.pin-name'), description: text('.pin-description'),
          direction: text('.pin-direction'),
          kind: text('.pin-kind'), defaultAbsent: tr.querySelector('.pin-default').classList.contains('absent'),
          default: text('.pin-default .default-text'), lower: text('.pin-range .lower'),
          upper: text('.pin-range .upper'),
          entries: [...tr.querySelectorAll('.pin-list li')].map(li =>
            [li.querySelector('.entry-text').textContent, li.querySelector('.entry-value').textContent])};
});
"""


def pin_rows(driver):
    return driver.execute_script(PIN_ROWS_JS)


def pin_table_problems(rows, info):
    """The pin table as the page shows it against `modhost info --json` of its deliverable."""
    pins = info["pins"]
    if len(rows) != len(pins):
        return [f"the page shows {len(rows)} pins, the module declares {len(pins)}"]
    problems = []
    for row, pin in zip(rows, pins):
        where = f"pin {pin['index']} \"{pin['name']}\""
        shown = {"index": row["index"], "name": row["name"], "direction": row["direction"], "kind": row["kind"]}
        wanted = {"index": str(pin["index"]), "name": pin["name"], "direction": pin["direction"],
                  "kind": pin["datatype"]}
        for key in shown:
            if shown[key] != wanted[key]:
                problems.append(f"{where}: {key} shown as {shown[key]!r}, the module says {wanted[key]!r}")
        described = (pin.get("description") or "").strip()
        if not described:
            problems.append(f"{where}: the module gives no description")
        elif (row["description"] or "").strip() != described:
            problems.append(f"{where}: description shown as {row['description']!r}, the module says {described!r}")
        if pin["default"] is None:
            if not row["defaultAbsent"] or row["default"] is not None:
                problems.append(f"{where}: a default {row['default']!r} is shown, the module has none")
        elif row["default"] != pin["default"]:
            problems.append(f"{where}: default shown as {row['default']!r}, the module says {pin['default']!r}")
        if "range" in pin:
            try:
                bounds = (float(row["lower"]), float(row["upper"]))
            except (TypeError, ValueError):
                bounds = None
            if bounds != (pin["range"]["lower"], pin["range"]["upper"]):
                problems.append(f"{where}: range shown as {row['lower']}..{row['upper']}, the module says "
                                f"{pin['range']['lower']}..{pin['range']['upper']}")
        elif row["lower"] is not None or row["upper"] is not None:
            problems.append(f"{where}: a range is shown, the module has none")
        try:
            entries = [(text, int(value)) for text, value in row["entries"]]
        except ValueError:
            entries = row["entries"]
        wanted_entries = [(e["text"], e["value"]) for e in pin.get("list", [])]
        if entries != wanted_entries:
            problems.append(f"{where}: {len(entries)} list entries shown, differing from the module's "
                            f"{len(wanted_entries)}")
    return problems


def screenshot(driver, path):
    """The whole page, beyond the window, as a PNG."""
    shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True})
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
