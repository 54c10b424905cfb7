#!/usr/bin/python3
"""Builds the module guide, a static site in BUILD/docs/ that works from file:// (make docs).

Reads each deliverable's pins, their descriptions and its about text (modhost info --json), takes the renders of the
example patches that `make demo` wrote to BUILD/examples/, renders the pictures' inputs with
modhost, draws them with matplotlib, and times the main routines with the benchmark program.
The site is written to a staging folder and moves into place only when every page's every
picture, sound and link is there; on any fault one line names it and no guide is left behind.
"""
import argparse
import concurrent.futures
import glob
import json
import multiprocessing
import os
import platform
import shutil
import sys
import time

import soundfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guide import contents, cpu, pages  # noqa: E402
from guide.failure import GuideError  # noqa: E402
from guide.figures_examples import example as draw_example  # noqa: E402
from guide.modhost import Modhost  # noqa: E402
from guide.site_check import check_site  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Context:
    def __init__(self, modhost):
        self.modhost = modhost


def _draw(task):
    """One picture, in a worker process: returns (file name, caption)."""
    kind, name, arg, path = task
    if kind == "figure":
        caption = contents.FIGURES[name](arg, path)
    else:
        draw_example(arg["render"], arg["outputs"], path)
        caption = None
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        raise GuideError(f"plot {os.path.basename(path)} was not written")
    return name, caption


def load_examples(build_dir):
    listed = {name: page.deliverable for page in contents.MODULES for name in page.examples}
    found = {os.path.splitext(os.path.basename(p))[0]: p for p in glob.glob(os.path.join(SOURCE_DIR, "examples", "*.json"))}
    for name in sorted(set(found) - set(listed)):
        raise GuideError(f"example {name} (examples/{name}.json) is on no page of the guide: add it to "
                         f"docs/guide/contents.py")
    examples = {}
    for name, deliverable in listed.items():
        if name not in found:
            raise GuideError(f"the {deliverable} page lists example {name}, but examples/{name}.json does not exist")
        with open(found[name]) as f:
            patch = json.load(f)
        if not isinstance(patch.get("description"), str) or not patch["description"].strip():
            raise GuideError(f"examples/{name}.json has no \"description\" (one sentence for the guide)")
        render = os.path.join(build_dir, "examples", name + ".wav")
        if not os.path.exists(render):
            raise GuideError(f"missing render {render} of examples/{name}.json (run make demo)")
        examples[name] = {"name": name, "patch": found[name], "render": render, "description": patch["description"],
                          "outputs": patch.get("outputs") or ["every output"],
                          "seconds": soundfile.info(render).duration}
    return examples


def check_descriptions(infos):
    """Every pin of every page says what it does: the module's own description of it."""
    for deliverable, info in infos.items():
        for pin in info["pins"]:
            if not (pin.get("description") or "").strip():
                raise GuideError(f"{deliverable}: pin {pin['index']} \"{pin['name']}\" has no description (the "
                                 f"module's describePin, modules/*/descriptions.cpp)")


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "this machine"


def build(args):
    started = time.monotonic()
    build_dir = os.path.abspath(args.build)
    out_dir = os.path.abspath(args.out or os.path.join(build_dir, "docs"))
    work_dir = os.path.join(build_dir, "docs-work")
    staging = out_dir + ".partial"
    shutil.rmtree(staging, ignore_errors=True)
    for sub in ("img", "audio", "patches"):
        os.makedirs(os.path.join(staging, sub))
    modhost = Modhost(build_dir, os.path.join(work_dir, "renders"))

    infos = {p.deliverable: modhost.info(p.deliverable) for p in contents.MODULES + [contents.LINK]}
    check_descriptions(infos)
    examples = load_examples(build_dir)
    costs, bench_context = cpu.measure(build_dir, args.bench_min_time, work_dir)
    build_note = (f"{cpu_model()}, {bench_context.get('date', '')[:10]}, at least {args.bench_min_time:g} s per "
                  f"benchmark")

    used = [f for p in contents.MODULES for f in p.figures]
    for f in used:
        if f not in contents.FIGURES:
            raise GuideError(f"picture {f} is on a page but not in contents.FIGURES")
    for f in contents.FIGURES:
        if f not in used:
            raise GuideError(f"picture {f} is drawn but on no page")
    ctx = Context(modhost)
    tasks = [("figure", f, ctx, os.path.join(staging, "img", f + ".png")) for f in contents.FIGURES]
    tasks += [("example", "example_" + name, ex, os.path.join(staging, "img", "example_" + name + ".png"))
              for name, ex in examples.items()]
    captions = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs,
                                                mp_context=multiprocessing.get_context("fork")) as pool:
        for name, caption in pool.map(_draw, tasks):
            captions[name] = caption

    for name, ex in examples.items():
        shutil.copyfile(ex["render"], os.path.join(staging, "audio", name + ".wav"))
        shutil.copyfile(ex["patch"], os.path.join(staging, "patches", name + ".json"))
    shutil.copyfile(os.path.join(SOURCE_DIR, "docs", "style.css"), os.path.join(staging, "style.css"))

    def write(name, html):
        with open(os.path.join(staging, name), "w", encoding="utf-8") as f:
            f.write(html)

    for page in contents.MODULES:
        write(page.deliverable + ".html",
              pages.module_page(page, infos[page.deliverable], captions,
                                [examples[n] for n in page.examples], costs.get(page.deliverable, []),
                                infos[contents.LINK.deliverable], build_note))
    users = [p.deliverable for p in contents.MODULES if p.needs_link]
    write(contents.LINK.deliverable + ".html", pages.link_page(contents.LINK, infos[contents.LINK.deliverable], users))
    write("index.html", pages.index_page(contents.MODULES, infos, costs, infos[contents.LINK.deliverable], build_note))

    check_site(staging)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.rename(staging, out_dir)
    print(f"docs: {os.path.join(out_dir, 'index.html')}: {len(contents.MODULES) + 2} pages, {len(tasks)} pictures, "
          f"{len(examples)} sounds, in {time.monotonic() - started:.1f} s")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(SOURCE_DIR, "build"), help="the build folder (modhost, zr_bench)")
    ap.add_argument("--out", help="where the site goes (default BUILD/docs)")
    ap.add_argument("--bench-min-time", type=float, default=0.1, help="seconds per benchmark for the CPU figures")
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)), help="pictures drawn at once")
    args = ap.parse_args()
    try:
        build(args)
    except GuideError as e:
        out_dir = os.path.abspath(args.out or os.path.join(args.build, "docs"))
        shutil.rmtree(out_dir + ".partial", ignore_errors=True)
        shutil.rmtree(out_dir, ignore_errors=True)
        print(f"docs: {e}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
