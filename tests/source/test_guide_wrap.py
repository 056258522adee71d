#!/usr/bin/env python3
"""The Windows guide's Japanese is wrapped between phrases: Notepad shows
each line break as it stands, so a break inside a word, before a particle or
after an opening bracket is what the reader sees.

    test_guide_wrap.py ROOT    (ROOT: the source tree, for scripts/user-docs)
"""
import importlib.machinery
import importlib.util
import os
import sys
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
loader = importlib.machinery.SourceFileLoader("user_docs", os.path.join(ROOT, "scripts", "user-docs"))
found = importlib.util.spec_from_loader("user_docs", loader)
user_docs = importlib.util.module_from_spec(found)
loader.exec_module(user_docs)


def breaks(text, limit):
    """The lines of text wrapped to limit columns, without prefixes."""
    return user_docs.wrap(text, "", "", limit)


class GuideWrapTest(unittest.TestCase):
    def test_lines_break_only_where_a_phrase_ends(self):
        # (text, width, what must stay on one line)
        cases = [
            # okurigana inside a verb: 取り|除いて and 書き|間違い are one word
            ("リンクの # 以降は取り除いてから調べます。", 21, "取り除いて"),
            ("ファイル名の書き間違いを直してください。", 16, "書き間違い"),
            # a particle stays with the ASCII word or bracket before it
            ("サイトの最上位のフォルダーに index.html があるかも確かめます。", 40, "index.html が"),
            ("ほかの場所（デスクトップや C:\\ など）で起動すると調べます。", 36, "）で"),
            # a number with its counter
            ("応答の受信には最大 15 秒かかります。", 24, "15 秒"),
            # a katakana word is never cut
            ("そのページのあるディレクトリを起点に探します。", 20, "ディレクトリ"),
        ]
        for text, limit, whole in cases:
            with self.subTest(text=text, limit=limit):
                lines = breaks(text, limit)
                self.assertGreater(len(lines), 1, "the case must wrap to show anything")
                self.assertEqual("".join(lines).replace(" ", ""), text.replace(" ", ""))
                self.assertTrue(any(whole in line for line in lines),
                                "%r cut: %r" % (whole, lines))

    def test_no_line_ends_in_an_opening_bracket_or_begins_with_a_closing_mark(self):
        text = ("名前が *.htm? に一致するページ（a.htm、b.html、TOP.HTML など。大文字と小文字は"
                "区別しません）を 1 行ずつ読んで、「フォルダー/ページ名をチェック中...」と表示します。")
        for limit in range(24, 60):
            with self.subTest(limit=limit):
                for line in breaks(text, limit):
                    self.assertNotIn(line[-1], "（「『【", line)
                    self.assertNotIn(line[0], "、。）」』】", line)
                    self.assertLessEqual(user_docs.width(line), limit, line)

    def test_breaks_at_phrase_ends_when_the_line_is_full(self):
        # No character is lost or added, and the break falls after the particle.
        text = "プログラムを置いたフォルダーを調べ、終わるとウィンドウが閉じます。"
        lines = breaks(text, 30)
        self.assertEqual("".join(lines), text)
        self.assertEqual(lines[0], "プログラムを置いたフォルダーを")


if __name__ == "__main__":
    unittest.main()
