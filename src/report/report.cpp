#include "report/report.h"

#include "platform/channel_files.h"
#include "platform/char_code.h"
#include "platform/dir_services.h"
#include "report/fixed_texts.h"

#include <iostream>

std::ofstream error_log;
std::ofstream page_list;

namespace {

// Appends text to line, turning each LF byte into CR LF so that it ends a
// line in the file as well; the flush waits for the end of the whole line.
void append_text(std::string& line, const std::string& text) {
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
        line.append(text, from, lf - from);
        line += "\r\n";
    }
    line.append(text, from, std::string::npos);
}

// Ends line and hands it to the channel in one write, then flushes. A line
// longer than the stream's buffer would otherwise reach the file in pieces,
// and a run killed between two of them would leave half a line behind. (Only
// a kill that lands inside the system's own copy of a write spanning several
// pages can still cut a line; nothing in user space can prevent that.)
void write_line(std::ostream& out, std::string& line) {
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
}

// One whole line of the error log from its pieces.
void log_line(const std::string& a, const std::string& b = std::string(),
              const std::string& c = std::string(), const std::string& d = std::string(),
              const std::string& e = std::string()) {
    std::string line;
    for (const std::string* piece : {&a, &b, &c, &d, &e})
        append_text(line, *piece);
    write_line(error_log, line);
}

// The files this run writes to: the two report files and standard output.
file_identity run_outputs[3];
int run_output_count = 0; // set by open_report_files

void note_run_output(bool known, const file_identity& id) {
    if (known)
        run_outputs[run_output_count++] = id;
}

// Opens the report file name on out; notes its identity when it opened.
void open_report_file(std::ofstream& out, const char* name) {
    out.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
    file_identity id;
    note_run_output(out.is_open() && path_identity(name, id), id);
}

} // namespace

void open_report_files() {
    use_binary_standard_output();
    run_output_count = 0;
    file_identity id;
    note_run_output(standard_output_identity(id), id);
    open_report_file(error_log, "href-err.log");
    open_report_file(page_list, "file-list.txt");
}

bool is_run_output(const file_identity& id) {
    for (int i = 0; i < run_output_count; ++i)
        if (run_outputs[i] == id)
            return true;
    return false;
}

void close_report_files() {
    error_log.close();
    page_list.close();
}

void announce_page(const std::string& page_name) {
    std::string directory = get_current_directory();
    // The console line is begun before the page-list line and ended after
    // it; each goes to its channel whole.
    std::string console_line;
    append_text(console_line, directory);
    append_text(console_line, "/");
    std::string list_line;
    append_text(list_line, directory);
    append_text(list_line, "\\");
    append_text(list_line, page_name);
    write_line(page_list, list_line);
    append_text(console_line, page_name);
    append_text(console_line, text_checking_suffix);
    write_line(std::cout, console_line);
}

void report_open_quote_missing() { log_line(text_open_quote_missing); }
void report_close_quote_missing() { log_line(text_close_quote_missing); }
void report_bare_http() { log_line(text_bare_http); }
void report_backslash_in_path(const std::string& link) {
    log_line(presented_text(link), text_backslash_in_path);
}
void report_index_missing(const std::string& link) {
    log_line(presented_text(link), text_index_missing);
}
void report_file_missing(const std::string& link) {
    log_line(presented_text(link), text_file_missing);
}
void report_bad_port() { log_line(text_bad_port); }
void report_connect_failed(const std::string& link) {
    log_line(presented_text(link), text_connect_failed);
}
void report_no_reply(const std::string& link) { log_line(presented_text(link), text_no_reply); }
void report_not_http(const std::string& link) { log_line(presented_text(link), text_not_http); }

void report_http_error(const std::string& link, const std::string& status_line,
                       const std::string& explanation) {
    log_line(presented_text(link), text_http_error, status_line, ":", explanation);
}

void write_location_trailer(unsigned long long line_number, const std::string& page_name) {
    log_line(std::to_string(line_number), text_line_number);
    log_line(get_current_directory());
    log_line("\t", page_name);
    log_line("");
}

void report_deep_directory(int depth, const std::string& directory) {
    log_line(text_deep_directory_title);
    log_line(std::to_string(depth), text_deep_directory_depth, directory);
    log_line("");
}
