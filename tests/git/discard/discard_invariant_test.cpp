// The discard's rule on random small repositories: what no succeeded target names is left byte
// for byte as it was (so a failed target changed nothing), and a succeeded target is no longer
// listed. Some seeds make writes fail halfway: a required smudge filter that fails for some
// paths (git stops in the middle of its run), or a file or folder made immutable (`chattr +i`:
// nothing in it may be renamed, removed or created), also an untracked folder or a file in it.
// Every third seed keeps its git folder on a tmpfs of its own (another file system than the
// worktree), where the test may mount one.
// OSTREL_DISCARD_SEEDS sets how many seeds run, OSTREL_DISCARD_SEED runs one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "git/commit_detail.h"
#include "git/discard/discard.h"
#include "git/discard/plan.h"
#include "git/worktree_snapshot.h"
#include "support/test_env.h"
#include "support/tmpfs_mount.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

const std::vector<std::string> kNames = {"a", "b", "d/x", "d/y", "e/f/g", "k.log/z", "n", "d"};

class Recipe {
  public:
    // `git_dir`: where the repository's git folder goes, when not in the worktree.
    Recipe(unsigned seed, std::string git_dir) : random_(seed), git_dir_(std::move(git_dir)) {}

    std::string base() {
        std::string script =
            (git_dir_.empty() ? "git init -q . "
                              : "git init -q --separate-git-dir=" + git_dir_ + " . ") +
            "&& printf '*.log\\n' > .gitignore && ";
        for (const std::string& name : kNames) {
            if (name == "d" || pick(3) == 0)
                continue;
            script += "mkdir -p " + folder_of(name) + " && echo " + name + " > " + name + " && ";
        }
        if (pick(3) == 0)
            script += "ln -s a l && ";
        script += "git add -A && git add -f . && git commit -q --allow-empty -m base";
        // An untracked folder of folders, which a folder row deletes whole.
        if (pick(2) == 0)
            script += " && mkdir -p u/s u/t && echo 2 > u/s/2 && echo 1 > u/t/1";
        return script;
    }

    // One change of the working tree or the index; it may not apply, then it does nothing.
    std::string change() {
        const std::string name = kNames[pick(kNames.size())];
        const std::string other = kNames[pick(kNames.size())];
        const std::string commands[] = {
            "echo edit >> " + name,
            "rm -rf " + name,
            "git rm -q -r --cached " + name,
            "git rm -q -r " + name,
            "git add -A -- " + name,
            "mkdir -p " + folder_of(name) + " && echo new > " + name,
            "rm -rf " + name + " && mkdir -p " + name + " && echo in > " + name + "/in",
            "rm -rf " + folder_of(name) + " && echo mine > " + folder_of(name),
            "mkdir -p " + folder_of(other) + " && git mv " + name + " " + other,
            "mkdir -p " + folder_of(name) + " && echo ignored > " + name + ".log",
            "chmod +x " + name,
            "mkdir -p " + folder_of(name) + " && echo staged > " + name + " && git add -f " + name,
            "mkdir -p " + folder_of(name) + " && ln -s " + other + " " + name,
        };
        return "(" + commands[pick(std::size(commands))] + ") >/dev/null 2>&1 || true";
    }

    // A fault that makes some writes of the discard fail, or nothing.
    std::string fault() {
        std::string script;
        if (pick(3) == 0) {
            script +=
                "git config filter.broken.smudge false && git config filter.broken.clean cat "
                "&& git config filter.broken.required true && "
                "a=$(git rev-parse --git-path info/attributes) && : > \"$a\"";
            for (const std::string& name : kNames) {
                if (pick(2) == 0)
                    script += " && echo '/" + name + " filter=broken' >> \"$a\"";
            }
        }
        if (pick(3) == 0) {
            const std::string frozen[] = {"a",     "d",     "d/x", "e", "e/f",
                                          "e/f/g", "k.log", "n",   "u", "u/t/1"};
            script += std::string(script.empty() ? "" : "\n") + "chattr +i " +
                      frozen[pick(std::size(frozen))] + " 2>/dev/null || true";
        }
        // A delete that fails halfway through the untracked folder, whatever order it takes the
        // entries in: in an immutable u, each folder may be emptied but not removed.
        if (pick(3) == 0)
            script += std::string(script.empty() ? "" : "\n") + "chattr +i u 2>/dev/null || true";
        return script;
    }

    std::size_t pick(std::size_t count) { return random_() % count; }

  private:
    static std::string folder_of(const std::string& name) {
        const std::size_t slash = name.rfind('/');
        return slash == std::string::npos ? "." : name.substr(0, slash);
    }

    std::mt19937 random_;
    std::string git_dir_;
};

std::string describe(const std::vector<DiscardFileTarget>& targets, const DiscardResult& result) {
    std::string out = "targets:";
    for (const DiscardFileTarget& target : targets)
        out += " " + target.path + (target.is_untracked ? "(untracked)" : "");
    out += "\nreply: " + to_json(result).dump() + "\n";
    return out;
}

// Whether changing `key` is what a succeeded target asked for: its own name, what a folder row
// holds, or a folder on the way to one of them coming or going.
bool allowed(const std::string& key, const std::vector<std::string>& names,
             const std::vector<std::string>& folders, const ostrel::testing::WorktreeSnapshot& a,
             const ostrel::testing::WorktreeSnapshot& b) {
    const std::string name = ostrel::testing::key_name(key);
    for (const std::string& allowed_name : names) {
        if (name == allowed_name)
            return true;
    }
    for (const std::string& folder : folders) {
        if (name.starts_with(folder + "/"))
            return true;
    }
    const bool folder_key = key.starts_with("disk:") &&
                            (!a.contains(key) || a.at(key).starts_with("folder")) &&
                            (!b.contains(key) || b.at(key).starts_with("folder"));
    for (const std::string& allowed_name : names) {
        if (folder_key && allowed_name.starts_with(name + "/"))
            return true;
    }
    return false;
}

// Whether `key` is about a set-aside folder in the worktree (which left_aside judges).
bool in_hidden_aside(const std::string& key) {
    const std::string name = "/" + ostrel::testing::key_name(key);
    return name.find("/.ostrel-discard-") != std::string::npos;
}

// The set-aside folders of the repository: those in its git folder and the hidden ones in the
// worktree.
std::vector<std::filesystem::path> aside_folders(const std::filesystem::path& repo) {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const std::filesystem::path git_dir =
        ostrel::testing::sh("printf %s \"$(git rev-parse --absolute-git-dir)\"", repo);
    for (const auto& folder :
         std::filesystem::directory_iterator(git_dir / "ostrel-discard", error))
        folders.push_back(folder.path());
    for (auto it = std::filesystem::recursive_directory_iterator(repo, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename().string().starts_with(".ostrel-discard-")) {
            folders.push_back(it->path());
            it.disable_recursion_pending();
        }
    }
    return folders;
}

// The names of the entries left in set-aside folders (an untracked row's copy that could not be
// deleted), and "names" when a folder keeps no entry.
std::vector<std::string> left_aside(const std::filesystem::path& repo) {
    std::vector<std::string> left;
    for (const std::filesystem::path& folder : aside_folders(repo)) {
        std::map<std::string, std::string> names;  // number -> name
        std::ifstream in(folder / "names", std::ios::binary);
        const std::string listed{std::istreambuf_iterator<char>(in), {}};
        for (std::size_t start = 0, end; (end = listed.find('\0', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = listed.substr(start, end - start);
            names[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
        }
        bool any = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (const auto found = names.find(entry.path().filename().string());
                found != names.end()) {
                left.push_back(found->second);
                any = true;
            }
        }
        if (!any)
            left.push_back("names");
    }
    return left;
}

std::string check_seed(unsigned seed, const std::string& git_dir) {
    TempDir repo;
    Recipe recipe(seed, git_dir);
    std::string script = recipe.base();
    for (std::size_t i = 0, count = 2 + recipe.pick(5); i < count; ++i)
        script += "\n" + recipe.change();
    sh(script, repo.path());

    const auto listed = get_working_tree_diff(repo.str());
    if (!listed)
        return "listing failed";
    std::vector<DiscardFileTarget> targets;
    std::vector<std::optional<std::string>> sources;
    bool folder_row = false;
    for (const FileChange& file : listed->files) {
        if (recipe.pick(2) == 0)
            continue;
        const bool untracked = file.status == "untracked";
        if (untracked && file.path.starts_with("u/") && recipe.pick(2) == 0) {
            if (!std::exchange(folder_row, true)) {  // the folder's row instead of its files'
                targets.push_back({"u/", true});
                sources.push_back(std::nullopt);
            }
            continue;
        }
        targets.push_back({file.path, untracked});
        sources.push_back(file.old_path);
    }
    std::string late;  // a change after the listing: the rows the user ticked are stale
    if (recipe.pick(4) == 0)
        late = recipe.change();
    if (recipe.pick(4) == 0)
        late += (late.empty() ? "" : "\n") +
                std::string("touch \"$(git rev-parse --git-path index.lock)\"");
    if (const std::string fault = recipe.fault(); !fault.empty())
        late += (late.empty() ? "" : "\n") + fault;
    if (!late.empty())
        sh(late, repo.path());

    const auto before = ostrel::testing::take_snapshot(repo.path());
    const DiscardResult result = discard_working_tree_files(repo.str(), targets);
    sh("rm -f \"$(git rev-parse --git-path index.lock)\" && (chattr -R -i . 2>/dev/null || true)",
       repo.path());
    const auto after = ostrel::testing::take_snapshot(repo.path());

    // The reply gives paths: a target succeeded when its path is among `succeeded` and not
    // among `failed`; a path given twice with both outcomes counts as succeeded for the names it
    // may change and is not checked for still being listed.
    const auto succeeded = [&](const std::string& path) {
        return std::find(result.succeeded.begin(), result.succeeded.end(), path) !=
               result.succeeded.end();
    };
    const auto failed = [&](const std::string& path) {
        return std::any_of(result.failed.begin(), result.failed.end(),
                           [&](const DiscardFailure& f) { return f.path == path; });
    };
    std::vector<std::string> names, folders;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!succeeded(targets[i].path))
            continue;
        names.push_back(git_name(targets[i].path));
        if (sources[i])
            names.push_back(*sources[i]);
        if (targets[i].is_untracked)
            folders.push_back(git_name(targets[i].path));
    }
    std::string problems;
    for (const std::string& name : left_aside(repo.path())) {
        const bool row = std::any_of(targets.begin(), targets.end(), [&](const auto& target) {
            return target.is_untracked && git_name(target.path) == name && succeeded(target.path);
        });
        if (!row)
            problems += "left in the set-aside folder, not a deleted untracked row: " + name + "\n";
    }
    for (const std::string& line : {ostrel::testing::changed_keys(before, after)}) {
        std::size_t start = 0;
        for (std::size_t end; (end = line.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string key = line.substr(start, end - start);
            if (!in_hidden_aside(key) && !allowed(key, names, folders, before, after)) {
                problems += "changed what no succeeded target names: " + key + " (" +
                            (before.contains(key) ? before.at(key) : "absent") + " -> " +
                            (after.contains(key) ? after.at(key) : "absent") + ")\n";
            }
        }
    }
    const auto relisted = get_working_tree_diff(repo.str());
    for (const FileChange& file : relisted ? relisted->files : std::vector<FileChange>{}) {
        for (const DiscardFileTarget& target : targets) {
            const bool same_kind = target.is_untracked == (file.status == "untracked");
            if (same_kind && file.path == target.path && succeeded(target.path) &&
                !failed(target.path))
                problems += "succeeded but still listed: " + file.path + " " + file.status + "\n";
        }
    }
    if (problems.empty())
        return "";
    return "seed " + std::to_string(seed) +
           (git_dir.empty() ? "" : " (git folder " + git_dir + ")") + "\nrecipe:\n" + script +
           "\nafter the listing:\n" + late + "\n" + describe(targets, result) + problems;
}

unsigned from_env(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

}  // namespace

// Seeds run on a few threads at once, each in its own repository; the first failures print.
TEST(DiscardInvariantTest, WhatNoSucceededTargetNamesIsUnchanged) {
    TempDir elsewhere;
    const ostrel::testing::TmpfsMount other_file_system(elsewhere.path() / "git", "256m");
    if (!other_file_system.mounted())
        std::cout << "[ NOTE ] seeds keep their git folder in the worktree: mounting a tmpfs for "
                     "it is not allowed here (not root)\n";
    const auto git_dir_of = [&](unsigned seed) {
        return other_file_system.mounted() && seed % 3 == 0
                   ? (elsewhere.path() / "git" / std::to_string(seed)).string()
                   : std::string();
    };
    const bool one = std::getenv("OSTREL_DISCARD_SEED") != nullptr;
    const unsigned first = from_env("OSTREL_DISCARD_SEED", 1);
    const unsigned count = one ? 1 : from_env("OSTREL_DISCARD_SEEDS", 200);
    std::atomic<unsigned> next{first};
    std::mutex mutex;
    std::vector<std::string> problems;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            for (unsigned seed; (seed = next++) < first + count;) {
                std::string problem = check_seed(seed, git_dir_of(seed));
                const std::lock_guard lock(mutex);
                if (!problem.empty())
                    problems.push_back(std::move(problem));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(problems.size(), 0u);
    for (std::size_t i = 0; i < problems.size() && i < 3; ++i)
        ADD_FAILURE() << problems[i];
}
