#pragma once
// A vertical list in a fixed window: the shown children of `content` are laid
// out top to bottom (in `columns` columns), and a drag inside the window or
// the mouse wheel over it scrolls them, from the first row's top to where the
// last row's bottom (and the padding under it) meets the window's bottom. A
// drag snaps to a row's top, or to the end, when it ends; the wheel does not
// snap.
//
// The window clips its children (its node's clipChildren): a row cut by an
// edge shows only what lies inside, and a touch outside the window reaches
// nothing of it. A row wholly outside is culled (made inactive), which also
// keeps it from being updated, drawn or walked by the hit test: a row is
// active while some of it shows. Culling borrows the rows' active flags, which
// otherwise say whether a row is shown at all. A menu calls Uncull before it
// rebuilds its rows, so that it sees and sets the flags as its rules say;
// Relayout culls again.
//
// A list longer than its window shows a thin bar at the window's right edge:
// its length is the window's share of the rows, its place the offset's.
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace qv {

class ScrollList : public WheelComponent {
public:
    static constexpr float kIndicatorWidth = 5, kIndicatorInset = 1.5f, kIndicatorMinLength = 24;
    static constexpr Color kIndicatorColor{250, 206, 84, 230};  // the gold of the header captions

    Node* content = nullptr;  // child of this node; its children are the rows
    int columns = 1;
    Vec2 cell{0, 0};          // a row's step (x between columns, y between lines); 0 = its own size
    float padTop = 8, padLeft = 0;  // padTop is also left under the last row
    // The content is at least this tall (the list heights of the menus). The
    // scroll range does not follow it: it ends at the last row.
    float minHeight = 0;
    float layoutHeight = 0;   // the content's height as the layout made it
    float wheelStep = 85;     // design pixels a wheel notch scrolls

    // Places the shown rows, sizes the content (unless a menu set a taller
    // height) and culls what lies outside the window. The list's own update
    // does it each frame, unless nothing it reads or writes (the rows, their
    // flags, places and sizes, the content, the window, the settings above and
    // the offset) has changed since the last time.
    void Relayout();
    // Gives the culled rows their active flag back.
    void Uncull();
    // Whether row is shown in the list (in the window or scrolled away).
    bool Shown(const Node& row) const;
    // Scrolls so that row lies wholly in the window (no change when it already does).
    void Reveal(const Node& row);
    void ScrollTo(float offset);
    float Offset() const { return offset_; }
    // The rows' height as the last Relayout placed them: from the content's
    // top to the last row's bottom and padTop below it.
    float RowsHeight() const { return rowsHeight_; }
    // RowsHeight less the window's height (0 when the rows fit).
    float MaxOffset() const;
    // Whether row lies wholly inside the window at the current offset.
    bool InWindow(const Node& row) const;
    // Whether some of row lies inside the window at the current offset.
    bool Visible(const Node& row) const;
    // The scroll bar (a child of this node), once the list has been laid out.
    Node* Indicator() const { return indicator_; }

    void Update(float dt) override;
    bool TakesWheel() const override { return content && MaxOffset() > 0; }
    void OnWheel(float notches) override;

private:
    // Whether a screen point lies inside the window (always, for a window that does not clip).
    bool UnderWindow(Vec2 screen) const;
    void Apply();
    void Snap();
    void PlaceIndicator();
    std::vector<Node*> culled_;  // sorted by address, for the lookups of each frame
    // f(row, i) for each row that is shown or culled by the window: i is the
    // row's index in culled_, or culled_.size() for a shown row.
    template <class F> void ForShownRows(F&& f);
    std::vector<Node*> nextCulled_;  // Apply's buffers
    std::vector<bool> found_;
    // What the last Relayout read and left: an open menu's list lays out every
    // frame, and most frames change nothing of it.
    struct RowState {
        const Node* node;
        bool active;
        Vec2 pos, size;
    };
    struct LayoutState {
        const Node* content = nullptr;
        int columns = 0;
        Vec2 cell{}, window{}, contentPlace{}, contentSize{};
        float padTop = 0, padLeft = 0, minHeight = 0, offset = 0;
        bool clips = false;
        bool operator==(const LayoutState&) const = default;
    };
    LayoutState StateNow() const;
    bool LaidOut() const;
    void Remember();
    bool laidOut_ = false;  // the state below is the last Relayout's, and culled_ its culling
    LayoutState laid_;
    std::vector<RowState> laidRows_;
    Node* indicator_ = nullptr;
    float offset_ = 0;
    float rowsHeight_ = 0;
    bool dragging_ = false, moved_ = false;
    float dragStartY_ = 0, dragStartOffset_ = 0;
};

}  // namespace qv
