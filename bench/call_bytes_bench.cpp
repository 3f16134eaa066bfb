// The main thread's cost of a page call that carries 1 MiB as a byte list, beside one that
// carries a string of 1 MiB, measured in one run: the bridge reading the call's text and the
// plugin reading its argument. Prints the medians of the thread's CPU time and their ratios.
//   build/bench/call_bytes_bench [reps]     (default 15)
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "framework/call_text.h"
#include "framework/plugins/plugin_args.h"

using namespace ostrel::framework;

namespace {

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median_ms(int reps, const std::function<void()>& call) {
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        const double start = thread_cpu_ms();
        call();
        times.push_back(thread_cpu_ms() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What the page half posts for `command` with `args` (already JSON text).
std::string call_text(const std::string& command, const std::string& body) {
    return R"({"key":"k","command":")" + command + "\"," + body + "}";
}

std::string byte_list(const std::vector<std::uint8_t>& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text += (i ? "," : "") + std::to_string(bytes[i]);
    return text + "]";
}

// Reads the call as the bridge does, then its argument `key` as the plugin does.
void take(const std::string& text, bool as_bytes, const char* key, std::size_t expected) {
    auto call = read_call_text(text, "k");
    if (auto* refusal = std::get_if<std::string>(&call)) {
        std::fprintf(stderr, "refused: %s\n", refusal->c_str());
        std::exit(1);
    }
    const CallText& read = std::get<CallText>(call);
    const PluginArgs args(read.command, read.payload);
    const std::size_t size = as_bytes ? args.bytes(key).size() : args.text(key).size();
    if (size != expected) {
        std::fprintf(stderr, "read %zu of %zu\n", size, expected);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    constexpr std::size_t kSize = 1 << 20;
    std::vector<std::uint8_t> noise(kSize);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const std::string list = byte_list(noise);
    const std::string as_args =
        call_text("plugin:image|from_bytes", R"("args":{"bytes":)" + list + "}");
    const std::string as_body = call_text("plugin:image|from_bytes", R"("bytes":)" + list);
    const std::string string_call =
        call_text("plugin:path|basename", R"("args":{"path":")" + std::string(kSize, 'a') + "\"}");

    const double string_ms = median_ms(reps, [&] { take(string_call, false, "path", kSize); });
    const double args_ms = median_ms(reps, [&] { take(as_args, true, "bytes", kSize); });
    // A raw body goes to the plugin as bytes already; only the bridge's reading is measured.
    const double body_ms = median_ms(reps, [&] {
        auto call = read_call_text(as_body, "k");
        if (!std::holds_alternative<CallText>(call))
            std::exit(1);
    });
    std::printf("1 MiB in one call, medians of %d, main-thread CPU time:\n", reps);
    std::printf("  string of 1 MiB (%zu bytes of text):          %8.1f ms\n", string_call.size(),
                string_ms);
    std::printf("  byte list {bytes: [...]} (%zu bytes of text): %8.1f ms  %5.1fx the string\n",
                as_args.size(), args_ms, args_ms / string_ms);
    std::printf("  byte body (Uint8Array, %zu bytes of text):    %8.1f ms  %5.1fx the string\n",
                as_body.size(), body_ms, body_ms / string_ms);
}
