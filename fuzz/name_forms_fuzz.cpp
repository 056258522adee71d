// Fuzzes the conversions of names and the report line written from one. The
// input is a name or link of any bytes. It is converted as each part of the
// program converts it: its presented form (the Shift_JIS form of UTF-8
// text), its UTF-8 form (as a directory part is tried), and the first code
// of each pair that code page 932 holds twice; and it is written as the
// first line of a missing-file entry. What must always hold:
// - a presented form is strict code page 932 whenever the input is UTF-8
//   text, and is the input's own bytes otherwise;
// - each conversion goes character by character: the result is the
//   characters of the input each converted alone, never a cut pair;
// - a first code is a pair that reads as the same character, and its own
//   first code;
// - the written line is the presented form, each LF turned into CR LF, then
//   the fixed text; code page 932 whenever the input is UTF-8 text;
// - every answer is the same when asked again.
#include "characters.h"
#include "platform/char_code.h"
#include "report/report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends the run, naming the rule that failed, when it does not hold.
void require(bool holds, const char* rule) {
    if (holds)
        return;
    std::fprintf(stderr, "name_forms: %s\n", rule);
    std::abort();
}

// True when every character of text, by the code page 932 reading, is one
// the code page holds: an ASCII byte, a half-width katakana, or a pair that
// reads as a character.
bool is_strict_code_page_932(const std::string& text) {
    for (const std::string& c : characters(text, false)) {
        unsigned char first = static_cast<unsigned char>(c[0]);
        std::string utf8;
        if (c.size() == 1 ? !(first < 0x80 || (first >= 0xA1 && first <= 0xDF))
                          : !utf8_form(c, utf8))
            return false;
    }
    return true;
}

std::string pair_bytes(unsigned code) {
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The presented form: strict code page 932 made one character at a time
// from UTF-8 text, the bytes themselves from anything else.
void check_presented_form(const std::string& input) {
    std::string presented = presented_text(input);
    require(presented_text(input) == presented, "presented form the same twice");
    if (!is_utf8_text(input)) {
        require(presented == input, "presented form of other bytes is the bytes");
        return;
    }
    require(shift_jis_form(input) == presented, "presented form is the Shift_JIS form");
    require(is_strict_code_page_932(presented),
            "presented form of UTF-8 text is strict code page 932");
    std::vector<std::string> in = characters(input, true), out = characters(presented, false);
    require(in.size() == out.size(), "presented form has a character for each character");
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::string back;
        // Each character is its own form, or '?' for one the code page lacks.
        require(out[i] == "?" || (utf8_form(out[i], back) && back == in[i]),
                "presented character reads back as its own");
    }
}

// The UTF-8 form, as a directory part gets it: whole when every character
// converts, each into one character, and back into its first code.
void check_utf8_form(const std::string& input) {
    std::string utf8, again;
    bool converted = utf8_form(input, utf8);
    require(utf8_form(input, again) == converted, "UTF-8 form the same twice");
    std::vector<std::string> in = characters(input, false);
    bool each_converts = true;
    std::string joined;
    for (const std::string& c : in) {
        std::string one;
        if (!utf8_form(c, one)) {
            each_converts = false;
            break;
        }
        joined += one;
    }
    require(converted == each_converts, "UTF-8 form whole exactly when each character converts");
    if (!converted)
        return;
    require(again == utf8 && joined == utf8, "UTF-8 form is the characters converted one by one");
    require(is_ascii(utf8) || is_utf8_text(utf8), "UTF-8 form is UTF-8");
    std::vector<std::string> out = characters(utf8, true);
    require(out.size() == in.size(), "UTF-8 form has a character for each character");
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::string form = shift_jis_form(out[i]);
        if (in[i].size() == 2)
            require(form == pair_bytes(first_code(static_cast<unsigned char>(in[i][0]),
                                                  static_cast<unsigned char>(in[i][1]))),
                    "UTF-8 form converts back to the first code");
        else
            require(form == in[i] || form == "?",
                    "UTF-8 form of a single byte converts back to it");
    }
}

// The first code of every pair: a pair again, the same character, its own
// first code; a pair that is no character keeps its bytes.
void check_first_codes(const std::string& input) {
    for (const std::string& c : characters(input, false)) {
        if (c.size() != 2)
            continue;
        unsigned char lead = static_cast<unsigned char>(c[0]),
                      trail = static_cast<unsigned char>(c[1]);
        unsigned code = first_code(lead, trail);
        require(first_code(lead, trail) == code, "first code the same twice");
        std::string first = pair_bytes(code);
        require(char_size(first, 0, false) == 2, "first code is a pair");
        require(first_code(static_cast<unsigned char>(first[0]),
                           static_cast<unsigned char>(first[1])) == code,
                "first code is its own first code");
        std::string as_read, first_read;
        if (utf8_form(c, as_read))
            require(utf8_form(first, first_read) && first_read == as_read,
                    "first code reads as the same character");
        else
            require(first == c, "first code of no character is the pair");
    }
}

std::stringbuf written;

// The line a missing-file entry begins with, as written to the error log.
std::string missing_file_line(const std::string& link) {
    written.str(std::string());
    report_file_missing(link);
    return written.str();
}

void check_report_line(const std::string& input) {
    // The fixed text and line end that follow every link.
    static const std::string fixed = missing_file_line(std::string());
    std::string line = missing_file_line(input);
    require(missing_file_line(input) == line, "report line the same twice");
    std::string expected;
    for (char c : presented_text(input)) {
        if (c == '\n')
            expected += '\r';
        expected += c;
    }
    require(line == expected + fixed, "report line is the presented form and the fixed text");
    if (is_utf8_text(input))
        require(is_strict_code_page_932(line),
                "report line from UTF-8 text is strict code page 932");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The error log writes into memory, never to a file.
    error_log.std::ios::rdbuf(&written);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Names and links longer than this add nothing but time.
    if (size > 4096)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    check_presented_form(input);
    check_utf8_form(input);
    check_first_codes(input);
    check_report_line(input);
    return 0;
}
