"""Walk robustness: links that lead back up, subdirectories that cannot be
entered, trees deeper than the platform's path limit, and a table of hostile
trees."""

import fcntl
import os
import re
import select
import shutil
import socket
import subprocess
import termios
import time
import unittest

from scripted_server import ScriptedServer
from support import (HREFCHECK, WINDOWS, Run, SiteTest, check_quiet_stderr, console_line,
                     deep_directory, entry, on_disk, page_list_line, posix_only, read_if_file,
                     run_hrefcheck, sjis, time_limit, write)

MISSING = sjis("\tがリンク切れです")


class WalkTest(SiteTest):

    def test_link_back_to_a_parent_does_not_loop(self):
        write(self.path("a.html"), "x\n")
        write(self.path("sub/b.html"), "x\n")
        os.symlink("..", self.path("sub/up"))
        os.symlink(".", self.path("sub/self"))
        os.symlink(self.site, self.path("sub/top"))
        run = self.run_site(quiet_seconds=3)
        self.assertEqual(run.page_list, page_list_line(self.site, "a.html") +
                         page_list_line(self.path("sub"), "b.html"))

    def test_link_to_the_start_directorys_parent_is_walked_once(self):
        # The site lies in <tmp>/top; <tmp>/up.html lies outside it.
        top = self.path("top")
        write(os.path.join(top, "a.html"), "x\n")
        write(self.path("up.html"), "x\n")
        os.symlink("..", os.path.join(top, "parent"))
        run = run_hrefcheck(top, quiet_seconds=3)
        # Windows names a directory by the path it was entered through, not
        # by where the link leads.
        up = os.path.join(top, "parent") if WINDOWS else self.site
        self.assertEqual(run.page_list, page_list_line(top, "a.html") +
                         page_list_line(up, "up.html"))

    def test_dangling_link_and_link_to_a_directory_at_another_depth(self):
        # "alias" leads two levels down, to x/y, where ".." is x and not the
        # start directory; coming back must still land in the start
        # directory, or "b" and "x" would be looked for in x.
        write(self.path("x/y/r.html"), "x\n")
        write(self.path("b/b.html"), "x\n")
        os.symlink("nowhere", self.path("dangling"))
        os.symlink(os.path.join("x", "y"), self.path("alias"))
        run = self.run_site(quiet_seconds=3)
        # A link to a directory is walked like the directory. Linux names the
        # current directory by its real path, Windows by the path it was
        # entered through.
        alias = self.path("alias") if WINDOWS else self.path("x/y")
        self.assertEqual(run.page_list, page_list_line(alias, "r.html") +
                         page_list_line(self.path("b"), "b.html") +
                         page_list_line(self.path("x/y"), "r.html"))

    def test_subdirectory_gone_after_listing_is_passed_over(self):
        # The run is held while it announces the pages of "a", after it has
        # listed "a", "b" and "c"; then "b" is replaced by a file. The walk
        # passes "b" over and goes on with "c".
        for i in range(200):
            write(self.path("a", "page-%03d.html" % i), "x\n")
        write(self.path("b/in-b.html"), "x\n")
        write(self.path("c/in-c.html"), '<a href="gone.html">\n')
        write(self.path("top.html"), "x\n")

        def replace_b():
            shutil.rmtree(self.path("b"))
            write(self.path("b"), "now a file\n")

        output = self._run_held_on_console(self.site, replace_b)
        pages = ([(self.site, "top.html")] +
                 [(self.path("a"), "page-%03d.html" % i) for i in range(200)] +
                 [(self.path("c"), "in-c.html")])
        self.assertEqual(output, b"".join(console_line(d, p) for d, p in pages))
        self.assertEqual(read_if_file(self.path("href-err.log")),
                         entry(b"gone.html" + MISSING, 1, self.path("c"), "in-c.html"))

    @unittest.skipUnless(os.geteuid() == 0, "needs root to switch to an unprivileged user")
    @posix_only("Wine will not run under a user who does not own its prefix")
    def test_subdirectory_that_cannot_be_entered_is_passed_over(self):
        # Root may enter a directory of mode 000, so the run is made as an
        # unprivileged user; "c" sorts after "b" and must still be walked.
        write(self.path("a.html"), "x\n")
        write(self.path("b/in-b.html"), '<a href="gone.html">\n')
        write(self.path("c/in-c.html"), '<a href="gone.html">\n')
        for directory, _, files in os.walk(self.site):
            for name in [directory] + [os.path.join(directory, f) for f in files]:
                os.chown(name, 65534, 65534)
        os.chmod(self.path("b"), 0)
        self.addCleanup(os.chmod, self.path("b"), 0o755)
        run = run_hrefcheck(self.site, prefix=["setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups", "--"])
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.page_list, page_list_line(self.site, "a.html") +
                         page_list_line(self.path("c"), "in-c.html"))
        self.assertEqual(run.error_log,
                         entry(b"gone.html" + MISSING, 1, self.path("c"), "in-c.html"))

    @unittest.skipUnless(os.geteuid() == 0, "needs root to switch to an unprivileged user")
    @posix_only("Wine will not run under a user who does not own its prefix")
    def test_directory_made_unsearchable_while_checked_does_not_end_the_walk(self):
        # b/x/p.html links to the test's server, which makes b/x unsearchable
        # (mode 000) before it replies, as the unprivileged user's run checks
        # that page. ".." can no longer be looked up from b/x; the walk must
        # still come back to b and check b/y, c and c/d.
        def lock(request):
            os.chmod(self.path("b", "x"), 0)
            return b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"

        server = ScriptedServer({"/lock": lock})
        self.addCleanup(server.stop)
        write(self.path("a.html"), "x\n")
        write(self.path("b/x/p.html"), '<a href="%s">\n' % server.url("/lock"))
        for directory in (("b", "y"), ("c",), ("c", "d")):
            write(self.path(*directory, "p.html"), '<a href="gone.html">\n')
        for directory, _, files in os.walk(self.site):
            for name in [directory] + [os.path.join(directory, f) for f in files]:
                os.chown(name, 65534, 65534)
        self.addCleanup(os.chmod, self.path("b", "x"), 0o755)
        run = run_hrefcheck(self.site, prefix=["setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups", "--"])
        self.assertEqual(run.returncode, 0)
        self.assertEqual(os.stat(self.path("b", "x")).st_mode & 0o777, 0)  # the server was asked
        self.assertEqual(run.page_list, page_list_line(self.site, "a.html") + b"".join(
            page_list_line(self.path(*d), "p.html") for d in (("b", "x"), ("b", "y"), ("c",),
                                                              ("c", "d"))))
        self.assertEqual(run.error_log, b"".join(
            entry(b"gone.html" + MISSING, 1, self.path(*d), "p.html")
            for d in (("b", "y"), ("c",), ("c", "d"))))

    @unittest.skipUnless(os.geteuid() == 0, "needs root to switch to an unprivileged user")
    @posix_only("Wine will not run under a user who does not own its prefix")
    def test_what_is_known_of_one_directory_is_not_carried_into_the_next(self):
        # a, b and c each hold a page that links to sub/x.gif, and a sub
        # holding x.gif; b/sub may be searched but not read (mode 0311), and
        # a search finds nothing in a directory it cannot read. So only b's
        # link is missing: an answer about "sub" kept from a into b, or from
        # b into c, would hide that entry or add one. d links into b's sub
        # from beside it. The walk then comes back up from deep/1/2 and
        # checks e's page, whose entry must name e, not the deep directory.
        for name in ("a", "b", "c"):
            write(self.path(name, "p.html"), '<a href="sub/x.gif">\n')
            write(self.path(name, "sub", "x.gif"), "x\n")
        write(self.path("d", "p.html"), '<a href="../b/sub/x.gif">\n<a href="../c/sub/x.gif">\n')
        write(self.path("deep", "1", "2", "p.html"), '<a href="gone.html">\n')
        write(self.path("e", "q.html"), '<a href="gone.html">\n<a href="../a/sub/x.gif">\n')
        for directory, _, files in os.walk(self.site):
            for name in [directory] + [os.path.join(directory, f) for f in files]:
                os.chown(name, 65534, 65534)
        os.chmod(self.path("b", "sub"), 0o311)
        run = run_hrefcheck(self.site, prefix=["setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups", "--"])
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.page_list, b"".join(page_list_line(self.path(*d), p) for d, p in [
            (("a",), "p.html"), (("b",), "p.html"), (("c",), "p.html"), (("d",), "p.html"),
            (("deep", "1", "2"), "p.html"), (("e",), "q.html")]))
        self.assertEqual(run.error_log, b"".join([
            entry(b"sub/x.gif" + MISSING, 1, self.path("b"), "p.html"),
            entry(b"../b/sub/x.gif" + MISSING, 1, self.path("d"), "p.html"),
            entry(b"gone.html" + MISSING, 1, self.path("deep", "1", "2"), "p.html"),
            entry(b"gone.html" + MISSING, 1, self.path("e"), "q.html"),
        ]))

    def test_pages_and_directories_named_like_devices(self):
        # A site copied from Linux may hold pages and directories that
        # Windows would take for its devices (AUX, COM1, NUL, CON, PRN,
        # LPT1) when opened by their plain names. Each is read, and each
        # directory entered, as the entry it is. Under Wine the file trace
        # shows every path handed to the file system: none may name a
        # device, and Wine opens no device file of its own for one.
        devices = ["aux", "com1", "con", "lpt1", "nul", "prn"]
        for name in devices:
            write(self.path(name + ".html"), '<a href="gone-%s">\n' % name)
        # Two directories in con: the way back from the first must lead to
        # con itself for the second to be walked.
        directories = ["aux", "con/a", "con/b", "z"]
        for name in directories:
            write(self.path(name, "in.html"), '<a href="gone-in-%s">\n' % name)
        pages = ([(self.site, name + ".html") for name in devices] +
                 [(self.path(name), "in.html") for name in directories])
        env = dict(os.environ, HREFCHECK_WINEDEBUG="trace+file")
        result = subprocess.run([HREFCHECK], cwd=self.site, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=time_limit(24), env=env)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"".join(console_line(d, p) for d, p in pages))
        self.assertEqual(read_if_file(self.path("file-list.txt")),
                         b"".join(page_list_line(d, p) for d, p in pages))
        self.assertEqual(read_if_file(self.path("href-err.log")), b"".join(
            [entry(b"gone-" + name.encode() + MISSING, 1, self.site, name + ".html")
             for name in devices] +
            [entry(b"gone-in-" + name.encode() + MISSING, 1, self.path(name), "in.html")
             for name in directories]))
        if not WINDOWS:
            check_quiet_stderr(result.stderr)
            return
        # Every file the run opens is named by a drive path (shown as
        # \??\Z:\...), each page by its own; a device is named \??\aux or
        # \??\com1, and Wine then looks it up among its DOS devices
        # (dosdevices/com1 is /dev/ttyS0).
        opened = re.findall(rb'NtCreateFile handle=\S+ access=\S+ name=L"([^"]*)"',
                            result.stderr)
        self.assertEqual([name for name in opened if not re.match(rb"\\\\\?\?\\\\[A-Z]:", name)],
                         [])
        for name in devices:
            with self.subTest(page=name):
                self.assertTrue(any(name.encode() + b".html" in n for n in opened))
        self.assertNotIn(b"get_dos_device", result.stderr)

    def test_hostile_trees(self):
        # Each row builds a site of its own and gives the pages the run must
        # announce, in order, and its whole error log; a row may also give a
        # change made while the run is held on its console.
        table = [
            ("socket", self._socket_named_like_a_page),
            ("crowd", self._directory_of_100000_entries),
            ("race", self._pages_changed_between_listing_and_opening),
            ("devices", self._links_to_devices_named_like_pages),
        ]
        for name, row in table:
            with self.subTest(name):
                if name == "crowd" and WINDOWS:
                    # Wine takes minutes to open 100,000 files one by one.
                    self.skipTest("not on Windows: too slow under Wine for CI")
                if name == "devices" and WINDOWS:
                    self.skipTest("not on Windows: a site there holds no links to devices")
                site = self.path(name)
                os.mkdir(site)
                pages, error_log, change = row(site)
                if change:
                    console = self._run_held_on_console(site, change)
                    run = Run(0, console, read_if_file(os.path.join(site, "href-err.log")),
                              read_if_file(os.path.join(site, "file-list.txt")))
                else:
                    run = run_hrefcheck(site, quiet_seconds=30)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(run.stdout, b"".join(console_line(d, p) for d, p in pages))
                self.assertEqual(run.page_list, b"".join(page_list_line(d, p) for d, p in pages))
                self.assertEqual(run.error_log, error_log)

    def _socket_named_like_a_page(self, site):
        # Announced, yields no lines, and its open does not wait for a peer.
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(listener.close)
        listener.bind(os.path.join(site, "sock.html"))
        listener.listen(1)
        write(os.path.join(site, "z.html"), '<a href="gone">\n')
        return ([(site, "sock.html"), (site, "z.html")],
                entry(b"gone" + MISSING, 1, site, "z.html"), None)

    def _links_to_devices_named_like_pages(self, site):
        # Opening a device acts on it: /dev/ptmx makes a pseudo-terminal,
        # /dev/zero never ends. Each link is announced and yields no lines;
        # a link to a page is still read. (That no device is even opened is
        # shown by the page file's unit test.)
        for page, target in [("null.html", "/dev/null"), ("ptmx.html", "/dev/ptmx"),
                             ("zero.html", "/dev/zero"), ("page.html", "real")]:
            os.symlink(target, os.path.join(site, page))
        write(os.path.join(site, "real"), '<a href="gone">\n')
        return ([(site, "null.html"), (site, "page.html"), (site, "ptmx.html"),
                 (site, "zero.html")],
                entry(b"gone" + MISSING, 1, site, "page.html"), None)

    def _directory_of_100000_entries(self, site):
        names = ["p%06d.html" % i for i in range(100000)]
        for name in names[:-1]:
            open(os.path.join(site, name), "wb").close()
        write(os.path.join(site, names[-1]), '<a href="gone">\n')
        return ([(site, name) for name in names],
                entry(b"gone" + MISSING, 1, site, names[-1]), None)

    def _pages_changed_between_listing_and_opening(self, site):
        # The run is held on one of the first pages, after it has listed
        # them all: then one later page is deleted, one is replaced by a
        # FIFO and one by a new file. Each is still announced; only the new
        # file yields a line.
        fillers = ["f-%03d.html" % i for i in range(200)]
        for name in fillers:
            write(os.path.join(site, name), "x\n")
        changed = ["x-deleted.html", "x-fifo.html", "x-replaced.html"]
        for name in changed:
            write(os.path.join(site, name), '<a href="old">\n')

        def change():
            os.remove(os.path.join(site, "x-deleted.html"))
            os.remove(os.path.join(site, "x-fifo.html"))
            os.mkfifo(os.path.join(site, "x-fifo.html"))
            write(os.path.join(site, "new"), 'x\n<a href="new-link">\n')
            os.rename(os.path.join(site, "new"), os.path.join(site, "x-replaced.html"))

        return ([(site, name) for name in fillers + changed],
                entry(b"new-link" + MISSING, 2, site, "x-replaced.html"), change)

    def _run_held_on_console(self, site, change):
        """Runs hrefcheck in site with its console on a pipe of one page that
        is not read until the run blocks on it; then calls change, and reads
        the console to the end. Gives the console bytes."""
        read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
        process = subprocess.Popen([HREFCHECK], cwd=site, stdout=write_end,
                                   stderr=subprocess.PIPE)
        os.close(write_end)
        try:
            self._wait_until_pipe_is_full(read_end, process.pid)
            change()
            output = b""
            deadline = time.monotonic() + time_limit(6)  # a hang fails the test
            while select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
                chunk = os.read(read_end, 65536)
                if not chunk:
                    break
                output += chunk
            else:
                self.fail("the run did not end")
            self.assertEqual(process.wait(timeout=time_limit(3)), 0)
            check_quiet_stderr(process.stderr.read())
        finally:
            if process.poll() is None:
                process.kill()
            process.stderr.close()
            os.close(read_end)
        return output

    def _wait_until_pipe_is_full(self, fd, pid):
        last, steady_since = -1, time.monotonic()
        deadline = time.monotonic() + time_limit(2)
        while time.monotonic() < deadline:
            size = fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0")
            size = int.from_bytes(size, "little")
            if size != last:
                last, steady_since = size, time.monotonic()
            elif (size > 3800 and time.monotonic() - steady_since > time_limit(0.1) and
                  self._blocked_on_pipe(pid)):
                return
            time.sleep(0.02)
        self.fail("the run never blocked on its console")

    @staticmethod
    def _blocked_on_pipe(pid):
        # A slow machine can leave the pipe still for a while without the run
        # being blocked on it; where the kernel tells what the process waits
        # in, ask it. Under Wine the writing thread need not be the first.
        if WINDOWS:
            return True
        try:
            # Linux only: /proc tells where a process waits.
            with open("/proc/%d/wchan" % pid) as f:
                waits_in = f.read().strip()
        except OSError:
            return True
        return waits_in in ("", "0") or "pipe_write" in waits_in

    def test_japanese_names_are_listed_entered_and_linked(self):
        # The program sees Shift_JIS names. On Linux they are stored as
        # those bytes; on Windows (Wine with code page 932) the disk holds
        # them as UTF-8. ソ (0x83 0x5C) and 表 (0x95 0x5C) end in the byte
        # of a backslash: it is part of the character, in a name and in a
        # link alike, so the links to them are found.
        site = os.fsencode(self.site)

        def disk(*names):
            return os.path.join(site, *[on_disk(sjis(n)) for n in names])

        pages = {
            ("トップ.html",): ['href="資料/目次.html"', 'href="資料/"', 'href="ソフト/説明.html"',
                               'href="表紙.html"', 'href="無い.html"', 'href="資料/写真/"'],
            ("表紙.html",): [],
            ("ソフト", "説明.html"): ['href="../トップ.html"', 'href="図.html"'],
            ("資料", "目次.html"): ['href="../トップ.html"', 'href="写真/index.html"',
                                   'href="../無い/"'],
            ("資料", "写真", "index.html"): [],
        }
        for names, links in pages.items():
            write(disk(*names), b"".join(sjis("<a %s>リンク</a>" % link) + b"\n"
                                         for link in links))
        run = self.run_site()

        # Pages before subdirectories; ソ and ト sort before 資 and 表 both
        # as Shift_JIS bytes and as Unicode.
        order = [(), (), ("ソフト",), ("資料",), ("資料", "写真")]
        names = list(pages)
        self.assertEqual(run.page_list, b"".join(
            page_list_line(disk(*d), on_disk(sjis(n[-1]))) for d, n in zip(order, names)))
        self.assertEqual(run.stdout, b"".join(
            console_line(disk(*d), on_disk(sjis(n[-1]))) for d, n in zip(order, names)))

        top, soft, docs = disk(), disk("ソフト"), disk("資料")
        page = lambda n: on_disk(sjis(n))
        self.assertEqual(run.error_log, b"".join([
            entry(sjis("資料/\tがリンク切れです ※index.htmlファイル"), 2, top, page("トップ.html")),
            entry(sjis("無い.html\tがリンク切れです"), 5, top, page("トップ.html")),
            entry(sjis("図.html\tがリンク切れです"), 2, soft, page("説明.html")),
            entry(sjis("../無い/\tがリンク切れです ※index.htmlファイル"), 3, docs, page("目次.html")),
        ]))

    def _deep_tree(self, top, levels, name):
        """Makes levels nested directories of that name below top, with
        bottom.html at the bottom; gives the bottom's path."""
        fd = os.open(top, os.O_RDONLY)
        for _ in range(levels):
            os.mkdir(name, dir_fd=fd)
            next_fd = os.open(name, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = next_fd
        page = os.open("bottom.html", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
        os.write(page, b"x\n")
        os.close(page)
        os.close(fd)
        return top + ("/" + name) * levels

    def test_tree_deeper_than_the_path_limit(self):
        bottom = self._deep_tree(self.site, 300, "directory-level-name")
        write(self.path("zz/after.html"), "x\n")  # walked only if the run came back up
        self.assertGreater(len(bottom), 4096)
        run = self.run_site(quiet_seconds=6)
        if WINDOWS:
            # SetCurrentDirectoryA takes no path longer than MAX_PATH (260
            # bytes): the walk passes over the directories it cannot enter
            # and still comes back up to the start directory.
            self.assertEqual(run.page_list, page_list_line(self.path("zz"), "after.html"))
            self.assertEqual(run.error_log, b"")
            return
        self.assertEqual(run.page_list, page_list_line(bottom, "bottom.html") +
                         page_list_line(self.path("zz"), "after.html"))
        self.assertEqual(run.error_log, deep_directory(300, bottom))

    @posix_only("the tree is deeper than Windows paths may be")
    def test_directory_text_is_what_the_system_says_below_a_japanese_name_and_a_link(self):
        # 資料 (UTF-8 on disk), 220 levels below it, past the kernel's 4,096
        # bytes; at the bottom a page, a link to x (elsewhere) and zz, walked
        # after the link: its text must be the deep path again.
        shiryo = "資料".encode("utf-8")
        bottom_parts = [shiryo] + [b"directory-level-name"] * 220
        fd = os.open(self.site, os.O_RDONLY)
        for name in bottom_parts:
            os.mkdir(name, dir_fd=fd)
            below = os.open(name, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = below
        for name, data in ((b"bottom.html", b"x\n"),):
            page = os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
            os.write(page, data)
            os.close(page)
        os.symlink(self.path("x"), "link", dir_fd=fd)
        os.mkdir("zz", dir_fd=fd)
        page = os.open("zz/after.html", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
        os.close(page)
        os.close(fd)
        write(self.path("x/r.html"), "x\n")
        run = self.run_site(quiet_seconds=12)

        def system_says(parts):
            # The path the system gives for the directory reached through
            # parts, each component presented in its Shift_JIS form when it
            # is the Japanese name.
            start = os.open(".", os.O_RDONLY)
            fd = os.open(self.site, os.O_RDONLY)
            try:
                for name in parts:
                    below = os.open(name, os.O_RDONLY, dir_fd=fd)
                    os.close(fd)
                    fd = below
                os.fchdir(fd)
                path = os.getcwdb()
            finally:
                os.fchdir(start)
                os.close(start)
                os.close(fd)
            return b"/".join(sjis("資料") if c == shiryo else c for c in path.split(b"/"))

        bottom = system_says(bottom_parts)
        through_link = system_says(bottom_parts + [b"link"])
        after = system_says(bottom_parts + [b"zz"])
        self.assertGreater(len(bottom), 4096)
        self.assertEqual(through_link, os.fsencode(self.path("x")))
        # x sorts before 資料 and is walked first by its own name.
        pages = [(through_link, b"r.html"), (bottom, b"bottom.html"), (through_link, b"r.html"),
                 (after, b"after.html")]
        self.assertEqual(run.page_list, b"".join(page_list_line(d, p) for d, p in pages))
        self.assertEqual(run.stdout, b"".join(console_line(d, p) for d, p in pages))
        self.assertEqual(run.error_log, deep_directory(221, bottom) +
                         deep_directory(222, through_link) + deep_directory(222, after))

    @posix_only("the tree is deeper than Windows paths may be")
    def test_tree_deeper_than_the_descriptors_a_process_may_hold(self):
        # 800 levels with at most 32 open descriptors: the walk may hold
        # none per level.
        bottom = self._deep_tree(self.site, 800, "d")
        write(self.path("zz/after.html"), "x\n")
        run = self.run_site(quiet_seconds=12, prefix=["prlimit", "--nofile=32", "--"])
        self.assertEqual(run.page_list, page_list_line(bottom, "bottom.html") +
                         page_list_line(self.path("zz"), "after.html"))
        self.assertEqual(run.error_log, deep_directory(800, bottom))

if __name__ == "__main__":
    unittest.main()
