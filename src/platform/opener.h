#pragma once

#include <optional>
#include <string>

namespace ostrel::platform {

// The file-manager opener, shared by the window's application handle and the headless one.
// Each gives absent on success or the display text of its error, and returns without waiting
// for the file manager.

// Opens the folder with the desktop's default handler for folders.
std::optional<std::string> open_folder(const std::string& path);

// How a reveal learns whether a file manager is there. A window's main thread never waits on
// the bus (a stopped bus daemon would hold it): it sends ShowItems and opens the folder when
// the call fails. A tool without a window, which may exit at once, asks the bus daemon first
// (up to 2 s a question) and opens the folder itself when no file manager is there.
enum class RevealWait { Never, AskTheBusFirst };

// Shows the item selected in its folder: the session's org.freedesktop.FileManager1 service
// (ShowItems, asked without waiting for its answer: should it fail or not answer in time, the
// folder opens then, and the log says so), else the item's folder through open_folder. The path is
// made absolute first; an empty path or one that does not exist fails.
std::optional<std::string> reveal_item(const std::string& path,
                                       RevealWait wait = RevealWait::Never);

}  // namespace ostrel::platform
