"""End-to-end tests of http:// links: a site whose pages link to a scripted
server on 127.0.0.1, the report files compared byte for byte, and the exact
requests the server received. Links that must fail to resolve are checked in
a private network namespace, so that no lookup leaves the machine."""

import os
import shutil
import socket
import subprocess
import sys
import time
import unittest

from scripted_server import (CLOSE, HANG_UP_MID_REQUEST, RESET, Parts, ScriptedServer, Trickle,
                             request_bytes)
from support import (CRLF, HREFCHECK, SiteTest, check_quiet_stderr, console_line, entry,
                     page_list_line, read_if_file, sjis, time_limit, write)

# The explanations of the codes these tests use, in UTF-8; the expected bytes
# are their CP932 conversion by iconv.
EXPLANATION = {
    404: "ファイルが存在していません。",
    410: "リソースが現在も，そして将来的にも利用不可能です。（完全なリンク切れです）",
    500: "何らかのサーバエラーが発生しました。（サーバが不調か不安定です。リンク切れに近い状態です。）",
    503: "現時点ではサーバはリクエストを処理できません。サーバが過負荷状態かメンテナス中です（一時的なリンク切れ）",
    505: "HTTP/1.1での接続ができませんでした。",
}

BAD_PORT = "http:// の ポート番号の指定がおかしい。"


def http_error(link, status_line, code=None):
    explanation = sjis(EXPLANATION[code]) if code in EXPLANATION else b""
    # A LF inside the status line ends a line in the report, like a line end.
    status_line = status_line.replace(b"\n", CRLF)
    return link.encode() + sjis(" がリンク切れです。") + status_line + b":" + explanation


def connect_failed(link):
    return link.encode() + sjis(" のサーバに接続できません。サーバが存在しないか，インターネットにつながっていません。")


def no_reply(link):
    return link.encode() + sjis(" のサーバが接続を切断しました。不正なリンクかサーバが拒否しています。")


def not_http(link):
    return link.encode() + sjis(" のリンク先はHTTPサーバへの接続ではありません。")


def closed_ports(count=1):
    """Distinct ports on 127.0.0.1 where nothing listens (yet)."""
    sockets = [socket.socket() for _ in range(count)]
    for s in sockets:
        s.bind(("127.0.0.1", 0))
    ports = [s.getsockname()[1] for s in sockets]
    for s in sockets:
        s.close()
    return ports


class HttpSiteTest(SiteTest):
    """A site of one page, index.html, with one link on each line."""

    def start_server(self, replies):
        server = ScriptedServer(replies)
        self.addCleanup(server.stop)
        return server

    def run_page(self, links, **kwargs):
        write(self.path("index.html"),
              "".join('<a href="%s">link</a>\n' % link for link in links))
        result = self.run_site(**kwargs)
        self.assertEqual(result.page_list, page_list_line(self.site, "index.html"))
        self.assertEqual(result.stdout, console_line(self.site, "index.html"))
        return result

    def expected_log(self, entries):
        """entries: (line number, first line) pairs."""
        return b"".join(entry(first, number, self.site, "index.html")
                        for number, first in entries)


class HttpReplies(HttpSiteTest):
    # How a reply is judged is shown by the unit tables; these rows show what
    # only the real program and a real connection can: the request bytes, a
    # reply that comes in parts, a connection closed without a reply, and a
    # reply longer than the one receive takes.
    def test_each_reply_gets_its_entry(self):
        long_reply = b"HTTP/1.1 404 " + b"x" * 2000
        replies = {
            "/ok": b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
            "/crlf": b"HTTP/1.1 404 Not Found\r\nServer: t\r\n\r\nbody",
            "/closed": CLOSE,
            "/long": long_reply,
            "/in-parts": Parts(b"HTTP/1.1", b" 404 Not Found\r\n\r\n"),
        }
        server = self.start_server(replies)
        paths = list(replies)
        links = [server.url(p) for p in paths]
        result = self.run_page(links)

        line = {p: paths.index(p) + 1 for p in paths}
        url = server.url
        self.assertEqual(result.error_log, self.expected_log([
            (line["/crlf"], http_error(url("/crlf"), b"HTTP/1.1 404 Not Found", 404)),
            (line["/closed"], no_reply(url("/closed"))),
            # Only 1023 bytes are read, and none of them ends the line.
            (line["/long"], http_error(url("/long"), long_reply[:1023], 404)),
            # The one receive brings only the first part, which holds no space.
            (line["/in-parts"], not_http(url("/in-parts"))),
        ]))
        self.assertEqual(server.requests, [request_bytes(p) for p in paths])

    def test_every_occurrence_is_probed_again(self):
        server = self.start_server({"/gone": b"HTTP/1.1 410 Gone\r\n\r\n"})
        link = server.url("/gone")
        write(self.path("index.html"),
              '<a href="%s">a</a> <a href="%s#top">b</a>\n' % (link, link))
        result = self.run_site()
        first = http_error(link, b"HTTP/1.1 410 Gone", 410)
        self.assertEqual(result.error_log, self.expected_log([(1, first), (1, first)]))
        self.assertEqual(server.requests, [request_bytes("/gone")] * 2)


class HttpPorts(HttpSiteTest):
    # How the port is read is shown by the unit tables; these rows show the
    # request that reaches the server: the Host header without the port, the
    # path with its colon and query, a port beyond 16 bits, a looked-up name.
    def test_request_for_each_port_form(self):
        reply = b"HTTP/1.1 404 Not Found\r\n\r\n"
        server = self.start_server({"/": reply, "/two-colons": reply, "/wrapped": reply,
                                    "/a:b?q=1": reply})
        port = server.port
        # A fresh chroot may have no /etc/hosts: there the looked-up name is
        # left out, and the test says so by ending as skipped.
        localhost = localhost_resolves()
        cases = [
            # (link, host text in the request, path)
            ("http://127.0.0.1:%d:82/two-colons" % port, "127.0.0.1", "/two-colons"),
            ("http://127.0.0.1:%d/wrapped" % (port + 65536), "127.0.0.1", "/wrapped"),
        ] + ([("http://localhost:%d" % port, "localhost", "/")] if localhost else []) + [
            ("http://127.0.0.1:%d/a:b?q=1" % port, "127.0.0.1", "/a:b?q=1"),
        ]
        result = self.run_page([c[0] for c in cases])
        self.assertEqual(result.error_log, self.expected_log(
            [(number, http_error(link, b"HTTP/1.1 404 Not Found", 404))
             for number, (link, _, _) in enumerate(cases, 1)]))
        self.assertEqual(server.requests, [request_bytes(path, host) for _, host, path in cases])
        if not localhost:
            self.skipTest("localhost does not resolve here (no /etc/hosts?); its row was left out")


def localhost_resolves():
    try:
        socket.getaddrinfo("localhost", None, socket.AF_INET, socket.SOCK_STREAM)
        return True
    except OSError:
        return False


def private_network_prefix():
    """A command prefix that runs a program in a new network namespace with
    only the loopback up, or None when that cannot be made here."""
    if not shutil.which("unshare") or not shutil.which("ip"):
        return None
    prefix = ["unshare", "--net", "sh", "-c", 'ip link set lo up && exec "$0"']
    probe = subprocess.run(prefix + ["true"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return prefix if probe.returncode == 0 else None


class HttpOffline(HttpSiteTest):
    def test_unresolvable_hosts_fail_to_connect(self):
        prefix = private_network_prefix()
        if prefix is None:
            self.skipTest("no private network namespace (unshare and ip, as root)")
        links = [
            "http://x",                        # 8 bytes: probed, with host text "x"
            "http:///x",                       # empty host text
            "http://host?q=1",                 # the host text is host?q=1
            "http://no-such-host.invalid/a.html",
        ]
        result = self.run_page(links, prefix=prefix)
        self.assertEqual(result.error_log, self.expected_log(
            [(number, connect_failed(link)) for number, link in enumerate(links, 1)]))


class HostileServers(HttpSiteTest):
    # The time limits on the connection and the receive are each waited
    # out once, by the connection layer's unit tests.
    def test_each_hostile_server_gets_its_entry(self):
        not_found = b"HTTP/1.1 404 Not Found\r\n\r\n"
        # However late the one receive comes, the first 60 bytes of the
        # trickle hold no space: any of its starts is not HTTP.
        trickle = b"HTTP/1.1" + b"-" * 52 + b" 404 Not Found\r\n\r\n"
        server = self.start_server({
            "/reset": RESET,
            "/trickle": Trickle(trickle),
            "/ten-megabytes": b"HTTP/1.1 404 Not Found\r\n" + b"x" * (10 * 1024 * 1024),
            "/hang-up-mid-request": HANG_UP_MID_REQUEST,
            "/binary": b"HTTP/1.1 500 \x1a\xff\xfe\r\x00 after the zero\r\n",
            "/after": not_found,
        })
        url = server.url
        table = [
            # (link, first line of its entry)
            (url("/reset"), no_reply(url("/reset"))),
            (url("/trickle"), not_http(url("/trickle"))),
            # Only the first 1023 bytes are read.
            (url("/ten-megabytes"),
             http_error(url("/ten-megabytes"), b"HTTP/1.1 404 Not Found", 404)),
            (url("/hang-up-mid-request"), no_reply(url("/hang-up-mid-request"))),
            # The reply text ends at the zero byte, the status line at the CR.
            (url("/binary"), http_error(url("/binary"), b"HTTP/1.1 500 \x1a\xff\xfe", 500)),
            # The server still answers after all that.
            (url("/after"), http_error(url("/after"), b"HTTP/1.1 404 Not Found", 404)),
        ]
        result = self.run_page([link for link, _ in table])
        self.assertEqual(result.error_log, self.expected_log(
            [(number, first) for number, (_, first) in enumerate(table, 1)]))
        self.assertEqual(server.requests, [
            request_bytes("/reset"), request_bytes("/trickle"),
            request_bytes("/ten-megabytes"), b"GET /hang-up-mid-request HTTP/1.1\r\n",
            request_bytes("/binary"), request_bytes("/after")])

    def test_many_failing_links_leave_no_descriptor_open(self):
        # The server counts hrefcheck's open descriptors while it waits for
        # the reply to the first link, and again for the last one: the same
        # things are open then (the report files, the page, the socket).
        pid = []
        counts = {}

        def count_descriptors(request):
            deadline = time.monotonic() + time_limit(1)
            while not pid and time.monotonic() < deadline:
                time.sleep(0.01)
            path = request.split(b" ")[1].decode()
            # Linux only: /proc lists the process's open descriptors.
            counts[path] = len(os.listdir("/proc/%d/fd" % pid[0]))
            return b"HTTP/1.1 404 Not Found\r\n\r\n"

        server = self.start_server({"/first": count_descriptors, "/last": count_descriptors,
                                    "/closed": CLOSE})
        dead = "http://127.0.0.1:%d/refused" % closed_ports()[0]
        failing = [server.url("/closed") if i % 4 == 3 else dead for i in range(10000)]
        links = [server.url("/first")] + failing + [server.url("/last")]
        write(self.path("index.html"),
              "".join('<a href="%s">link</a>\n' % link for link in links))

        process = subprocess.Popen([HREFCHECK], cwd=self.site, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        pid.append(process.pid)
        _, stderr = process.communicate(timeout=time_limit(60))
        self.assertEqual(process.returncode, 0)
        check_quiet_stderr(stderr)

        first = http_error(server.url("/first"), b"HTTP/1.1 404 Not Found", 404)
        last = http_error(server.url("/last"), b"HTTP/1.1 404 Not Found", 404)
        expected = [(1, first)]
        expected += [(number, connect_failed(link) if link == dead else no_reply(link))
                     for number, link in enumerate(failing, 2)]
        expected.append((len(links), last))
        self.assertEqual(read_if_file(self.path("href-err.log")), self.expected_log(expected))
        self.assertEqual(set(counts), {"/first", "/last"})
        self.assertLessEqual(counts["/last"], counts["/first"])


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


class HttpSample(SiteTest):
    def test_sample_network_links_with_the_sample_server(self):
        # The README runs the sample site under examples/serve.py; its
        # network page must show each kind of network entry. The copy here
        # points at a free port for the server and a closed one for the
        # unreachable link, so that runs side by side cannot collide.
        port, dead = closed_ports(2)
        with open(os.path.join(EXAMPLES, "site", "net", "index.html"), "rb") as f:
            page = f.read()
        self.assertIn(b"127.0.0.1:48080/", page)
        self.assertIn(b"127.0.0.1:1/", page)
        page = (page.replace(b"127.0.0.1:48080/", b"127.0.0.1:%d/" % port)
                .replace(b"127.0.0.1:1/", b"127.0.0.1:%d/" % dead))
        write(self.path("net", "index.html"), page)
        page_lines = page.split(b"\n")

        def line_of(link):
            for number, text in enumerate(page_lines, 1):
                if b'"' + link.encode() + b'"' in text or b'"' + link.encode() + b"#" in text:
                    return number
            self.fail("the sample page has no link " + link)

        base = "http://127.0.0.1:%d" % port
        unreachable = "http://127.0.0.1:%d/" % dead
        expected = [
            (base + "/missing.html", b"HTTP/1.1 404 Not Found", 404),
            (base + "/gone.html", b"HTTP/1.1 410 Gone", 410),
            (base + "/teapot", b"HTTP/1.1 418 I'm a teapot", None),
            (base + "/busy", b"HTTP/1.1 503 Service Unavailable", 503),
        ]
        entries = [(line_of(link), http_error(link, status, code))
                   for link, status, code in expected]
        entries += [
            (line_of(base + "/hangup"), no_reply(base + "/hangup")),
            (line_of(base + "/banner"), not_http(base + "/banner")),
            (line_of("http://127.0.0.1:0/"), sjis(BAD_PORT)),
            (line_of(unreachable), connect_failed(unreachable)),
        ]
        result = self.run_site(prefix=[sys.executable, os.path.join(EXAMPLES, "serve.py"),
                                       "--port", str(port)])
        net = self.path("net")
        self.assertEqual(result.error_log, b"".join(
            entry(first, number, net, "index.html") for number, first in sorted(entries)))
        self.assertEqual(result.page_list, page_list_line(net, "index.html"))


if __name__ == "__main__":
    unittest.main()
