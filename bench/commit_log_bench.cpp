// commit_log_bench [--repo DIR] [--commits N] [--reps N] [--generate-only]
//
// Times pages of `get_commit_log` through the dispatcher against the same `git log` command
// run directly, side by side in one run, on a generated repository (made once, then reused).
// Each figure is the median of the repetitions (the fastest in brackets); both sides run
// interleaved so that machine noise falls on both alike. The repository is measured twice: as
// generated, and with a commit-graph file, which lets git stream a topological walk instead of
// sorting it first.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "git/commit_log.h"
#include "history_generator.h"
#include "lib/headless_app.h"
#include "lib/invoke_handler.h"
#include "platform/spawn.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string repo = OSTREL_BENCH_DEFAULT_REPO;
    int commits = 50000;
    int reps = 7;
    bool generate_only = false;  // make the repository for other benchmarks, measure nothing
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--generate-only") {
            options.generate_only = true;
            continue;
        }
        if (i + 1 == argc)
            break;
        const std::string value = argv[++i];
        if (key == "--repo")
            options.repo = value;
        else if (key == "--commits")
            options.commits = std::stoi(value);
        else if (key == "--reps")
            options.reps = std::stoi(value);
    }
    return options;
}

ostrel::platform::CapturedRun run_git_direct(const std::string& repo,
                                             std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", repo});
    return ostrel::platform::run_captured("git", args);
}

std::string git_out(const std::string& repo, std::vector<std::string> args) {
    auto run = run_git_direct(repo, std::move(args));
    if (!run.succeeded()) {
        std::fprintf(stderr, "git failed: %s\n", run.stderr_bytes.c_str());
        std::exit(1);
    }
    return run.stdout_bytes;
}

int commit_count(const std::string& repo) {
    if (!fs::exists(fs::path(repo) / ".git"))
        return 0;
    auto run = run_git_direct(repo, {"rev-list", "--all", "--count"});
    return run.succeeded() ? std::stoi(run.stdout_bytes) : 0;
}

// Builds the repository unless one with that many commits is already there.
void ensure_repository(const Options& options) {
    if (commit_count(options.repo) == options.commits)
        return;
    std::printf("generating %d commits in %s ...\n", options.commits, options.repo.c_str());
    fs::remove_all(options.repo);
    fs::create_directories(options.repo);
    const fs::path stream = fs::path(options.repo).parent_path() / "history.stream";
    std::ofstream(stream, std::ios::binary) << ostrel::bench::history_stream(options.commits);
    git_out(options.repo, {"init", "-q", "-b", "main"});
    git_out(options.repo, {"config", "gc.auto", "0"});
    const std::string import = "git -C '" + options.repo + "' fast-import --quiet < '" +
                               stream.string() + "' && git -C '" + options.repo +
                               "' checkout -q main";
    if (std::system(import.c_str()) != 0) {
        std::fprintf(stderr, "fast-import failed\n");
        std::exit(1);
    }
    fs::remove(stream);
}

double millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(const Options& options, const std::vector<std::uint32_t>& skips) {
    const std::uint32_t page = 100;
    std::printf("%8s %20s %20s %9s %16s\n", "skip", "git log ms (min)", "get_commit_log (min)",
                "ratio", "parse+JSON ms");
    for (std::uint32_t skip : skips) {
        const auto args = ostrel::git::commit_log_args(page, skip);
        const nlohmann::json call_args = nlohmann::json::parse(
            nlohmann::json({{"targetPath", options.repo}, {"maxCount", page}, {"skip", skip}})
                .dump());
        std::size_t records = 0;
        const auto direct = [&] { git_out(options.repo, args); };
        const auto through_dispatcher = [&] {
            ostrel::lib::HeadlessApp app;
            ostrel::lib::invoke_handler({"get_commit_log", call_args,
                                         [&](ostrel::lib::Reply reply) {
                                             records = reply.value.size();
                                             // The reply is sent to the page as JSON text: count
                                             // that too.
                                             volatile std::size_t length =
                                                 reply.value.dump().size();
                                             (void)length;
                                         }},
                                        app);
        };
        // Our own work on git's output, timed apart from the process so noise cannot hide it.
        const std::string output = git_out(options.repo, args);
        const auto own_work = [&] {
            auto commits = ostrel::git::parse_commit_log(output);
            nlohmann::ordered_json reply = nlohmann::ordered_json::array();
            for (const auto& commit : commits)
                reply.push_back(ostrel::git::to_json(commit));
            volatile std::size_t length = reply.dump().size();
            (void)length;
        };
        through_dispatcher();  // warm the caches for both
        std::vector<double> git_times, ours, own;
        for (int i = 0; i < options.reps; ++i) {
            git_times.push_back(millis(direct));
            ours.push_back(millis(through_dispatcher));
            own.push_back(millis(own_work));
        }
        const double g = median(git_times), o = median(ours);
        std::printf("%8u %11.1f (%6.1f) %11.1f (%6.1f) %8.3fx %16.3f   (%zu records)\n", skip, g,
                    *std::min_element(git_times.begin(), git_times.end()), o,
                    *std::min_element(ours.begin(), ours.end()), o / g, median(own), records);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    ensure_repository(options);
    if (options.generate_only)
        return 0;
    const auto count = static_cast<std::uint32_t>(commit_count(options.repo));
    std::printf("repository %s: %u commits, %s", options.repo.c_str(), count,
                git_out(options.repo, {"--version"}).c_str());
    std::printf("page size 100, median of %d runs each\n", options.reps);
    std::vector<std::uint32_t> skips = {0, 100, 1000, 10000, count / 2, count - 100};
    std::erase_if(skips, [&](std::uint32_t skip) { return skip >= count; });
    std::sort(skips.begin(), skips.end());
    skips.erase(std::unique(skips.begin(), skips.end()), skips.end());

    const fs::path graph = fs::path(options.repo) / ".git" / "objects" / "info" / "commit-graph";
    fs::remove(graph);
    std::printf("\nwithout a commit-graph file:\n");
    measure(options, skips);

    git_out(options.repo, {"commit-graph", "write", "--reachable"});
    std::printf("\nwith a commit-graph file (git commit-graph write --reachable):\n");
    measure(options, skips);
    fs::remove(graph);  // the reused repository always starts as generated
    return 0;
}
