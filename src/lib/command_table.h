#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/result.h"
#include "git/warned.h"
#include "lib/app_handle.h"
#include "lib/command_args.h"

namespace ostrel::lib {

// One reply to the page: a success value, or a failure value (an error object or a
// rejection text).
struct Reply {
    bool ok = true;
    nlohmann::ordered_json value;
};

// A command body: reads its arguments, runs, and gives its reply; absent means no reply
// (the process is being replaced).
using CommandFn = std::function<std::optional<Reply>(const ArgReader&, AppHandle&)>;
using CommandTable = std::map<std::string, CommandFn, std::less<>>;

// JSON of the values commands answer with; records bring their own to_json.
inline nlohmann::ordered_json to_json_value(const std::string& text) {
    return text;
}
inline nlohmann::ordered_json to_json_value(bool flag) {
    return flag;
}
inline nlohmann::ordered_json to_json_value(const git::Unit&) {
    return nullptr;
}
template <class Record>
nlohmann::ordered_json to_json_value(const Record& record) requires requires {
    to_json(record);
}
{ return to_json(record); }
template <class T>
nlohmann::ordered_json to_json_value(const std::vector<T>& list) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& item : list)
        array.push_back(to_json_value(item));
    return array;
}

// A success with a warning is {"value": <the value's JSON>, "warning": <text>}; without one,
// just the value's JSON, as the command answers it otherwise.
template <class T>
nlohmann::ordered_json to_json_value(const git::Warned<T>& warned) {
    if (!warned.warning)
        return to_json_value(warned.value);
    return {{"value", to_json_value(warned.value)}, {"warning", *warned.warning}};
}

Reply error_reply(const git::GitError& error);

template <class T>
Reply reply_from(const git::Result<T>& result) {
    if (!result)
        return error_reply(result.error());
    return Reply{true, to_json_value(result.value())};
}

// Each group of commands adds its entries to the one table.
void add_repository_commands(CommandTable& table);
void add_branch_commands(CommandTable& table);
void add_remote_commands(CommandTable& table);
void add_launcher_commands(CommandTable& table);
void add_worktree_commands(CommandTable& table);
void add_history_commands(CommandTable& table);
void add_kelpo_commands(CommandTable& table);

// The complete table of the program's own commands.
const CommandTable& command_table();

}  // namespace ostrel::lib
