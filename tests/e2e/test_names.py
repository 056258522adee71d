"""Japanese names and links read as characters, end to end: a 0x5C that is
the second byte of a Shift_JIS character, Shift_JIS and UTF-8 pages over
Shift_JIS and UTF-8 names on disk, names that code page 932 lacks, and
directory paths longer than 260 bytes and than 260 characters. Every report is code page 932
throughout."""

import collections
import os
import subprocess
import unittest

from support import (CRLF, WINDOWS, as_bytes, as_path, line, on_disk, run_hrefcheck, sjis,
                     SiteTest, write)

MISSING = sjis("\tがリンク切れです")
INDEX_MISSING = sjis("\tがリンク切れです ※index.htmlファイル")
BACKSLASH = sjis("【エラー】　ファイルパスに\\ が使われています。ローカルでは問題ありませんが，"
                 "アップロードするとリンク切れになります。\\は，全て / に修正しなければなりません。")

# How a site's files are stored and written.
SJIS = "Shift_JIS"  # a name copied byte for byte from a Shift_JIS system; a page in Shift_JIS
UTF8 = "UTF-8"      # a name as Linux keeps it by convention; a page in UTF-8
BYTES = "bytes"     # a path given and stored as bytes (names no converter writes)

# Names that code page 932 lacks, each as it lies on disk (UTF-8 everywhere)
# and as the program presents it.
WAVE_DASH = "\u301c"  # 〜; glibc writes 81 60, which reads back as ～ U+FF5E
DECOMPOSED_DATA = "\u30c6\u3099\u30fc\u30bf"  # データ with a combining dakuten U+3099
YOSHI = "\U00020bb7"  # 𠮷, beyond the Basic Multilingual Plane
CAFE = "caf\u00e9"  # café
if WINDOWS:
    # As Wine 8.0's ANSI conversion presents them (not iconv's table): the
    # bytes its WideCharToMultiByte to code page 932 and its FindFirstFileA
    # gave for these names in a probe run under Wine, and the program gave
    # in a run of these rows. Each character it lacks is a '?', 𠮷 one for
    # each of its two UTF-16 units; é takes its best fit, e.
    LACKING = {
        WAVE_DASH: b"?",
        DECOMPOSED_DATA: b"\x83\x65?\x81\x5b\x83\x5e",  # テ?ータ
        YOSHI: b"??",
        CAFE: b"cafe",
    }
else:
    # Their Shift_JIS form: a '?' for each character whose CP932 bytes do not
    # read back as itself.
    LACKING = {
        WAVE_DASH: "?",
        DECOMPOSED_DATA: "テ?ータ",
        YOSHI: "?",
        CAFE: "caf?",
    }


def page(encoding, *links):
    """A page with one link a line, in that encoding."""
    text = "".join('<a href="%s">%d</a>\n' % (link, n) for n, link in enumerate(links, 1))
    return sjis(text) if encoding == SJIS else text.encode("utf-8")


def byte_page(*links):
    """A Shift_JIS page whose links are given as bytes (codes that iconv
    never writes), one a line."""
    return b"".join(b'<a href="%s">%d</a>\n' % (link, n) for n, link in enumerate(links, 1))


# Characters that code page 932 holds twice, by their first code (the one
# iconv writes) and their second codes: ∵ 81 E6, 87 9A and FA 5B; 髙 FB FC
# and EE E0; Ⅰ 87 54 and FA 4A. 橋 is 8B B4, 高 8D 82, Ⅱ 87 55 (not ⅰ, by
# which Windows finds Ⅰ, as it folds the case of every letter).
HELD_TWICE_LINKS = [
    b"a/\x87\x9a.html", b"a/\xfa\x5b.html", b"a/\x81\xe6.html",
    b"b/\xee\xe0\x8b\xb4.html", b"b/\xfb\xfc\x8b\xb4.html",
    b"c/\xfa\x4a.html", b"c/\x87\x54.html",
    b"b/\x8d\x82\x8b\xb4.html", b"c/\x87\x55.html",
]
HELD_TWICE_MISSING = [
    (b"b/\x8d\x82\x8b\xb4.html" + MISSING, 8, "", "index.html"),
    (b"c/\x87\x55.html" + MISSING, 9, "", "index.html"),
]


def held_twice_row(name, how, names):
    """A site whose Shift_JIS page links to ∵, 髙橋 and Ⅰ by each of their
    codes, with the names stored in a, b and c as given."""
    return Row(name, [("index.html", SJIS, byte_page(*HELD_TWICE_LINKS))] + [
        ((directory.encode("ascii") + b"/" + page_name if how == BYTES else
          directory + "/" + page_name), how, b"")
        for directory, page_name in zip(["a", "b", "c"], names)
    ], [("", "index.html")] + [
        (directory, shown_name)
        for directory, shown_name in zip(["a", "b", "c"],
                                         names if how == BYTES else ["∵.html", "髙橋.html", "Ⅰ.html"])
    ], HELD_TWICE_MISSING)


# One site: its files, and what the run must write.
#   files: (path below the site, how its names are stored, page bytes, or
#          None for an empty directory)
#   pages: the pages announced, in order: (directory below the site, page),
#          each a path of names as the program presents them
#   entries: the error log: (first line without the location, line number,
#          directory, page)
# Pages come in the same order whether names sort by their Shift_JIS bytes
# (the POSIX search) or as Unicode (Wine's).
Row = collections.namedtuple("Row", "name files pages entries")

LONG_PATH = "a" * 120 + "/" + "b" * 120
# Two levels of 70 characters: 141 characters, 282 bytes in Shift_JIS. With
# the start directory's own path it stays within the characters that Windows
# takes for a current directory and goes well beyond 260 bytes, and with one
# level more still short of the depth that brings a warning.
JAPANESE_PATH = "/".join(["日本語のディレクトリ" * 7] * 2)

ROWS = [
    # 0x5C as the second byte of ソ 83 5C, 表 95 5C, 能 94 5C, 予 97 5C,
    # 申 90 5C, 十 8F 5C and 構 8D 5C belongs to the character; a real
    # backslash after あ (82 A0) is still one, in a Shift_JIS page and in a
    # UTF-8 page, whose E3 81 82 5C would hide it if read as code page 932.
    Row("second-byte-5c", [
        ("index.html", SJIS, page(SJIS, "ソフト.html", "表紙.html", "機能/index.html", "機能/",
                                  "予約.html", "申込.html", "十日町.html", "構成/",
                                  "あ\\x.html")),
        ("u8.html", UTF8, page(UTF8, "あ\\x.html")),
        ("ソフト.html", SJIS, b""),
        ("表紙.html", SJIS, b""),
        ("十日町.html", SJIS, b""),
        ("機能/index.html", SJIS, b""),
        ("構成", SJIS, None),
    ], [
        ("", "index.html"), ("", "u8.html"), ("", "ソフト.html"), ("", "十日町.html"),
        ("", "表紙.html"), ("機能", "index.html"),
    ], [
        (sjis("予約.html") + MISSING, 5, "", "index.html"),
        (sjis("申込.html") + MISSING, 6, "", "index.html"),
        (sjis("構成/") + INDEX_MISSING, 8, "", "index.html"),
        (sjis("あ\\x.html") + BACKSLASH, 9, "", "index.html"),
        (sjis("あ\\x.html") + BACKSLASH, 1, "", "u8.html"),
    ]),
    # A UTF-8 page's links find UTF-8 names by their characters, a
    # directory link its directory; a missing one is written in Shift_JIS
    # (表 with its 5C), and so is a directory link without its index.html.
    Row("utf8-links", [
        ("index.html", UTF8, page(UTF8, "日本語.html", "資料/目次.html", "ソフト.html",
                                  "表紙.html", "資料/予約.html", "資料/", "画像/")),
        ("日本語.html", UTF8, b""),
        ("ソフト.html", UTF8, b""),
        ("資料/目次.html", UTF8, b""),
        ("画像/index.html", UTF8, b""),
    ], [
        ("", "index.html"), ("", "ソフト.html"), ("", "日本語.html"), ("画像", "index.html"),
        ("資料", "目次.html"),
    ], [
        (sjis("表紙.html") + MISSING, 4, "", "index.html"),
        (sjis("資料/予約.html") + MISSING, 5, "", "index.html"),
        (sjis("資料/") + INDEX_MISSING, 6, "", "index.html"),
    ]),
    # A Shift_JIS page over names kept in UTF-8 (a Windows site copied
    # to Linux the usual way): the links find them by their characters, in
    # the directory part as well.
    Row("sjis-links-utf8-names", [
        ("index.html", SJIS, page(SJIS, "資料/目次.html", "表紙.html", "資料/",
                                  "資料/無い.html", "無い/目次.html", "ソフト/説明.html")),
        ("表紙.html", UTF8, b""),
        ("資料/index.html", UTF8, b""),
        ("資料/目次.html", UTF8, b""),
        ("ソフト/説明.html", UTF8, b""),
    ], [
        ("", "index.html"), ("", "表紙.html"), ("ソフト", "説明.html"),
        ("資料", "index.html"), ("資料", "目次.html"),
    ], [
        (sjis("資料/無い.html") + MISSING, 4, "", "index.html"),
        (sjis("無い/目次.html") + MISSING, 5, "", "index.html"),
    ]),
    # UTF-8 names at every level: each directory and page name of every
    # line is in Shift_JIS, an ASCII component between them as it stands.
    Row("utf8-names-in-reports", [
        ("表紙/説明.html", UTF8, page(UTF8, "gone")),
        ("表紙/docs/ソフト/ページ.html", UTF8, page(SJIS, "無い.html")),
    ], [
        ("表紙", "説明.html"), ("表紙/docs/ソフト", "ページ.html"),
    ], [
        (b"gone" + MISSING, 1, "表紙", "説明.html"),
        (sjis("無い.html") + MISSING, 1, "表紙/docs/ソフト", "ページ.html"),
    ]),
    # Shift_JIS names copied byte for byte: ア 83 41 and ヂ 83 61 differ
    # only in a second byte that would fold like an ASCII letter, so ア.html
    # is missing beside ヂ.html, and ヂ sorts after イ 83 43, not before it.
    # A Shift_JIS name that ends in the second byte 0x5C of 表, ソ or 予
    # names a file, not a directory: each is found, by its name and by a
    # wildcard, and a missing one (能 94 5C) is still missing.
    Row("names-ending-in-5c", [
        ("index.html", SJIS, page(SJIS, "代表", "ソ", "予", "*表", "能", "十/")),
        ("代表", SJIS, b""),
        ("ソ", SJIS, b""),
        ("予", SJIS, b""),
        ("十/index.html", SJIS, b""),
    ], [
        ("", "index.html"), ("十", "index.html"),
    ], [
        (sjis("能") + MISSING, 5, "", "index.html"),
    ]),
    # The characters code page 932 holds twice, linked by either code: the
    # names are found whether Linux keeps them in UTF-8 or in the first code
    # and presented as before; other characters are still missing.
    held_twice_row("held-twice-utf8-names", UTF8, ["∵.html", "髙橋.html", "Ⅰ.html"]),
    held_twice_row("held-twice-sjis-names", SJIS, ["∵.html", "髙橋.html", "Ⅰ.html"]),
    held_twice_row("held-twice-second-codes-on-disk", BYTES,
                   [b"\x87\x9a.html", b"\xee\xe0\x8b\xb4.html", b"\xfa\x4a.html"]),
    Row("sjis-names-by-bytes", [
        ("リンク.html", SJIS, page(SJIS, "ア.html", "一覧/テ.html", "一覧/ヂ.html")),
        ("ヂ.html", SJIS, b""),
        ("一覧/テ.html", SJIS, b""),
        ("一覧/ヂ.html", SJIS, b""),
        ("一覧/イ.html", SJIS, b""),
        ("一覧/ア.html", SJIS, b""),
    ], [
        ("", "ヂ.html"), ("", "リンク.html"),
        ("一覧", "ア.html"), ("一覧", "イ.html"), ("一覧", "ヂ.html"), ("一覧", "テ.html"),
    ], [
        (sjis("ア.html") + MISSING, 1, "", "リンク.html"),
    ]),
] + [
    # A name code page 932 lacks, as a page and as a directory: the page
    # is announced and read, the directory entered; the UTF-8 links by
    # their names on disk find them.
    Row("lacking-" + tag, [
        (name + ".html", UTF8, page(UTF8, "gone", name + "/p.html")),
        (name + "/p.html", UTF8, page(UTF8, "../" + name + ".html", "gone")),
    ], [
        ("", as_bytes(LACKING[name]) + b".html"), (LACKING[name], "p.html"),
    ], [
        (b"gone" + MISSING, 1, "", as_bytes(LACKING[name]) + b".html"),
        (b"gone" + MISSING, 2, LACKING[name], "p.html"),
    ])
    for tag, name in [("wave-dash", WAVE_DASH), ("decomposed", DECOMPOSED_DATA),
                      ("beyond-bmp", YOSHI), ("latin", CAFE)]
] + [
    # A directory whose path passes 260 characters (the site's own path
    # and two names of 120): its lines name it whole, the branch below it
    # is walked, and the walk comes back up to "zz". Under Wine the ANSI
    # call gives no such path at all, though the walk can enter it.
    # A path beyond 260 bytes is written whole: the current directory is
    # read with the wide call on Windows.
    Row("long-japanese-path", [
        (JAPANESE_PATH + "/p.html", UTF8, page(UTF8, "gone")),
        (JAPANESE_PATH + "/下/q.html", UTF8, page(UTF8, "gone")),
        ("zz/after.html", UTF8, b""),
    ], [
        ("zz", "after.html"), (JAPANESE_PATH, "p.html"), (JAPANESE_PATH + "/下", "q.html"),
    ], [
        (b"gone" + MISSING, 1, JAPANESE_PATH, "p.html"),
        (b"gone" + MISSING, 1, JAPANESE_PATH + "/下", "q.html"),
    ]),
    # A path of more than 260 characters: written whole on Linux. Windows
    # takes no current directory that long, so the walk passes over it, and
    # over the branch below, and goes on with the next directory; no line
    # is written with an empty directory.
    Row("long-path", [
        (LONG_PATH + "/p.html", UTF8, page(UTF8, "gone")),
        (LONG_PATH + "/below/q.html", UTF8, page(UTF8, "gone")),
        ("zz/after.html", UTF8, b""),
    ], [
        ("zz", "after.html"),
    ] if WINDOWS else [
        (LONG_PATH, "p.html"), (LONG_PATH + "/below", "q.html"), ("zz", "after.html"),
    ], [] if WINDOWS else [
        (b"gone" + MISSING, 1, LONG_PATH, "p.html"),
        (b"gone" + MISSING, 1, LONG_PATH + "/below", "q.html"),
    ]),
]

# Rows whose names cannot lie on a Windows disk as they do on Linux.
POSIX_ONLY = {
    # Wine keeps names in UTF-8 and shows no name byte for byte.
    "sjis-names-by-bytes": "names stored as Shift_JIS bytes",
    "held-twice-second-codes-on-disk": "names stored as Shift_JIS bytes",
}


def names_of(path):
    """The names of a path: a str joined by '/', or one name as bytes."""
    return [name for name in path.split("/") if name] if isinstance(path, str) else [path]


def stored(path, how):
    """The bytes a path below the site is stored under. A Shift_JIS name is
    its CP932 bytes on Linux; on Windows the disk holds what the program
    sees as those bytes."""
    if how == UTF8:
        return path.encode("utf-8")
    if how == BYTES:
        return path
    return b"/".join(on_disk(sjis(name)) for name in path.split("/"))


def shown(site, path):
    """A directory below site as the program writes it: site as the
    platform names it, then each name as presented."""
    separator = b"\\" if WINDOWS else b"/"
    return separator.join([as_path(site)] + [as_bytes(name) for name in names_of(path)])


def located(first_line, number, directory, page_name):
    """A whole entry, its directory and page name given as written."""
    return (first_line + CRLF + line(b"%d" % number, " 行目↑です") + line(directory) +
            line(b"\t", page_name) + CRLF)


class NamesTest(SiteTest):

    def test_names_and_links_compared_as_characters(self):
        for row in ROWS:
            with self.subTest(row.name):
                if WINDOWS and row.name in POSIX_ONLY:
                    self.skipTest("not on Windows: " + POSIX_ONLY[row.name])
                site = self.path(row.name)
                os.mkdir(site)
                for path, how, data in row.files:
                    full = os.path.join(os.fsencode(site), stored(path, how))
                    if data is None:
                        os.makedirs(full)
                    else:
                        write(full, data)
                run = run_hrefcheck(site, quiet_seconds=6)
                self.assertEqual(run.returncode, 0)
                self._check_outputs(run, site, row)

    def _check_outputs(self, run, site, row):
        self.assertEqual(run.page_list, b"".join(
            line(shown(site, d), b"\\", as_bytes(p)) for d, p in row.pages))
        self.assertEqual(run.stdout, b"".join(
            line(shown(site, d), b"/", as_bytes(p), "をチェック中...") for d, p in row.pages))
        self.assertEqual(run.error_log, b"".join(
            located(first, n, shown(site, d), as_bytes(p)) for first, n, d, p in row.entries))
        for report in (run.page_list, run.stdout, run.error_log):
            self.assert_code_page_932(report)

    def assert_code_page_932(self, data):
        """iconv reads the whole of data as code page 932."""
        result = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=data,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))


if __name__ == "__main__":
    unittest.main()
