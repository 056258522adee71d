#!/usr/bin/env python3
"""Writes a deterministic test site for the hrefcheck benchmark.

The same parameters always give the same bytes. A site is a tree of
directories, each holding an index.html, numbered pages and a few images;
every page is ordinary HTML text broken into lines of about --line-length
bytes, with --links links spread over its lines. The shares decide what kind
of link each one is; what is left over links to an existing page.

    bench/gen_site.py --preset medium --out bench/out/medium
    bench/gen_site.py --preset longline --out bench/out/longline
    bench/gen_site.py --dirs 10 --pages 100 --links 20 --broken 0.1 --out /tmp/s
    bench/gen_site.py --preset japanese --out bench/out/japanese

--japanese names every other directory and every other page (index.html
aside) in Japanese, as a Windows site copied to Linux has them: names on
disk in UTF-8, pages written in Shift_JIS, so that a link to such a name
holds its Shift_JIS bytes; half of the missing pages are given Japanese
names too, and the text between the links is Japanese. Everything else is
drawn as for the same settings without it (the same tree, the same links to
the same targets, the same missing ones); the japanese preset is the medium
site so written.

The longline preset is one page of one line (--line-bytes long, with an
href= about every --href-every bytes), for the scanner's throughput.
"""

import argparse
import hashlib
import json
import os
import posixpath
import random
import re
import shutil
import sys

PRESETS = {
    "small": dict(dirs=20, pages=500, links=50, page_bytes=10000),
    "medium": dict(dirs=200, pages=5000, links=50, page_bytes=10000),
    "large": dict(dirs=2000, pages=50000, links=50, page_bytes=10000),
    "japanese": dict(dirs=200, pages=5000, links=50, page_bytes=10000, japanese=True),
    "longline": dict(dirs=1, pages=1, line_bytes=100 * 1000 * 1000, href_every=10000),
}

DEFAULTS = dict(
    dirs=20,
    pages=500,
    links=50,
    page_bytes=10000,
    line_length=120,
    fanout=6,
    broken=0.02,
    dir_links=0.05,
    image_links=0.10,
    fragment_links=0.10,
    skipped_links=0.05,
    case_links=0.01,
    upper_case=0.10,
    images=3,
    line_bytes=0,
    href_every=10000,
    seed=1,
    japanese=False,
)

WORDS = (
    "the site page link check list index news archive about contact "
    "report table figure section chapter update notes guide manual "
    "download release version history summary detail overview search "
    "member event photo gallery blog entry comment topic article review"
).split()

SKIPPED = [
    "https://www.example.com/",
    "mailto:webmaster@example.com",
    "javascript:void(0)",
    "ftp://ftp.example.com/pub/",
    "MailTo:info@example.com",
]


# Japanese names: kana and kanji as a Japanese site names its pages, many
# with a character whose second Shift_JIS byte is 0x5C, the byte of a
# backslash: ソ, 表, 能, 予, 申, 構, 十.
JAPANESE_DIRS = (
    "ソフト紹介 製品情報 会社概要 お知らせ 表示例 機能一覧 予定表 資料集 申込み "
    "構成図 能力開発 十周年記念 写真館 よくある質問 サポート ダウンロード 技術情報 更新履歴"
).split()

JAPANESE_PAGES = (
    "ソフト説明 表紙 機能 予約 申請書 価格表 ご案内 使い方 地図 アクセス お問い合わせ "
    "新着情報 活動報告 議事録 利用規約 目次 入会案内 講座 表計算 予算 構造 ソース 十月の予定 作品集"
).split()

# Japanese words by their length in characters (two Shift_JIS bytes each),
# standing in for English words of twice as many bytes.
JAPANESE_WORDS = {
    1: "表 図 頁 旧 新 欄 例".split(),
    2: "案内 地図 一覧 記事 写真 予定 能力 報告 検索 更新 表紙 構成".split(),
    3: "ソフト 説明書 申込書 十周年 掲示板 議事録 構成図 資料集 予定表".split(),
    4: "お知らせ 新着情報 会社概要 機能一覧 活動報告 利用規約 表示設定 能力開発".split(),
}

ENGLISH_WORD = re.compile(r"(?<![<\w/])[a-z]+(?![\w=])")
JAPANESE_FOR = {}


def japanese_word(match):
    """A Japanese word of the same byte length in Shift_JIS as the English
    one (with a space after it when that length is odd)."""
    word = match.group(0)
    text = JAPANESE_FOR.get(word)
    if text is None:
        chars, odd = divmod(len(word), 2)
        text = ""
        while chars:
            part = min(chars, 4)
            words = JAPANESE_WORDS[part]
            text += words[sum(map(ord, word)) % len(words)]
            chars -= part
        text = JAPANESE_FOR[word] = text + " " * odd
    return text


def japanese_text(text):
    """Text with its English words in Japanese, byte for byte as long once
    written in Shift_JIS; tags and attribute names are left alone."""
    return ENGLISH_WORD.sub(japanese_word, text)


def dir_name(index, japanese=False):
    if japanese and index % 2 == 0:
        return "%s%03d" % (JAPANESE_DIRS[(index // 2) % len(JAPANESE_DIRS)], index)
    return "sec%03d" % index if index % 3 else "topic-%03d" % index


def build_tree(count, fanout, japanese=False):
    """Relative paths of count directories; index 0 is the top directory."""
    paths = [""]
    for i in range(1, count):
        parent = paths[(i - 1) // fanout] if i > fanout else ""
        paths.append(posixpath.join(parent, dir_name(i, japanese)))
    return paths


def page_names(count, index, japanese=False):
    """Page names of one directory: index.html first, a few .htm pages; with
    japanese, every other one named in Japanese."""
    names = ["index.html"]
    for k in range(1, count):
        extension = "htm" if (index + k) % 17 == 0 else "html"
        if japanese and k % 2:
            word = JAPANESE_PAGES[(index * 7 + k) % len(JAPANESE_PAGES)]
            names.append("%s%02d.%s" % (word, k, extension))
        else:
            names.append("p%04d.%s" % (k, extension))
    return names


def image_names(count):
    return ["img%02d.png" % k for k in range(1, count + 1)]


class site_plan:
    """What the site holds. With japanese, every choice is still drawn from the
    random numbers of the plain site (the same settings without japanese),
    and sized by the plain site's texts, so that the two sites differ only in
    their names and words: the same pages, the same links to the same
    targets, the same missing ones."""

    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        count = max(1, args.dirs)
        self.plain_dirs = build_tree(count, max(1, args.fanout))
        self.dirs = build_tree(count, max(1, args.fanout), args.japanese)
        per_dir, extra = divmod(max(1, args.pages), count)
        sizes = [per_dir + (1 if i < extra else 0) for i in range(count)]
        self.plain_pages = [page_names(n, i) for i, n in enumerate(sizes)]
        self.pages = [page_names(n, i, args.japanese) for i, n in enumerate(sizes)]
        self.images = image_names(args.images)
        self.relpaths = {}
        self.link_count = 0
        self.japanese_links = 0
        # Filler sentences, cut to length as each line needs them.
        pool = []
        for _ in range(256):
            words = []
            size = 0
            while size < 4 * args.line_length + 200:
                w = self.random.choice(WORDS)
                if self.random.random() < 0.08:
                    w = '<span class="%s">%s</span>' % (self.random.choice(WORDS), w)
                words.append(w)
                size += len(w) + 1
            pool.append(" ".join(words))
        self.pool = pool

    def text(self, english):
        return japanese_text(english) if self.args.japanese else english

    def relative_dir(self, source, target, plain=False):
        key = (source, target, plain)
        rel = self.relpaths.get(key)
        if rel is None:
            dirs = self.plain_dirs if plain else self.dirs
            rel = posixpath.relpath(dirs[target] or ".", dirs[source] or ".")
            rel = "" if rel == "." else rel + "/"
            self.relpaths[key] = rel
        return rel

    def target_dir(self, source):
        """Mostly the page's own directory or a neighbour, sometimes anywhere."""
        r = self.random.random()
        if r < 0.5 or len(self.dirs) == 1:
            return source
        if r < 0.8:
            near = [source]
            if source:
                near.append((source - 1) // self.args.fanout if source > self.args.fanout else 0)
            first_child = source * self.args.fanout + 1
            near.extend(range(first_child, min(first_child + self.args.fanout, len(self.dirs))))
            return self.random.choice(near)
        return self.random.randrange(len(self.dirs))

    def page_of(self, target):
        """One page of the target directory: its name and its plain name."""
        k = self.random.choice(range(len(self.pages[target])))
        return self.pages[target][k], self.plain_pages[target][k]

    def link(self, source):
        """A link from a page of the directory source, and the same link on
        the plain site."""
        a = self.args
        rnd = self.random
        r = rnd.random()
        target = self.target_dir(source)
        rel = self.relative_dir(source, target)
        plain_rel = self.relative_dir(source, target, plain=True)
        for share, kind in (
            (a.broken, "broken"),
            (a.dir_links, "dir"),
            (a.image_links, "image"),
            (a.fragment_links, "fragment"),
            (a.skipped_links, "skipped"),
            (a.case_links, "case"),
        ):
            if r < share:
                break
            r -= share
        else:
            kind = "page"
        if kind == "broken":
            number = rnd.randrange(10000)
            plain = "gone%04d.html" % number
            name = plain
            if a.japanese and number % 2:
                name = "旧%s%04d.html" % (JAPANESE_PAGES[number % len(JAPANESE_PAGES)], number)
            return rel + name, plain_rel + plain
        if kind == "dir":
            if not rel:
                rel = self.relative_dir(source, 0) or "../"
                plain_rel = self.relative_dir(source, 0, plain=True) or "../"
                if rel == "../" and source == 0:
                    return "./", "./"
            return rel, plain_rel
        if kind == "image":
            image = rnd.choice(self.images)
            return rel + image, plain_rel + image
        if kind == "fragment":
            if rnd.random() < 0.5:
                fragment = "#sec%d" % rnd.randrange(20)
                return fragment, fragment
            name, plain = self.page_of(target)
            fragment = "#sec%d" % rnd.randrange(20)
            return rel + name + fragment, plain_rel + plain + fragment
        if kind == "skipped":
            skipped = rnd.choice(SKIPPED)
            return skipped, skipped
        name, plain = self.page_of(target)
        if kind == "case":
            # Only ASCII letters have a case: a Japanese name keeps its
            # characters and gets its extension in capitals.
            return rel + name.upper(), plain_rel + plain.upper()
        return rel + name, plain_rel + plain

    def filler(self, size):
        text = self.random.choice(self.pool)
        start = self.random.randrange(len(text) - size) if len(text) > size else 0
        return self.text(text[start : start + size])

    def anchor(self, href, plain_href):
        """An anchor, and the size of the same one on the plain site."""
        self.link_count += 1
        if not href.isascii():
            self.japanese_links += 1
        form = '<A HREF="%s">%s</A>' if self.random.random() < self.args.upper_case else '<a href="%s">%s</a>'
        word = self.random.choice(WORDS)
        return form % (href, self.text(word)), len(form % (plain_href, word))

    def page(self, source, k):
        a = self.args
        head = (
            "<!DOCTYPE html>\n<html>\n<head>\n"
            '<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">\n'
            "<title>%s %s</title>\n"
            '<link rel="stylesheet" href="%sstyle.css" type="text/css">\n'
            "</head>\n<body>\n"
        )
        self.link_count += 1  # the style sheet
        stylesheet = self.relative_dir(source, 0)
        plain_head = head % (self.plain_dirs[source] or "top", self.plain_pages[source][k], stylesheet)
        head %= (self.dirs[source] or "top", self.pages[source][k], stylesheet)
        tail = "</body>\n</html>\n"
        body_bytes = max(0, a.page_bytes - len(plain_head) - len(tail))
        line_count = max(1, body_bytes // (a.line_length + 1))
        links_on = [0] * line_count
        for _ in range(max(0, a.links - 1)):  # the style sheet is one link
            links_on[self.random.randrange(line_count)] += 1
        lines = []
        for count in links_on:
            anchors = [self.anchor(*self.link(source)) for _ in range(count)]
            rest = max(8, a.line_length - sum(size for _, size in anchors))
            pieces = ["<p>" + self.filler(rest // (count + 1))]
            for x, _ in anchors:
                pieces.append(x)
                pieces.append(self.filler(rest // (count + 1)))
            lines.append(" ".join(pieces) + "</p>")
        return head + "\n".join(lines) + "\n" + tail


def write_site(args, out):
    """Writes the site under out. Names go to the disk in UTF-8, as Linux
    keeps them; pages are written in Shift_JIS."""
    plan = site_plan(args)
    page_count = 0
    total = 0
    out = os.fsencode(out)
    with open(os.path.join(out, b"style.css"), "w") as f:
        f.write("body { margin: 1em; }\n")
    for index, path in enumerate(plan.dirs):
        directory = os.path.join(out, path.encode("utf-8"))
        os.makedirs(directory, exist_ok=True)
        for image in plan.images:
            with open(os.path.join(directory, image.encode("utf-8")), "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n" + bytes(24))
        for k, name in enumerate(plan.pages[index]):
            text = plan.page(index, k).encode("cp932")
            with open(os.path.join(directory, name.encode("utf-8")), "wb") as f:
                f.write(text)
            page_count += 1
            total += len(text)
    return page_count, total, plan.link_count, plan.japanese_links


def write_long_line(args, out):
    """One page holding one line: text with an href= about every href_every bytes."""
    rnd = random.Random(args.seed)
    for name in ("a.html", "b.png"):
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"x\n")
    # Files beside the page, a fragment and a skipped scheme: the line costs
    # its scan and a lookup for most links, and writes no entries.
    links = ["a.html", "b.png", "a.html#top", "#top", "mailto:x@example.com", "b.png"]
    text = []
    while sum(len(t) for t in text) < 4 * args.href_every:
        text.append(rnd.choice(WORDS))
    sentence = " ".join(text).encode("ascii")
    chunks = []
    written = 0
    k = 0
    while written < args.line_bytes:
        form = '<A HREF="%s">link</A> ' if k % 5 == 4 else '<a href="%s">link</a> '
        href = (form % links[k % len(links)]).encode("ascii")
        k += 1
        start = rnd.randrange(len(sentence) - args.href_every)
        piece = sentence[start : start + max(0, args.href_every - len(href))] + b" " + href
        piece = piece[: args.line_bytes - written]
        chunks.append(piece)
        written += len(piece)
    with open(os.path.join(out, "long.html"), "wb") as f:
        f.write(b"".join(chunks))
    return 1, written


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--preset", choices=sorted(PRESETS))
    parser.add_argument("--out", required=True, help="directory to write (emptied first)")
    for key, value in DEFAULTS.items():
        if isinstance(value, bool):
            parser.add_argument("--" + key.replace("_", "-"), action="store_const", const=True, default=None)
        else:
            parser.add_argument("--" + key.replace("_", "-"), type=type(value), default=None)
    args = parser.parse_args(argv)
    settings = dict(DEFAULTS)
    if args.preset:
        settings.update(PRESETS[args.preset])
    for key in DEFAULTS:
        if getattr(args, key) is not None:
            settings[key] = getattr(args, key)
    for key, value in settings.items():
        setattr(args, key, value)

    # A site already written by this same generator with the same settings
    # is left as it is.
    stamp = os.path.join(args.out, ".gen_site.json")
    with open(os.path.abspath(__file__), "rb") as f:
        generator = hashlib.sha256(f.read()).hexdigest()
    wanted = json.dumps(dict(settings, generator=generator), sort_keys=True)
    if os.path.exists(stamp):
        with open(stamp) as f:
            if f.read() == wanted:
                print("%s: up to date" % args.out)
                return 0
    if os.path.exists(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)
    if args.line_bytes:
        pages, total = write_long_line(args, args.out)
        print("%s: %d pages, %d bytes" % (args.out, pages, total))
    else:
        pages, total, links, japanese = write_site(args, args.out)
        print("%s: %d pages, %d bytes, %d links (%d of them, %.1f%%, holding Japanese)"
              % (args.out, pages, total, links, japanese, 100.0 * japanese / max(1, links)))
    with open(stamp, "w") as f:
        f.write(wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
