/*
 * Keeps a GTK menu shell and its nested submenus matching a MenuNode tree. The constructor builds
 * every widget through build and fill. sync walks the shells and calls restructure wherever a
 * shell's item nodes differ from the model's. restructure reuses matching widgets, destroys
 * unmatched ones, builds new ones and moves only those that fall outside a longest increasing run
 * of old positions. A "destroy" handler on the root sets gone_ and drops the records, after which
 * sync does nothing; update searches every shell for one node's widgets.
 */
#include "framework/plugins/menu_tree.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace ostrel::framework {

namespace {

// Which of `from` (an old position per new one, -1 for none) lie on one longest increasing
// run: those widgets keep their place, every other one moves.
std::vector<bool> longest_increasing(const std::vector<std::ptrdiff_t>& from) {
    // tails holds indexes into from whose values increase, so lower_bound can binary-search them;
    // before links each index to its predecessor in the run it extends.
    std::vector<std::size_t> tails;  // per run length, the index ending the smallest such run
    std::vector<std::ptrdiff_t> before(from.size(), -1);
    for (std::size_t j = 0; j < from.size(); ++j) {
        if (from[j] < 0)
            continue;
        // The strict comparison keeps runs strictly increasing. Example from = {2, 0, 1}: j=0
        // gives tails {0}; j=1 replaces it with {1}; j=2 appends, with before[2]=1. The run is
        // indexes 1 and 2, so only the widget from old position 2 moves.
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), from[j],
                             [&](std::size_t t, std::ptrdiff_t v) { return from[t] < v; });
        if (at != tails.begin())
            before[j] = static_cast<std::ptrdiff_t>(*(at - 1));
        if (at == tails.end())
            tails.push_back(j);
        else
            *at = j;
    }
    std::vector<bool> stays(from.size(), false);
    // Walks back from the tail of the longest run through before; with no reused widgets tails is
    // empty and every entry stays false.
    for (std::ptrdiff_t j = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back()); j >= 0;
         j = before[static_cast<std::size_t>(j)])
        stays[static_cast<std::size_t>(j)] = true;
    return stays;
}

// True only when both sequences have the same length and the same node pointers in order.
template <class Built>
bool same_nodes(const std::vector<Built>& built, const std::vector<MenuEntry>& wanted) {
    return std::equal(
        built.begin(), built.end(), wanted.begin(), wanted.end(),
        [](const Built& item, const MenuEntry& entry) { return item.node == entry.node; });
}

}  // namespace

MenuTree::MenuTree(std::shared_ptr<MenuNode> root, GtkWidget* shell,
                   std::shared_ptr<const MenuActivate> activate)
    : model_(std::move(root)), activate_(std::move(activate)), root_{shell, {}} {
    // Sinks the floating reference so the shell object outlives a destroy by GTK until the
    // destructor's unref.
    g_object_ref_sink(shell);
    fill(root_, *model_);
    g_signal_connect(shell, "destroy", G_CALLBACK(on_destroy), this);
}

MenuTree::~MenuTree() {
    // Disconnecting first keeps on_destroy from running on this tree while gtk_widget_destroy
    // below emits "destroy".
    g_signal_handlers_disconnect_by_data(root_.widget, this);
    if (!gone_)
        gtk_widget_destroy(root_.widget);
    // Drops the reference taken in the constructor, whether or not the shell was already
    // destroyed.
    g_object_unref(root_.widget);
}

void MenuTree::on_destroy(GtkWidget*, gpointer self) {
    auto* tree = static_cast<MenuTree*>(self);
    // GTK destroys the widgets below next; the records of them go first.
    tree->gone_ = true;
    // Only the records go; their widgets are destroyed by GTK, so sync must not touch them
    // afterwards.
    tree->root_.items.clear();
}

MenuTree::Item MenuTree::build(const MenuEntry& entry) const {
    Item item{entry.node, new_item_widget(entry, activate_), nullptr};
    gtk_widget_show_all(item.widget);
    if (entry.node->kind == MenuKind::Submenu) {
        // The submenu shell is filled recursively before it is attached to its item.
        item.submenu = std::make_unique<Shell>(Shell{gtk_menu_new(), {}});
        fill(*item.submenu, *entry.node);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item.widget), item.submenu->widget);
    }
    return item;
}

void MenuTree::fill(Shell& shell, const MenuNode& holder) const {
    // Items are appended in model order, so each record's index equals its widget's position in
    // the shell.
    shell.items.reserve(holder.items.size());
    for (const MenuEntry& entry : holder.items) {
        shell.items.push_back(build(entry));
        gtk_menu_shell_append(GTK_MENU_SHELL(shell.widget), shell.items.back().widget);
    }
}

void MenuTree::sync() {
    if (!gone_)
        sync(root_, *model_);
}

void MenuTree::sync(Shell& shell, const MenuNode& holder) const {
    // Restructuring happens only when the node sequence differs; every submenu is then synced with
    // its item's own node as holder, reused ones included.
    if (!same_nodes(shell.items, holder.items))
        restructure(shell, holder.items);
    for (Item& item : shell.items)
        if (item.submenu)
            sync(*item.submenu, *item.node);
}

void MenuTree::restructure(Shell& shell, const std::vector<MenuEntry>& wanted) const {
    std::vector<Item>& built = shell.items;
    // Each wanted item takes the first built widget of its node not yet taken.
    std::unordered_map<const MenuNode*, std::vector<std::size_t>> untaken;  // latest first
    // Indexes are pushed from last to first, so back() of each list is the earliest untaken widget
    // for that node.
    for (std::size_t i = built.size(); i-- > 0;)
        untaken[built[i].node.get()].push_back(i);
    std::vector<std::ptrdiff_t> from(wanted.size(), -1);
    std::vector<bool> taken(built.size(), false);
    // Example: built nodes A, B, A and wanted A, A, C give from = {0, 2, -1}; B at index 1 stays
    // untaken.
    for (std::size_t j = 0; j < wanted.size(); ++j) {
        const auto found = untaken.find(wanted[j].node.get());
        if (found == untaken.end() || found->second.empty())
            continue;
        from[j] = static_cast<std::ptrdiff_t>(found->second.back());
        taken[found->second.back()] = true;
        found->second.pop_back();
    }
    // Destroying an item widget also destroys the submenu attached to it; its record goes when
    // built is replaced.
    for (std::size_t i = 0; i < built.size(); ++i)
        if (!taken[i])
            gtk_widget_destroy(built[i].widget);  // and its submenu

    GtkContainer* container = GTK_CONTAINER(shell.widget);
    const std::vector<bool> stays = longest_increasing(from);
    for (std::size_t j = 0; j < wanted.size(); ++j)
        if (from[j] >= 0 && !stays[j]) {
            GtkWidget* moving = built[static_cast<std::size_t>(from[j])].widget;
            // The extra reference keeps the widget alive once the container lets go of it; it is
            // released after reinsertion.
            g_object_ref(moving);
            gtk_container_remove(container, moving);
        }
    // In order, each item not in place goes in at its position: those before it are placed.
    std::vector<Item> items;
    items.reserve(wanted.size());
    // Widgets that stay are already in relative order, and every earlier position is filled by the
    // time j is reached, so inserting at j puts each item in its final place.
    for (std::size_t j = 0; j < wanted.size(); ++j) {
        if (from[j] < 0) {
            items.push_back(build(wanted[j]));
        } else {
            items.push_back(std::move(built[static_cast<std::size_t>(from[j])]));
            if (stays[j])
                continue;
        }
        gtk_menu_shell_insert(GTK_MENU_SHELL(shell.widget), items.back().widget,
                              static_cast<gint>(j));
        if (from[j] >= 0)
            g_object_unref(items.back().widget);
    }
    // The old vector still holds the moved-from records and those of destroyed widgets; both are
    // discarded here.
    built = std::move(items);
}

void MenuTree::update(const MenuNode& node) const {
    // Depth-first over every shell with an explicit stack; a node shown in several places gets
    // each of its widgets updated.
    std::vector<const Shell*> pending{&root_};
    while (!pending.empty()) {
        const Shell* shell = pending.back();
        pending.pop_back();
        for (const Item& item : shell->items) {
            if (item.node.get() == &node)
                show_item_state(item.widget, node);
            if (item.submenu)
                pending.push_back(item.submenu.get());
        }
    }
}

}  // namespace ostrel::framework
