#include "lib/diff_in_editor.h"

#include "lib/launchers.h"
#include "platform/diff_dir.h"

namespace ostrel::lib {

git::Result<git::Unit> open_file_diff_in_editor(const git::DiffRequest& request) {
    // A folder that cannot be made ours is never written into: the first side reports why.
    const git::SideFileFolder folder{platform::diff_dir(), platform::ensure_diff_dir()};
    auto sides = git::write_diff_sides(request, folder);
    if (!sides)
        return sides.error();
    if (auto failure = start_editor_diff(sides->old_side, sides->new_side)) {
        return git::exec_error(
            "VS Code (code コマンド) の起動に失敗しました。VS Code "
            "がインストールされ、PATH に登録されていることを確認してください。",
            *failure);
    }
    return git::Unit{};
}

}  // namespace ostrel::lib
