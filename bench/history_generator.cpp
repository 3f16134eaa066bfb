/*
 * Builds a git fast-import stream as one string. StreamWriter appends commit and reset commands
 * and gives each commit a rising mark. history_stream drives it to lay out topics, merges, release
 * branches and tags. Marks serve both as the commit count and as the only way later commands name
 * earlier commits.
 */
#include "history_generator.h"

#include <vector>

namespace ostrel::bench {
namespace {

class StreamWriter {
  public:
    // One commit on `ref`; `from` starts the ref at that mark, `merge` adds a second parent.
    int commit(const std::string& ref, const std::string& subject, int from = 0, int merge = 0) {
        const int mark = ++marks_;
        out_ += "commit " + ref + "\nmark :" + std::to_string(mark) + "\n";
        // Timestamps rise one minute per mark from a fixed start, so commit dates follow creation
        // order.
        const std::string when = std::to_string(1600000000 + mark * 60) + " +0000\n";
        out_ += "author Bench Author <author@example.com> " + when;
        out_ += "committer Bench Committer <committer@example.com> " + when;
        out_ += "data " + std::to_string(subject.size()) + "\n" + subject + "\n";
        if (from)
            out_ += "from :" + std::to_string(from) + "\n";
        if (merge)
            out_ += "merge :" + std::to_string(merge) + "\n";
        const std::string content = subject + "\n";
        // Each commit rewrites one of 40 files chosen by mark; mark 83 writes file3.txt.
        out_ += "M 100644 inline file" + std::to_string(mark % 40) + ".txt\ndata " +
                std::to_string(content.size()) + "\n" + content + "\n";
        return mark;
    }
    void reset(const std::string& ref, int mark) {
        out_ += "reset " + ref + "\nfrom :" + std::to_string(mark) + "\n\n";
    }
    int count() const { return marks_; }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
    int marks_ = 0;
};

}  // namespace

std::string history_stream(int commits) {
    StreamWriter w;
    int main_tip = w.commit("refs/heads/main", "root");
    std::vector<int> releases;
    int topic = 0;
    int next_tag = 1000;
    // Each step checks the count, so for `commits` of at least 1 the stream holds exactly that
    // many commits.
    while (w.count() < commits) {
        // A topic of 20 to 60 commits forked a little behind main, with main moving meanwhile.
        // Eight topic names are reused, as in a repository that deletes merged branches.
        const std::string ref = "refs/heads/topic/" + std::to_string(++topic % 8);
        // Lengths run from 20 to 60; topic 1 gives 20 + 7 = 27.
        const int length = 20 + (topic * 7) % 41;
        int tip = 0;
        for (int i = 0; i < length && w.count() < commits; ++i) {
            // Only the first step passes `from`, which makes a reused topic name fork from main's
            // tip rather than continue from its old, merged tip.
            tip = w.commit(ref, "topic " + std::to_string(topic) + " step " + std::to_string(i),
                           i == 0 ? main_tip : 0);
            if (i % 4 == 3 && w.count() < commits)
                main_tip = w.commit("refs/heads/main", "main work " + std::to_string(w.count()));
        }
        if (w.count() < commits)
            main_tip =
                w.commit("refs/heads/main", "Merge topic " + std::to_string(topic), main_tip, tip);
        if (topic % 25 == 0) {
            releases.push_back(main_tip);
            w.reset("refs/heads/release/" + std::to_string(releases.size()), main_tip);
        }
        // Each tag is named by its thousand and placed on main's tip once the count reaches that
        // multiple.
        if (w.count() >= next_tag) {
            w.reset("refs/tags/v" + std::to_string(next_tag / 1000), main_tip);
            next_tag += 1000;
        }
    }
    w.reset("refs/remotes/origin/main", main_tip);
    return w.take();
}

}  // namespace ostrel::bench
