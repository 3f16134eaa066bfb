// ostrel-invoke <command> '<json args>': runs one call through the command dispatcher
// without a window (args "-" are read from standard input, for lists too long for a command
// line) and prints the reply as JSON. Exit 0 for a success reply, 1 for a
// failure reply or a name the dispatcher does not know, 2 for a usage error.
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>

#include "input/json_input.h"
#include "input/utf8.h"
#include "lib/headless_app.h"
#include "lib/invoke_handler.h"

namespace {

int usage_error(const std::string& text) {
    std::cerr << "ostrel-invoke: " << text << "\n";
    return 2;
}

template <class Json>
void print(const Json& value) {
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: ostrel-invoke <command> ['<json args>']\n";
        return 2;
    }
    const std::string command = argv[1];
    if (!ostrel::input::is_valid_utf8(command))
        return usage_error("the command name is not UTF-8: " +
                           ostrel::input::decode_lossy(command));
    nlohmann::json args = nlohmann::json::object();
    if (argc == 3) {
        try {
            const std::string text = std::string(argv[2]) == "-"
                                         ? std::string(std::istreambuf_iterator<char>(std::cin), {})
                                         : std::string(argv[2]);
            args = ostrel::input::parse_json(text);
        } catch (const ostrel::input::JsonInputError& e) {
            return usage_error(std::string("the arguments are not JSON: ") + e.what());
        }
    }
    int exit_code = 1;
    try {
        ostrel::lib::HeadlessApp app;
        ostrel::lib::InvokeCall call{command, std::move(args), [&](ostrel::lib::Reply reply) {
                                         print(reply.value);
                                         exit_code = reply.ok ? 0 : 1;
                                     }};
        if (!ostrel::lib::invoke_handler(std::move(call), app)) {
            print(nlohmann::json("Command " + command + " not found"));
            return 1;
        }
    } catch (const std::exception& e) {
        print(nlohmann::json("Command " + command + " failed: " + e.what()));
        return 1;
    }
    return exit_code;
}
