#!/usr/bin/python3
"""Checks a generated album: valid HTML, and every relative link and image present.

usage: validate_album.py [-q] [--tidy] [--warn-inline-css] ALBUM_DIR

For every .htm/.html file under ALBUM_DIR:
  * the page is parsed with html5lib; any parse error is a problem;
  * every relative URL in href, src, srcset, poster and data attributes must name a
    file (or a folder holding index.htm/index.html) inside ALBUM_DIR. Absolute URLs
    (with a scheme such as http:, mailto:, javascript:, data:, or starting with //),
    empty URLs and "#..." anchors are skipped; query and fragment are ignored and
    %-escapes decoded;
  * style sheets reached through <link rel="stylesheet"> and <style> elements are
    read too: their url(...) and @import targets must resolve, relative to the sheet.
url(...) inside style="" attributes is not required to resolve (templates use it
for optional pictures drawn over a fallback); --warn-inline-css lists the missing
ones without failing. --tidy also runs `tidy -e` on every page (errors fail).

Exit status: 0 when no problem was found, 1 otherwise, 2 on bad usage.
Needs python3-html5lib; run it with /usr/bin/python3.
"""

import os
import re
import shutil
import subprocess
import sys
from urllib.parse import unquote, urlsplit

try:
    import html5lib
except ImportError:  # pragma: no cover
    sys.stderr.write("validate_album: python3-html5lib is needed (run with /usr/bin/python3)\n")
    sys.exit(2)

PAGE_SUFFIXES = (".htm", ".html")
URL_ATTRIBUTES = ("href", "src", "poster", "data")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.\-]*:")
CSS_URL = re.compile(r"""url\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"\s]*))\s*\)""", re.I)
CSS_IMPORT = re.compile(r"""@import\s+(?:"([^"]*)"|'([^']*)')""", re.I)
CSS_COMMENT = re.compile(r"/\*.*?\*/", re.S)


def is_skipped(url):
    url = url.strip()
    return (not url or url.startswith("#") or url.startswith("//")
            or SCHEME.match(url) is not None)


def srcset_urls(value):
    # "a.jpg 1x, b.jpg 2x": the URL is the first word of each candidate.
    for candidate in value.split(","):
        words = candidate.strip().split()
        if words:
            yield words[0]


def css_urls(text):
    text = CSS_COMMENT.sub("", text)
    for m in CSS_URL.finditer(text):
        yield next(g for g in m.groups() if g is not None)
    for m in CSS_IMPORT.finditer(text):
        yield next(g for g in m.groups() if g is not None)


class Checker:
    def __init__(self, root, quiet=False, tidy=False, warn_inline_css=False):
        self.root = os.path.realpath(root)
        self.quiet = quiet
        self.tidy = tidy
        self.warn_inline_css = warn_inline_css
        self.problems = []
        self.warnings = []
        self.pages = 0
        self.links = 0
        self.sheets_done = set()

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def problem(self, where, text):
        self.problems.append("%s: %s" % (where, text))

    def resolve(self, base_dir, url):
        """The file a relative URL names, or (None, reason)."""
        parts = urlsplit(url.strip())
        path = unquote(parts.path)
        if not path:  # only a query: the page itself
            return base_dir, None
        if path.startswith("/"):
            return None, "is relative to the server root, outside the album"
        target = os.path.realpath(os.path.join(base_dir, path))
        if target != self.root and not target.startswith(self.root + os.sep):
            return None, "leads outside the album"
        if os.path.isdir(target):
            for index in ("index.htm", "index.html"):
                if os.path.isfile(os.path.join(target, index)):
                    return os.path.join(target, index), None
            return None, "names a folder without index.htm"
        if not os.path.isfile(target):
            return None, "does not exist"
        return target, None

    def check_url(self, where, base_dir, url, what):
        if is_skipped(url):
            return None
        self.links += 1
        target, reason = self.resolve(base_dir, url)
        if reason:
            self.problem(where, '%s "%s" %s' % (what, url, reason))
        return target

    def check_sheet(self, path):
        if path in self.sheets_done:
            return
        self.sheets_done.add(path)
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        self.check_css_text(self.rel(path), os.path.dirname(path), text)

    def check_css_text(self, where, base_dir, text):
        for url in css_urls(text):
            target = self.check_url(where, base_dir, url, "url()")
            if target and target.lower().endswith(".css"):
                self.check_sheet(target)

    def check_page(self, path):
        self.pages += 1
        where = self.rel(path)
        base_dir = os.path.dirname(path)
        with open(path, "rb") as f:
            data = f.read()
        parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
        document = parser.parse(data)
        for pos, code, datavars in parser.errors:
            line, col = pos if isinstance(pos, tuple) else (pos, 0)
            detail = ""
            if isinstance(datavars, dict) and datavars:
                detail = " " + ", ".join("%s=%s" % kv for kv in sorted(datavars.items()))
            self.problem("%s:%s:%s" % (where, line, col), "HTML parse error: %s%s" % (code, detail))

        base = document.find(".//base[@href]")
        if base is not None and not is_skipped(base.get("href")):
            base_dir = os.path.normpath(os.path.join(base_dir, unquote(urlsplit(base.get("href")).path)))

        for element in document.iter():
            tag = element.tag if isinstance(element.tag, str) else ""
            for name in URL_ATTRIBUTES:
                value = element.get(name)
                if value is None:
                    continue
                target = self.check_url(where, base_dir, value, "<%s %s>" % (tag, name))
                rel = (element.get("rel") or "").lower().split()
                if target and tag == "link" and "stylesheet" in rel:
                    self.check_sheet(target)
            srcset = element.get("srcset")
            if srcset:
                for url in srcset_urls(srcset):
                    self.check_url(where, base_dir, url, "<%s srcset>" % tag)
            if tag == "style":
                self.check_css_text(where, base_dir, "".join(element.itertext()))
            style = element.get("style")
            if style and self.warn_inline_css:
                for url in css_urls(style):
                    if is_skipped(url):
                        continue
                    _, reason = self.resolve(base_dir, url)
                    if reason:
                        self.warnings.append('%s: style="" url "%s" %s' % (where, url, reason))

        if self.tidy:
            run = subprocess.run(["tidy", "-e", "-q", "--show-warnings", "no", path],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if run.returncode >= 2:
                text = run.stdout.decode("utf-8", "replace").strip()
                self.problem(where, "tidy reports errors:\n" + text)

    def run(self):
        pages = []
        for directory, folders, files in os.walk(self.root):
            folders.sort()
            for name in sorted(files):
                if name.lower().endswith(PAGE_SUFFIXES):
                    pages.append(os.path.join(directory, name))
        if not pages:
            self.problem(self.root, "no .htm or .html page found")
        for page in pages:
            self.check_page(page)
        return not self.problems


def main(argv):
    args = [a for a in argv if not a.startswith("-")]
    flags = [a for a in argv if a.startswith("-")]
    known = {"-q", "--quiet", "--tidy", "--warn-inline-css", "-h", "--help"}
    if "-h" in flags or "--help" in flags:
        print(__doc__.strip())
        return 0
    if len(args) != 1 or any(f not in known for f in flags):
        sys.stderr.write("usage: validate_album.py [-q] [--tidy] [--warn-inline-css] ALBUM_DIR\n")
        return 2
    if not os.path.isdir(args[0]):
        sys.stderr.write("validate_album: %s is not a folder\n" % args[0])
        return 2
    tidy = "--tidy" in flags
    if tidy and shutil.which("tidy") is None:
        sys.stderr.write("validate_album: --tidy given but tidy is not installed\n")
        return 2
    checker = Checker(args[0], quiet="-q" in flags or "--quiet" in flags, tidy=tidy,
                      warn_inline_css="--warn-inline-css" in flags)
    ok = checker.run()
    for line in checker.problems:
        print(line)
    for line in checker.warnings:
        print("warning: " + line)
    if not checker.quiet or not ok:
        print("%s: %d pages, %d links, %d problems" % (
            "ok" if ok else "FAILED", checker.pages, checker.links, len(checker.problems)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
