#pragma once
// What the six footer menus share: the menu base, the rows a menu owns, the
// saved new-badge rule of a row, and the building of a menu's list and of the
// rows that follow a master table. Each menu has its header (ui/Menu0.h ...
// ui/Menu5.h) with its class, its rows, its binding and its texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Node.h"

namespace qv {

class ScrollList;

// A row of a menu list. Rows are plain objects owned by their menu (a menu
// holds dozens and they need no frame of their own): they reach their node
// and, through it, the engine.
class MenuRow {
public:
    virtual ~MenuRow() = default;
    explicit MenuRow(Node& n) : node_(&n) {}
    MenuRow(const MenuRow&) = delete;
    MenuRow& operator=(const MenuRow&) = delete;
    Node& node() const { return *node_; }
    Engine& engine() const { return node_->engine(); }

private:
    Node* node_;
};

// Base of the six menus.
class FooterMenuParent : public Component {
public:
    std::string leftString, rightString;
    // False for a menu this build does not have yet: its footer button stays disabled.
    bool available = true;
    // Rebuilds the menu; the base shows the menu's object when menuNum is the
    // open menu and never hides it.
    virtual void Init(int menuNum);
    // The refresh of a closed menu after the game changed (a defeat, a
    // purchase): what shows outside the menu (its footer badge) and the
    // rules' state others read stay current; rows out of sight may wait for
    // the Init that opening the menu runs. The base rebuilds everything.
    virtual void RefreshClosed(int menuNum) { Init(menuNum); }

    // A row of this menu on node n, owned by the menu.
    template <class R> R& AddRow(Node& n) {
        rows_.push_back(std::make_unique<R>(n));
        return static_cast<R&>(*rows_.back());
    }

private:
    std::vector<std::unique_ptr<MenuRow>> rows_;
};

// A row that keeps a saved new-badge state (0 never shown, 1 shown, 2 seen):
// its menu's rebuild asks for a check 0.01 s later, which looks at whether the
// row is on screen then.
class NewBadgeRow : public MenuRow {
public:
    using MenuRow::MenuRow;
    Node* newImage = nullptr;
    int badgeMenu = 0;
    double checkDue = -1;  // game time of the pending check, -1 for none

    // The saved state this row reads and writes (nullptr: no row item).
    virtual int* ShowBoolInt() = 0;
    // Schedules the check (once; a pending check is not repeated).
    void ScheduleNewCheck();
    // The rule itself, run when the check is due.
    void SetNewImage();
    // Schedules the check when the badge has a step left (never shown, or
    // shown and not yet seen) and the row is shown: what a rebuild would do.
    void CheckPendingBadge() {
        if (!node().ActiveSelf()) return;  // most rows of a long list hold nothing yet
        const int* s = ShowBoolInt();
        if (s && *s != 2) ScheduleNewCheck();
    }
};

// What a menu shows is built from: the numbers and record lists it reads,
// kept as their bytes. A closed menu whose record reads the same as at its
// last rebuild needs none. Equal bytes are equal numbers; rows that differ
// in padding alone only cost a rebuild. Reading the lists is a copy or a
// compare of their memory, not a step per row.
class MenuFingerprint {
public:
    // Keep: the Adds that follow make the fingerprint. Check: they are
    // compared with it, which they leave as it was.
    enum class Mode { Keep, Check };
    void Begin(Mode mode) {
        mode_ = mode;
        at_ = 0;
        same_ = true;
        if (mode == Mode::Keep) bytes_.clear();
    }
    void Add(long long v) { Append(&v, sizeof v); }
    template <class T> void Add(const std::vector<T>& list) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(static_cast<long long>(list.size()));
        Append(list.data(), list.size() * sizeof(T));
    }
    // After the Adds of a Check: they read what the kept ones read.
    bool Same() const { return same_ && at_ == bytes_.size(); }

private:
    void Append(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        if (mode_ == Mode::Keep) {
            bytes_.insert(bytes_.end(), b, b + n);
        } else if (same_) {
            same_ = at_ + n <= bytes_.size() && std::equal(b, b + n, bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
            at_ += n;
        }
    }
    std::vector<unsigned char> bytes_;
    Mode mode_ = Mode::Keep;
    std::size_t at_ = 0;
    bool same_ = false;
};

namespace ui {

// The scroll list of a menu's "List" node, its content and start height taken
// from the layout; nullptr (and no list) without the node.
ScrollList* AddScroll(Node* list);

// A new row node "Row<index>" from the row layout under container, hidden
// until its menu shows it; nullptr (logged) when the layout is missing.
Node* NewRowNode(Node& container, std::string_view layout, size_t index);

// Rows for the table rows not yet built, one per table row, in the way a
// scene holds one child per row: bind(row, node) binds each. A menu's rows are
// only ever added, so calling it again after the tables grew adds the new ones.
template <class Row, class BindFn>
void FillRows(FooterMenuParent& menu, Node* container, std::string_view layout, size_t rows, std::vector<Row*>& out,
              BindFn bind) {
    if (!container) return;
    for (size_t i = out.size(); i < rows; ++i) {
        Node* n = NewRowNode(*container, layout, i);
        if (!n) return;
        Row& r = menu.AddRow<Row>(*n);
        bind(r, *n);
        out.push_back(&r);
    }
}

}  // namespace ui
}  // namespace qv
