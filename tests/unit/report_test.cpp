/*
 * Checks the exact bytes the report functions write. Each problem message, the location trailer
 * and the deep-directory warning go to error_log as CP932 text with CR LF line ends, and each is
 * compared byte for byte with text converted by sjis(). For each case a captured_error_log points
 * error_log at a temporary file, and take() returns what reached it. announce_page is checked on
 * both of its outputs, std::cout and page_list, for the form of path each one gets and for which
 * is written first. The last test reads the log file while it is still open, to show that each
 * line reaches the file as soon as it ends.
 */
#include "report/report.h"

#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace {

// Every expected line ends in CR LF even though the log is opened in binary mode, so the CR comes
// from the report code and not from text-mode translation.
const std::string crlf = "\r\n";

// One report call under test: its label for SCOPED_TRACE, the call itself, and the whole byte
// string that error_log must hold afterwards.
struct layout_case {
    const char* kind;
    std::function<void()> write;
    std::string expected;
};

// Expected Japanese bytes come from sjis(), which runs iconv -f UTF-8 -t CP932.
TEST(ReportLayout, EveryEntryLineIsExactShiftJis) {
    temp_dir dir; // the trailer names the current directory
    // In each expectation the link bytes appear unchanged before the converted message, so a
    // report passes a link through without converting it.
    const std::string link = "dir/\x95\\.html";
    const layout_case cases[] = {
        {"open_quote_missing", report_open_quote_missing, sjis("開始\"がありません") + crlf},
        {"close_quote_missing", report_close_quote_missing, sjis("閉じる\"がありません") + crlf},
        {"bare_http", report_bare_http, sjis("http:// しか書いていないリンクがあります。") + crlf},
        {"backslash_in_path", [&] { report_backslash_in_path(link); },
         link +
             sjis("【エラー】　ファイルパスに\\ が使われています。ローカルでは問題ありませんが，"
                  "アップロードするとリンク切れになります。\\は，全て / "
                  "に修正しなければなりません。") +
             crlf},
        {"index_missing", [&] { report_index_missing(link); },
         link + sjis("\tがリンク切れです ※index.htmlファイル") + crlf},
        {"file_missing", [&] { report_file_missing(link); },
         link + sjis("\tがリンク切れです") + crlf},
        {"bad_port", report_bad_port, sjis("http:// の ポート番号の指定がおかしい。") + crlf},
        {"connect_failed", [] { report_connect_failed("http://x/"); },
         "http://x/" +
             sjis(" のサーバに接続できません。サーバが存在しないか，インターネットにつながっていま"
                  "せん。") +
             crlf},
        {"no_reply", [] { report_no_reply("http://x/"); },
         "http://x/" +
             sjis(" のサーバが接続を切断しました。不正なリンクかサーバが拒否しています。") + crlf},
        {"not_http", [] { report_not_http("http://x/"); },
         "http://x/" + sjis(" のリンク先はHTTPサーバへの接続ではありません。") + crlf},
        {"http_error", [] { report_http_error("http://x/", "HTTP/1.1 404 Not Found", "EXPL"); },
         "http://x/" + sjis(" がリンク切れです。") + "HTTP/1.1 404 Not Found:EXPL" + crlf},
        {"http_error without explanation",
         [] { report_http_error("http://x/", "HTTP/1.1 418 Teapot", ""); },
         "http://x/" + sjis(" がリンク切れです。") + "HTTP/1.1 418 Teapot:" + crlf},
        // A LF inside a written text ends a line in the file too; a lone CR stays.
        {"http_error with LF and CR in the status line",
         [] { report_http_error("http://x/", "HTTP/1.1 404\nX\rY", ""); },
         "http://x/" + sjis(" がリンク切れです。") + "HTTP/1.1 404\r\nX\rY:" + crlf},
        {"location_trailer", [] { write_location_trailer(12, "index.html"); },
         "12" + sjis(" 行目↑です") + crlf + dir.path() + crlf + "\tindex.html" + crlf + crlf},
        {"location_trailer on line 1", [] { write_location_trailer(1, "\x95\\ a.htm"); },
         "1" + sjis(" 行目↑です") + crlf + dir.path() + crlf + "\t\x95\\ a.htm" + crlf + crlf},
        {"deep_directory", [] { report_deep_directory(4, "/s/a/b/c/d"); },
         sjis("警告：深い階層です") + crlf + "4" + sjis("階層目です。") + "/s/a/b/c/d" + crlf +
             crlf},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Made before the call because it opens error_log on a new file; leaving scope at the end
        // of each case removes that file.
        captured_error_log log;
        c.write();
        EXPECT_EQ(log.take(), c.expected);
    }
}

TEST(ReportLayout, PageAnnouncementGoesToConsoleAndPageList) {
    temp_dir dir;
    page_list.clear();
    page_list.open("list.txt", std::ios::binary | std::ios::trunc);
    std::ostringstream console;
    // Restored before any assertion, so that Google Test's own output goes to the real console.
    std::streambuf* saved = std::cout.rdbuf(console.rdbuf());
    announce_page("a b.html");
    announce_page("\x95\\.htm");
    std::cout.rdbuf(saved);
    // Each line reaches the file as it ends, before the channel is closed.
    EXPECT_EQ(read_file("list.txt"),
              dir.path() + "\\a b.html" + crlf + dir.path() + "\\\x95\\.htm" + crlf);
    page_list.close();
    EXPECT_EQ(console.str(), dir.path() + "/a b.html" + sjis("をチェック中...") + crlf +
                                 dir.path() + "/\x95\\.htm" + sjis("をチェック中...") + crlf);
}

// The page-list line goes out before the console line: with both channels
// writing into one buffer, the order of their writes is the order there.
TEST(ReportLayout, PageListLineGoesOutBeforeTheConsoleLine) {
    temp_dir dir;
    std::stringbuf shared;
    std::ostream& list = page_list;
    // Taken as std::ostream& because a file stream's own rdbuf() only reads the buffer; the
    // std::basic_ios overload is the one that swaps it.
    std::streambuf* saved_list = list.rdbuf(&shared);
    std::streambuf* saved_console = std::cout.rdbuf(&shared);
    announce_page("a.html");
    std::cout.rdbuf(saved_console);
    list.rdbuf(saved_list);
    page_list.clear();
    EXPECT_EQ(shared.str(), dir.path() + "\\a.html" + crlf + dir.path() + "/a.html" +
                                sjis("をチェック中...") + crlf);
}

TEST(ReportLayout, EachLineEndFlushes) {
    temp_dir dir;
    error_log.clear();
    // Opened here rather than through captured_error_log, whose take() closes the stream before
    // reading; this test must read the file while it stays open.
    error_log.open("log.txt", std::ios::binary | std::ios::trunc);
    report_file_missing("a");
    EXPECT_EQ(read_file("log.txt"), "a" + sjis("\tがリンク切れです") + crlf);
    report_bad_port();
    EXPECT_EQ(read_file("log.txt"), "a" + sjis("\tがリンク切れです") + crlf +
                                        sjis("http:// の ポート番号の指定がおかしい。") + crlf);
    // Closed before dir, which is declared first, goes out of scope and removes the directory
    // holding log.txt.
    error_log.close();
}

} // namespace
