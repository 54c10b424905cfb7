"""The build's own last look at the site before it moves into place: every picture, sound,
style sheet and link of every page names a file that is there (and an anchor that is on it)."""
import glob
import os
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

from guide.failure import GuideError


class _Refs(HTMLParser):
    def __init__(self):
        super().__init__()
        self.refs, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        for key in ("src", "href"):
            if key in a and a[key] is not None:
                self.refs.append((tag, a[key]))


def _parse(path):
    p = _Refs()
    with open(path, encoding="utf-8") as f:
        p.feed(f.read())
    return p


def check_site(root):
    parsed = {os.path.basename(p): _parse(p) for p in glob.glob(os.path.join(root, "*.html"))}
    for page, refs in sorted(parsed.items()):
        for tag, ref in refs.refs:
            parts = urlsplit(ref)
            if parts.scheme or parts.netloc:
                raise GuideError(f"{page} refers to {ref}: the guide must work without a network")
            target = unquote(parts.path) or page
            path = os.path.join(root, target)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                raise GuideError(f"{page}: <{tag}> names {target}, which is missing")
            if parts.fragment:
                if target not in parsed or parts.fragment not in parsed[target].ids:
                    raise GuideError(f"{page} links to {ref}, but {target} has no id {parts.fragment!r}")
