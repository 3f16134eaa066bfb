// The automation endpoint's handling of requests that passed its header checks, and of what
// the page answers. The input is a series of records separated by NUL bytes, each
// "<method> <path>\n<body>" run against one handler in turn (session id "s1"), or
// "PAGE\n<text>" for a page's result, or "HEADERS\n<Host>\n<Content-Length>" for the checks
// made on a request's headers. Every answer must be writable as JSON, page work must carry
// only text arguments (the main thread hands them to GLib as UTF-8 strings), a Host let in
// names the endpoint's own port, and a length read is the digits it was written as.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/automation/request_handler.h"
#include "input/utf8.h"

using namespace ostrel::framework::webdriver;

namespace {

void check_work(const MainThreadWork& work) {
    if (!work.page.arguments.is_object() && !work.page.arguments.is_null())
        std::abort();
    for (const auto& [name, value] : work.page.arguments.items()) {
        if (!value.is_string() || !ostrel::input::is_valid_utf8(name) ||
            !ostrel::input::is_valid_utf8(value.get_ref<const std::string&>()))
            std::abort();
    }
    (void)work.page.body.size();
}

void check_headers(std::string_view record) {
    const std::size_t line_end = record.find('\n');
    const std::string_view host = record.substr(0, line_end);
    const std::string_view length =
        line_end == std::string_view::npos ? std::string_view() : record.substr(line_end + 1);
    if (host_names_endpoint(host, 4445) && !host.ends_with(":4445"))
        std::abort();
    if (const auto read = read_content_length(length)) {
        const std::size_t digits = length.find_first_not_of('0');
        const std::string_view significant =
            digits == std::string_view::npos ? std::string_view("0") : length.substr(digits);
        if (std::to_string(*read) != significant)
            std::abort();
    }
}

void run_record(RequestHandler& handler, std::string_view record) {
    const std::size_t line_end = record.find('\n');
    const std::string_view head = record.substr(0, line_end);
    const std::string_view body =
        line_end == std::string_view::npos ? std::string_view() : record.substr(line_end + 1);
    if (head == "PAGE") {
        (void)answer_from_page(body).body.dump();
        (void)page_lacks_bridge(body);
        return;
    }
    if (head == "HEADERS") {
        check_headers(body);
        return;
    }
    const std::size_t blank = head.find(' ');
    const std::string_view method = head.substr(0, blank);
    const std::string_view path =
        blank == std::string_view::npos ? std::string_view("/") : head.substr(blank + 1);
    auto handled = handler.handle(method, path, body);
    if (auto* answer = std::get_if<Answer>(&handled))
        (void)answer->body.dump();
    else
        check_work(std::get<MainThreadWork>(handled));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RequestHandler handler("0.0.0", [] { return std::string("s1"); });
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const std::size_t end = input.find('\0');
        run_record(handler, input.substr(0, end));
        if (end == std::string_view::npos)
            return 0;
        input.remove_prefix(end + 1);
    }
}
