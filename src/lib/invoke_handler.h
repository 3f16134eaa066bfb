#pragma once

#include <functional>
#include <string>

#include "lib/app_handle.h"
#include "lib/command_args.h"
#include "lib/command_table.h"

namespace ostrel::lib {

using Responder = std::function<void(Reply)>;

// One page call as the framework hands it over.
struct InvokeCall {
    std::string command;
    CallPayload payload;
    Responder respond;  // called at most once
};

// Runs a call of the command table and replies once; gives false, without replying, for a
// name the table does not hold (the framework then answers "Command <name> not found").
bool invoke_handler(InvokeCall call, AppHandle& app);

// invoke_handler over a given table (the fuzz target swaps entries that touch files).
bool dispatch(const CommandTable& table, InvokeCall call, AppHandle& app);

}  // namespace ostrel::lib
