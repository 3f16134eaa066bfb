// ostrel-invoke <command> '<json args>': runs one call through the command dispatcher
// without a window and prints the reply as JSON. Exit 0 for a success reply, 1 for a
// failure reply or a name the dispatcher does not know, 2 for a usage error.
#include <cstdio>
#include <iostream>

#include "lib/headless_app.h"
#include "lib/invoke_handler.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: ostrel-invoke <command> ['<json args>']\n";
        return 2;
    }
    nlohmann::json args = nlohmann::json::object();
    if (argc == 3) {
        try {
            args = nlohmann::json::parse(argv[2]);
        } catch (const nlohmann::json::parse_error& e) {
            std::cerr << "ostrel-invoke: the arguments are not JSON: " << e.what() << "\n";
            return 2;
        }
    }
    int exit_code = 1;
    ostrel::lib::HeadlessApp app;
    ostrel::lib::InvokeCall call{argv[1], args, [&](ostrel::lib::Reply reply) {
                                     std::cout << reply.value.dump() << std::endl;
                                     exit_code = reply.ok ? 0 : 1;
                                 }};
    if (!ostrel::lib::invoke_handler(std::move(call), app)) {
        std::cout << nlohmann::json(std::string("Command ") + argv[1] + " not found").dump()
                  << std::endl;
        return 1;
    }
    return exit_code;
}
