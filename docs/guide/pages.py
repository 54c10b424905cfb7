"""The guide's HTML: the index and one page per deliverable, written from what the build
gathered (modhost info, captions of the pictures, example patches, CPU figures)."""
from html import escape

from guide import contents

PANEL_NOTE = ("Defaults and ranges of audio pins are in panel units, as the host shows them: ten times the "
              "sample value (10 is a sample value of 1.0). A list pin's default is the value of its entry. "
              "\"none\": the pin declares no default (an output, or an input that starts at 0 until it is set or "
              "wired).")


def _number(v):
    """A range bound as the pin table has it, without a needless ".0"."""
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def _layout(title, body, current):
    links = [("index.html", "Guide")] + [(p.deliverable + ".html", p.deliverable)
                                         for p in contents.MODULES + [contents.LINK]]
    current_mark = ' class="current"'
    nav = " ".join(f'<a href="{href}"{current_mark if href == current else ""}>{escape(text)}</a>'
                   for href, text in links)
    return f"""<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{escape(title)}</title>
<link rel="stylesheet" href="style.css">
</head>
<body>
<nav>{nav}</nav>
<main>
{body}
</main>
</body>
</html>
"""


def _list_entries(entries):
    items = "".join(f'<li><span class="entry-text">{escape(e["text"])}</span> = '
                    f'<span class="entry-value">{e["value"]}</span></li>' for e in entries)
    if len(entries) <= 24:
        return f'<ul class="entries">{items}</ul>'
    first, last = entries[0]["text"].strip(), entries[-1]["text"].strip()
    return (f'<details><summary>{len(entries)} entries, {escape(first)} to {escape(last)}</summary>'
            f'<ul class="entries">{items}</ul></details>')


def _default_cell(pin):
    if pin["default"] is None:
        return '<td class="pin-default absent"></td>'
    text = f'<span class="default-text">{escape(pin["default"])}</span>'
    if "list" in pin:
        named = [e["text"].strip() for e in pin["list"] if str(e["value"]) == pin["default"].strip()]
        if named:
            text += f' <span class="default-entry">({escape(named[0])})</span>'
    return f'<td class="pin-default">{text}</td>'


def pin_table(info):
    rows = []
    for pin in info["pins"]:
        name = escape(pin["name"]) if pin["name"] else ""
        rng = ""
        if "range" in pin:
            rng = (f'<span class="lower">{_number(pin["range"]["lower"])}</span> to '
                   f'<span class="upper">{_number(pin["range"]["upper"])}</span>')
        entries = _list_entries(pin["list"]) if "list" in pin else ""
        rows.append(
            f'<tr data-pin="{pin["index"]}"><td class="pin-index">{pin["index"]}</td>'
            f'<td class="pin-name{"" if pin["name"] else " unnamed"}">{name}</td>'
            f'<td class="pin-description">{escape(pin.get("description") or "")}</td>'
            f'<td class="pin-direction">{escape(pin["direction"])}</td>'
            f'<td class="pin-kind">{escape(pin["datatype"])}</td>'
            f'{_default_cell(pin)}<td class="pin-range">{rng}</td><td class="pin-list">{entries}</td></tr>')
    return (f'<p class="note">{escape(PANEL_NOTE)}</p>\n<table class="pins" id="pins">\n'
            '<thead><tr><th>#</th><th>name</th><th>what it does</th><th>direction</th><th>kind</th><th>default</th><th>range</th>'
            '<th>list entries</th></tr></thead>\n<tbody>\n' + "\n".join(rows) + "\n</tbody>\n</table>")


def _figure(image, caption, alt):
    return (f'<figure><img src="{escape(image)}" alt="{escape(alt)}">'
            f'<figcaption>{escape(caption)}</figcaption></figure>')


def _cpu_table(costs):
    rows = "".join(
        f'<tr><td><code>{escape(c.routine.benchmark)}</code></td><td>{escape(c.routine.what)}</td>'
        f'<td class="num">{c.ns_per_sample:.2f}</td><td class="num">{c.core_percent:.4f} %</td></tr>'
        for c in costs)
    return ('<table class="cpu"><thead><tr><th>benchmark</th><th>case</th><th>ns per sample</th>'
            '<th>one instance at 48 kHz, share of one core</th></tr></thead><tbody>' + rows + "</tbody></table>")


def _title(info):
    return info["about"].split("\n", 1)[0]


def _link_wiring(link_info, module_info):
    out_pin = next(p["name"] for p in link_info["pins"] if p["datatype"] == "link")
    in_pin = next(p["name"] for p in module_info["pins"] if p["datatype"] == "link")
    return (f'<p class="wiring">This oscillator plays only when its link input <b>"{escape(in_pin)}"</b> is wired. '
            f'Add the table link <a href="osc_link.html">osc_link</a> ({escape(link_info["id1"])}) to the '
            f'project and wire its output <b>"{escape(out_pin)}"</b> to this input. One link feeds any number '
            f'of oscillators, and every link and oscillator shares one set of tables. The examples below '
            f'wire it so.</p>')


def module_page(page, info, figures, examples, costs, link_info, build_note):
    parts = [f"<h1>{escape(page.deliverable)} <small>{escape(_title(info))}</small></h1>",
             f'<p class="lead">{escape(page.sentence)}</p>',
             f'<p class="identity">Identity: <code>{escape(info["id1"])}</code> / <code>{escape(info["id2"])}</code>'
             f' &middot; module file <code>{escape(page.deliverable)}.sep</code> (SynthEdit, 32-bit Windows), '
             f'library <code>{escape(page.deliverable)}.so</code> (Linux)</p>']
    if page.needs_link:
        parts.append(_link_wiring(link_info, info))
    parts.append('<h2 id="about">About</h2>')
    parts.append(f'<pre class="about">{escape(info["about"])}</pre>')
    parts.append('<h2 id="pins-heading">Pins</h2>')
    parts.append(pin_table(info))
    if page.notes:
        parts.append('<h2 id="notes">Good to know</h2>')
        parts.extend(f'<section class="note-section" id="{escape(n.id)}"><h3>{escape(n.title)}</h3>'
                     f'<p>{escape(n.text)}</p></section>' for n in page.notes)
    if page.figures:
        parts.append('<h2 id="pictures">Pictures</h2>')
        for fig in page.figures:
            caption = figures[fig]
            parts.append(_figure(f"img/{fig}.png", caption, caption.split(":")[0]))
    if examples:
        parts.append('<h2 id="examples">Examples</h2>')
        for ex in examples:
            channels = ", ".join(ex["outputs"])
            parts.append(
                f'<section class="example" id="example-{escape(ex["name"])}"><h3>{escape(ex["name"])}</h3>'
                f'<p>{escape(ex["description"])}</p>'
                f'<audio controls preload="metadata" src="audio/{escape(ex["name"])}.wav"></audio>'
                f'<p class="files">Channels: {escape(channels)} &middot; {ex["seconds"]:g} s &middot; '
                f'<a href="patches/{escape(ex["name"])}.json">the patch</a>, rendered by <code>make demo</code> to '
                f'<code>build/examples/{escape(ex["name"])}.wav</code></p>'
                + _figure(f'img/example_{ex["name"]}.png',
                          f'{ex["name"]}: the envelope of every channel, a spectrogram of {ex["outputs"][0]} and '
                          f'30 ms of its waveform.', f'{ex["name"]}: envelope, spectrogram and waveform')
                + "</section>")
    if costs:
        parts.append('<h2 id="cpu">CPU cost</h2>')
        parts.append(f'<p>Measured by the benchmark program on its main routines ({escape(build_note)}). '
                     'A module whose output is steady asks the host to let it sleep and then costs nothing.</p>')
        parts.append(_cpu_table(costs))
    return _layout(f"{page.deliverable}: {_title(info)}", "\n".join(parts), page.deliverable + ".html")


def link_page(page, info, users):
    used = ", ".join(f'<a href="{u}.html">{u}</a>' for u in users)
    parts = [f"<h1>{escape(page.deliverable)} <small>{escape(_title(info))}</small></h1>",
             f'<p class="lead">{escape(page.sentence)}</p>',
             f'<p>The multi-oscillators {used} read their waveform tables through it. It makes no sound and has '
             f'one pin, its link output; a project needs one link, however many oscillators it feeds, and '
             f'several links still share one set of tables.</p>',
             '<h2 id="about">About</h2>', f'<pre class="about">{escape(info["about"])}</pre>',
             '<h2 id="pins-heading">Pins</h2>', pin_table(info)]
    return _layout(f"{page.deliverable}: {_title(info)}", "\n".join(parts), page.deliverable + ".html")


def index_page(modules, infos, costs, link_info, build_note):
    cards = []
    for page in modules:
        info = infos[page.deliverable]
        picture = (f'<img src="img/{page.card_figure}.png" alt="{escape(page.deliverable)}: a picture from its page">'
                   if page.card_figure else "")
        link_note = (' <span class="needs">Needs <a href="osc_link.html">osc_link</a>.</span>'
                     if page.needs_link else "")
        cards.append(f'<a class="card" href="{page.deliverable}.html">{picture}'
                     f'<h2>{escape(page.deliverable)}</h2><p class="title">{escape(_title(info))}</p></a>'
                     f'<p class="sentence">{escape(page.sentence)}{link_note}</p>')
    cards_html = "".join(f'<div class="module">{c}</div>' for c in cards)
    cpu_rows = "".join(
        f'<tr><td><a href="{d}.html#cpu">{d}</a></td>'
        f'<td class="num">{min(c.ns_per_sample for c in costs[d]):.2f} to {max(c.ns_per_sample for c in costs[d]):.2f}</td>'
        f'<td class="num">{max(c.core_percent for c in costs[d]):.4f} %</td></tr>'
        for d in (p.deliverable for p in modules))
    body = f"""<h1>ZR modules for SynthEdit <small>the module guide</small></h1>
<p class="lead">Seven audio modules for the SynthEdit modular host. Each page below gives a module's own about
text, its pins as the module declares them, pictures of what it does and example patches to listen to. Every
table, sound, picture and number here was made from the modules when this guide was built.</p>
<div class="modules">{cards_html}</div>
<p>The multi-oscillators read their waveform tables through the table link
<a href="osc_link.html">osc_link</a> ({escape(link_info["id1"])}): add it to the project and wire its output
to their "ZR_Osc_Link" input.</p>
<h2 id="install">Installing</h2>
<h3>In SynthEdit (32-bit Windows)</h3>
<ol>
<li>Build them: <code>make dist</code> puts each module as <code>NAME.sep</code>, the installer
<code>zr-modules-setup.exe</code> and an installation text into <code>build-win32/dist/</code>.</li>
<li>Close SynthEdit and run the installer: it offers the folder of SynthEdit 1.2 and later,
<code>C:\\Program Files (x86)\\Common Files\\SynthEdit\\Modules</code>; for SynthEdit 1.1 choose the "modules"
folder in SynthEdit's own folder. Or copy the <code>.sep</code> files into that folder by hand.</li>
<li>Start SynthEdit again: the modules appear in its module list. For the multi-oscillators add
<code>osc_link</code> too and wire it as above.</li>
</ol>
<p>The modules are 32-bit: a 64-bit SynthEdit cannot load them. The installer's uninstaller is listed among
the installed programs as "ZR modules for SynthEdit".</p>
<h3>In Linux hosts (LV2)</h3>
<ol>
<li>Build and install the LV2 bundle: <code>make lv2 &amp;&amp; make install-lv2</code>.</li>
<li>Open the host's plug-in list (rescan it if the host keeps one): the modules appear there under their
names. The README's section "Using the modules in Linux hosts (LV2)" has the details.</li>
<li>The four oscillators are instruments: put one on a MIDI track and play it from a keyboard or a MIDI region
(its Gate control silences it between notes). Each plug-in has presets of its own, named after their sound,
in the host's preset list; the effects work as inserts at their defaults.</li>
</ol>
<h2 id="cpu">CPU cost at a glance</h2>
<p>Nanoseconds per output sample of each module's main routines, and the dearest of them as a share of one core
for one instance at 48 kHz ({escape(build_note)}). Each page has the cases.</p>
<table class="cpu"><thead><tr><th>module</th><th>ns per sample</th><th>dearest case, share of one core</th></tr></thead>
<tbody>{cpu_rows}</tbody></table>
<h2 id="made">How this guide is made</h2>
<p><code>make demo</code> renders every patch in <code>examples/</code>; <code>make docs</code> then reads each
module's pins and about text with <code>modhost info --json</code>, renders the pictures' inputs with
<code>modhost render</code>, draws them with numpy and matplotlib, and times the routines with the benchmark
program. <code>make test</code> opens every page in a headless Chromium.</p>
"""
    return _layout("ZR modules for SynthEdit: the module guide", body, "index.html")
