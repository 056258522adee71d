#include "http/probe.h"

#include "platform/connection.h"
#include "report/fixed_texts.h"
#include "report/report.h"

#include <algorithm>
#include <cstring>

namespace {

const std::size_t scheme_size = 7; // "http://"

// One byte more than a receive may fill, so that a zero byte always ends
// what arrived.
const int receive_buffer_size = 1024;

bool is_atoi_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::int32_t read_decimal(const std::string& text, std::size_t from) {
    // Magnitude of the most negative value; larger digit runs stop growing
    // here, so the 64-bit sum never overflows either.
    const std::int64_t limit = std::int64_t(1) << 31;
    std::size_t i = from;
    while (i < text.size() && is_atoi_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit);
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min(value, limit - 1));
}

http_target split_http_link(const std::string& link) {
    std::size_t host_start = std::min(scheme_size, link.size());
    std::size_t slash = link.find('/', host_start);
    http_target target;
    if (slash == std::string::npos) {
        target.host = link.substr(host_start);
        target.path = "/";
    } else {
        target.host = link.substr(host_start, slash - host_start);
        target.path = link.substr(slash);
    }
    std::size_t colon = target.host.find(':');
    if (colon != std::string::npos) {
        target.port = read_decimal(target.host, colon + 1);
        target.host.erase(colon);
    }
    return target;
}

std::string build_request(const http_target& target) {
    return "GET " + target.path +
           " HTTP/1.1\r\nAccept: */*\r\nConnection: close\r\nHost: " + target.host + "\r\n\r\n";
}

reply_verdict judge_reply(const char* data, std::size_t size) {
    reply_verdict verdict;
    const void* zero = std::memchr(data, 0, size);
    std::size_t length = zero ? static_cast<const char*>(zero) - data : size;
    if (length == 0) {
        verdict.kind = reply_kind::no_reply;
        return verdict;
    }
    std::string reply(data, length);
    std::size_t space = reply.find(' ');
    if (space == std::string::npos) {
        verdict.kind = reply_kind::not_http;
        return verdict;
    }
    // The byte after the space ("HTTP/1.1 404") is the first digit of the
    // status code. The space may lie past the status line; only the digit
    // counts.
    char first_digit = space + 1 < length ? reply[space + 1] : '\0';
    if (first_digit != '4' && first_digit != '5')
        return verdict;
    // A bare LF before the first CR LF does not end the status line.
    std::size_t end = reply.find("\r\n");
    if (end == std::string::npos)
        end = reply.find('\n');
    if (end == std::string::npos)
        end = reply.find('\r');
    verdict.kind = reply_kind::http_error;
    verdict.status_line = reply.substr(0, end);
    verdict.status_code = read_decimal(reply, space + 1);
    return verdict;
}

const char* status_explanation(std::int32_t code) {
    for (const explained_status& row : status_texts)
        if (row.code == code)
            return row.text;
    return "";
}

bool probe_http_link(const std::string& link) {
    http_target target = split_http_link(link);
    if (target.port == 0) {
        // Reported before any traffic: there is nothing sensible to connect to.
        report_bad_port();
        return true;
    }
    std::string request = build_request(target);
    char buffer[receive_buffer_size];
    std::memset(buffer, 0, sizeof buffer);
    if (!open_connection(target.host.c_str(), target.port)) {
        report_connect_failed(link);
        return true;
    }
    // One send and one receive only: the status code is at the very start
    // of the reply, and the rest of it is never needed. Their results are
    // not needed either: the judgement reads the buffer, which stays zero
    // when nothing arrived.
    tcp_send(request, 0);
    tcp_receive(buffer, receive_buffer_size - 1, 0);
    tcp_close();

    reply_verdict verdict = judge_reply(buffer, sizeof buffer);
    switch (verdict.kind) {
    case reply_kind::passed:
        return false;
    case reply_kind::no_reply:
        report_no_reply(link);
        return true;
    case reply_kind::not_http:
        report_not_http(link);
        return true;
    case reply_kind::http_error:
        report_http_error(link, verdict.status_line, status_explanation(verdict.status_code));
        return true;
    }
    return false;
}
