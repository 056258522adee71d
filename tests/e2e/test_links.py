"""Pages read line by line and their links checked, end to end."""

import os
import subprocess
import unittest

from support import (HREFCHECK, WINDOWS, SiteTest, as_path, check_quiet_stderr, entry,
                     page_list_line, read_if_file, sjis, time_limit, write)

MISSING = sjis("\tがリンク切れです")
INDEX_MISSING = sjis("\tがリンク切れです ※index.htmlファイル")
BACKSLASH = sjis("【エラー】　ファイルパスに\\ が使われています。ローカルでは問題ありませんが，"
                 "アップロードするとリンク切れになります。\\は，全て / に修正しなければなりません。")


class LinkTest(SiteTest):

    def test_worked_example(self):
        lines = ["<p>%d</p>" % n for n in range(1, 12)] + ['<a href="old/page.html#top">old</a>']
        write(self.path("docs/index.html"), "\r\n".join(lines) + "\r\n")
        write(self.path("docs/old/page.htm"), "")  # page.htm does not stand for page.html
        run = self.run_site()
        docs = as_path(self.path("docs"))
        self.assertEqual(run.error_log,
                         b"old/page.html\t" + sjis("がリンク切れです") + b"\r\n" +
                         b"12" + sjis(" 行目↑です") + b"\r\n" + docs + b"\r\n" +
                         b"\tindex.html\r\n\r\n")
        self.assertIn(docs + b"\\index.html\r\n", run.page_list)
        self.assertIn(docs + b"/index.html" + sjis("をチェック中...") + b"\r\n", run.stdout)

    def test_protocol_relative_links_are_missing_and_never_searched_for(self):
        # A link that begins with two separators names a share on a host, or
        # a device, to Windows: searching for it would contact that host (and
        # offer the user's credentials). Each is reported missing, as on
        # Linux, where it is a plain path from the root; the one holding a
        # backslash is reported for that first. Under Wine the file trace
        # shows every path the program hands to the file system: no host of
        # these links may appear in it.
        links = ["//fonts.example.com/css", "//cdn.example.com/lib.js", "///x.html",
                 "//?/C:/x", "//./COM1", "/\\srv.example.com\\x"]
        write(self.path("p.html"), "".join('<a href="%s">\n' % link for link in links))
        env = dict(os.environ, HREFCHECK_WINEDEBUG="trace+file")
        result = subprocess.run([HREFCHECK], cwd=self.site, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=time_limit(12), env=env)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(read_if_file(self.path("href-err.log")), b"".join(
            [entry(link.encode() + MISSING, n, self.site, "p.html")
             for n, link in enumerate(links[:-1], 1)] +
            [entry(links[-1].encode() + BACKSLASH, len(links), self.site, "p.html")]))
        if not WINDOWS:
            check_quiet_stderr(result.stderr)
            return
        # The trace is on: it names the page the program opened.
        trace = result.stderr.splitlines()
        self.assertTrue(any(b"p.html" in line for line in trace))
        for host in (b"fonts.example.com", b"cdn.example.com", b"srv.example.com", b"COM1"):
            self.assertEqual([line for line in trace if host in line], [])

    def test_every_local_entry_kind_in_order(self):
        write(self.path("index.html"), "")
        write(self.path("dir/index.html"), "")
        write(self.path("noindex/index.htm"), "")
        write(self.path("p/page.html"),
              '<a href="../dir/">ok</a> <a href="../noindex/">no index</a>\n'
              '\n'
              '<A HREF="..\\index.html">back</A> <a href="gone.html">gone</a>\n'
              '<a href="http://#frag"> HREF="http://"\n'
              "<a href='single'>\n"
              '<a href="unclosed\n'
              '<a href="mailto:x@y"><a href="#top"><a href="gone.html">\n')
        p = self.path("p")
        bare = sjis("http:// しか書いていないリンクがあります。")
        self.assertEqual(self.run_site().error_log,
                         entry(b"../noindex/" + INDEX_MISSING, 1, p, "page.html") +
                         entry(b"gone.html" + MISSING, 3, p, "page.html") +
                         entry(b"..\\index.html" + BACKSLASH, 3, p, "page.html") +
                         entry(bare, 4, p, "page.html") +
                         entry(bare, 4, p, "page.html") +
                         entry(sjis('開始"がありません'), 5, p, "page.html") +
                         entry(sjis('閉じる"がありません'), 6, p, "page.html") +
                         entry(b"gone.html" + MISSING, 7, p, "page.html"))

    def test_text_mode_reading(self):
        cases = [
            ("cr-only.html", b'<a href="a">\r<a href="b">\r', [(b"a", 1), (b"b", 1)]),
            ("eof.html", b'href="a"\n\x1a\nhref="b"\n', [(b"a", 1)]),
            ("crlf.html", b'\r\n\r\nhref="a"\r\nhref="b"', [(b"a", 3), (b"b", 4)]),
            ("empty.html", b"", []),
        ]
        for name, data, _ in cases:
            write(self.path(name), data)
        run = self.run_site()
        expected = b""
        for name, _, found in sorted(cases, key=lambda c: c[0].upper()):
            for link, number in found:
                expected += entry(link + MISSING, number, self.site, name)
        self.assertEqual(run.error_log, expected)

    def test_pages_that_are_not_regular_files_do_not_block(self):
        os.mkfifo(self.path("fifo.html"))
        os.symlink("/dev/zero", self.path("zero.html"))
        os.symlink("missing", self.path("dangling.html"))
        write(self.path("z.html"), 'href="gone"\n')
        run = self.run_site(quiet_seconds=3)
        # All are announced; only the regular page yields a line. Windows
        # (under Wine) turns the FIFO and the device away by their file type;
        # Wine's search does not list the dangling link at all.
        pages = ["fifo.html", "z.html", "zero.html"]
        if not WINDOWS:
            pages.insert(0, "dangling.html")
        self.assertEqual(run.page_list,
                         b"".join(page_list_line(self.site, page) for page in pages))
        self.assertEqual(run.error_log, entry(b"gone" + MISSING, 1, self.site, "z.html"))

    def test_a_long_line_is_read_whole(self):
        filler = b"x" * (50 * 1024 * 1024)
        write(self.path("long.html"), b'href="first"' + filler + b'href="last" HREF="up"')
        run = self.run_site(quiet_seconds=12)
        self.assertEqual(run.error_log,
                         entry(b"first" + MISSING, 1, self.site, "long.html") +
                         entry(b"last" + MISSING, 1, self.site, "long.html") +
                         entry(b"up" + MISSING, 1, self.site, "long.html"))

    def test_the_same_missing_link_twice_gives_two_entries(self):
        write(self.path("p.html"), '<a href="gone">1</a> <a href="gone">2</a>\n')
        self.assertEqual(self.run_site().error_log,
                         entry(b"gone" + MISSING, 1, self.site, "p.html") * 2)


    def test_each_directory_is_looked_at_afresh(self):
        # The same links from the pages of three directories, walked in the
        # order top, a, b: each must be answered from the directory its page
        # is in, whatever the pages before it found. "Page.Html" differs from
        # the names on disk in case, so it is answered from a listing.
        links = ["Page.Html", "a/Page.Html", "../b/Page.Html", "./a/", "x.html"]
        text = "".join('<a href="%s">\n' % link for link in links)
        write(self.path("index.html"), text)
        write(self.path("a/index.html"), text)
        write(self.path("a/page.html"), "")
        write(self.path("a/x.html"), "")
        write(self.path("b/index.html"), text)
        write(self.path("b/page.html"), "")
        write(self.path("b/a/index.html"), "")
        a, b = self.path("a"), self.path("b")
        self.assertEqual(self.run_site().error_log,
                         entry(b"Page.Html" + MISSING, 1, self.site, "index.html") +
                         entry(b"../b/Page.Html" + MISSING, 3, self.site, "index.html") +
                         entry(b"x.html" + MISSING, 5, self.site, "index.html") +
                         entry(b"a/Page.Html" + MISSING, 2, a, "index.html") +
                         entry(b"./a/" + INDEX_MISSING, 4, a, "index.html") +
                         entry(b"a/Page.Html" + MISSING, 2, b, "index.html") +
                         entry(b"x.html" + MISSING, 5, b, "index.html"))

if __name__ == "__main__":
    unittest.main()
