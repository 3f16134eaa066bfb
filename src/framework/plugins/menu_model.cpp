/*
 * Holds the rules of the menu model: the kind names, which predefined actions exist, the
 * accelerator grammar, and the structural checks on MenuNode. Menus form a graph in which one
 * submenu or item can sit in several holders, so the walks over it are iterative and visit each
 * distinct node once. reaches backs both contains and the self-holding check, and shown_item_count
 * totals the items of each appearance. insert runs its cycle and nesting checks before changing
 * anything, and undoes the insertion when the count limit fails.
 */
#include "framework/plugins/menu_model.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace ostrel::framework {

namespace {

// One table serves both directions, name to kind and kind to name.
constexpr std::pair<const char*, MenuKind> kKinds[] = {
    {"Menu", MenuKind::Menu},       {"MenuItem", MenuKind::MenuItem},
    {"Submenu", MenuKind::Submenu}, {"Predefined", MenuKind::Predefined},
    {"Check", MenuKind::Check},     {"Icon", MenuKind::Icon},
};

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool is_key(const std::string& key) {
    static const char* const named[] = {
        "space",     "enter",     "return",      "tab",          "escape",    "esc",
        "backspace", "delete",    "insert",      "home",         "end",       "pageup",
        "pagedown",  "up",        "down",        "left",         "right",     "plus",
        "minus",     "comma",     "period",      "slash",        "backslash", "semicolon",
        "quote",     "backquote", "bracketleft", "bracketright", "equal",
    };
    // A single character is a key when it is printable and not a space, e.g. "K" or "/".
    if (key.size() == 1)
        return std::isgraph(static_cast<unsigned char>(key[0])) != 0;
    const std::string name = lower(key);
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        // Only "F1" to "F24", written without leading zeros: "f05" parses to 5, but "5" ≠ "05",
        // and "fx" parses to 0.
        const int number = std::atoi(name.c_str() + 1);
        return number >= 1 && number <= 24 && std::to_string(number) == name.substr(1);
    }
    // Any other key must be one of the named keys, in any case.
    return std::find(std::begin(named), std::end(named), name) != std::end(named);
}

// True when `target` is one of `pending` or sits below one. Iterative, each node looked at
// once: shared submenus would make a walk of every path exponential, deep ones the stack.
bool reaches(std::vector<const MenuNode*> pending, const MenuNode* target) {
    std::unordered_set<const MenuNode*> seen;
    while (!pending.empty()) {
        const MenuNode* node = pending.back();
        pending.pop_back();
        if (node == target)
            return true;
        // A node already expanded is skipped, so a shared submenu's items are pushed only once.
        if (!seen.insert(node).second)
            continue;
        for (const MenuEntry& entry : node->items)
            pending.push_back(entry.node.get());
    }
    return false;
}

}  // namespace

std::optional<MenuKind> menu_kind_from_name(const std::string& name) {
    for (const auto& [text, kind] : kKinds)
        if (name == text)
            return kind;
    return std::nullopt;
}

const char* menu_kind_name(MenuKind kind) {
    for (const auto& [text, k] : kKinds)
        if (k == kind)
            return text;
    return "";
}

bool is_offered_predefined(const std::string& name) {
    static const char* const offered[] = {"Separator", "Copy",      "Cut",  "Paste",
                                          "SelectAll", "Undo",      "Redo", "Minimize",
                                          "Maximize",  "Fullscreen"};
    return std::find_if(std::begin(offered), std::end(offered),
                        [&](const char* o) { return name == o; }) != std::end(offered);
}

bool MenuNode::contains(const MenuNode* node) const {
    // The walk starts at this node, so a node contains itself.
    return reaches({this}, node);
}

std::size_t MenuNode::shown_item_count() const {
    // Counts saturate at this value, so deep sharing cannot overflow, and any result above the
    // limit reads as kMaxShownMenuItems + 1.
    constexpr std::size_t over = kMaxShownMenuItems + 1;
    // Each holder's count, once all of its submenus have theirs; iterative like `reaches`.
    std::unordered_map<const MenuNode*, std::size_t> counted;
    std::vector<const MenuNode*> pending{this};
    while (!pending.empty()) {
        const MenuNode* node = pending.back();
        // A node pushed twice is popped without recounting once its total exists.
        if (counted.contains(node)) {
            pending.pop_back();
            continue;
        }
        bool ready = true;
        // Every uncounted submenu is pushed and this node waits; it is revisited once they all
        // have totals.
        for (const MenuEntry& entry : node->items)
            if (entry.node->holds_items() && !counted.contains(entry.node.get())) {
                pending.push_back(entry.node.get());
                ready = false;
            }
        if (!ready)
            continue;
        std::size_t total = 0;
        // Each entry counts 1 for itself plus, for a submenu, everything that submenu shows. E.g.
        // a menu holding the same three-item submenu twice counts (1 + 3) × 2 = 8.
        for (const MenuEntry& entry : node->items)
            total = std::min(
                over, total + 1 + (entry.node->holds_items() ? counted[entry.node.get()] : 0));
        counted[node] = total;
        pending.pop_back();
    }
    return counted[this];
}

void check_shown_item_count(const MenuNode& menu) {
    if (menu.shown_item_count() > kMaxShownMenuItems)
        throw std::invalid_argument("the menu would show more than " +
                                    std::to_string(kMaxShownMenuItems) +
                                    " items (a shared submenu counts each time it appears)");
}

void MenuNode::insert(std::size_t position, const std::vector<MenuEntry>& entries,
                      const std::vector<const MenuNode*>& shown) {
    std::vector<const MenuNode*> added;
    for (const MenuEntry& entry : entries) {
        // Only the kind Menu is refused; submenus are the nesting form.
        if (entry.node->kind == MenuKind::Menu)
            throw std::invalid_argument("a menu cannot be an item of another menu");
        added.push_back(entry.node.get());
    }
    // Checked before any change. It fails if an added node is this one or holds it somewhere
    // below, e.g. appending a submenu to one of its own submenus.
    if (reaches(added, this))
        throw std::invalid_argument("a menu cannot hold itself");
    // A position past the end appends.
    position = std::min(position, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), entries.begin(),
                 entries.end());
    try {
        // The count is checked on the changed holder and on each shown menu, since a shown menu
        // may hold this one and grow with it.
        check_shown_item_count(*this);
        for (const MenuNode* menu : shown)
            check_shown_item_count(*menu);
    } catch (const std::invalid_argument&) {
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(position);
        // The inserted entries are removed again so the model is as it was, then the error goes
        // on.
        items.erase(first, first + static_cast<std::ptrdiff_t>(entries.size()));
        throw;
    }
}

bool MenuNode::remove(std::uint32_t rid) {
    // Only the first entry with that rid is removed.
    auto found =
        std::find_if(items.begin(), items.end(), [&](const MenuEntry& e) { return e.rid == rid; });
    if (found == items.end())
        return false;
    items.erase(found);
    return true;
}

bool is_valid_accelerator(const std::string& accelerator) {
    // An empty accelerator is valid and means none.
    if (accelerator.empty())
        return true;
    static const char* const modifiers[] = {
        "ctrl", "control", "shift", "alt",       "option",          "super",
        "cmd",  "command", "meta",  "cmdorctrl", "commandorcontrol"};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = accelerator.find('+', start);
        // A '+' right at the end is the key itself ("Ctrl++" is not offered: use "Plus").
        parts.push_back(accelerator.substr(start, plus - start));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    // Every part but the last must be a modifier, compared case-insensitively.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (std::find(std::begin(modifiers), std::end(modifiers), lower(parts[i])) ==
            std::end(modifiers))
            return false;
    // The last part is the key. E.g. "CmdOrCtrl+Shift+K" has the modifiers "cmdorctrl" and "shift"
    // and the key "K".
    return is_key(parts.back());
}

}  // namespace ostrel::framework
