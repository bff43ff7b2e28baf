#include "ui/ScrollList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "platform/Engine.h"

namespace qv {

namespace {
// A drag shorter than this is a tap on a row, not a scroll.
constexpr float kDragSlop = 12.0f;
// Rounding room of the window tests, in design pixels.
constexpr float kEdge = 0.5f;

bool SameBits(Vec2 a, Vec2 b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
}  // namespace

float ScrollList::MaxOffset() const {
    if (!content) return 0;
    return std::max(0.0f, rowsHeight_ - node().size.y);
}

void ScrollList::Uncull() {
    for (Node* row : culled_) row->SetActive(true);
    culled_.clear();
    laidOut_ = false;
}

bool ScrollList::Shown(const Node& row) const {
    return row.ActiveSelf() || std::binary_search(culled_.begin(), culled_.end(), &row);
}

template <class F> void ScrollList::ForShownRows(F&& f) {
    for (const auto& child : content->children()) {
        Node& row = *child;
        if (!row.ActiveSelf()) {
            const auto it = std::lower_bound(culled_.begin(), culled_.end(), &row);
            if (it == culled_.end() || *it != &row) continue;  // hidden by its menu, not by the window
            f(row, static_cast<std::size_t>(it - culled_.begin()));
        } else {
            f(row, culled_.size());
        }
    }
}

void ScrollList::Relayout() {
    if (!content) return;
    // Culled rows take their places as shown ones; Apply then switches only
    // the rows that cross the window's edge (switching walks a row's subtree).
    const int cols = std::max(1, columns);
    float y = padTop, lineH = 0, bottom = 0;
    int col = 0;
    ForShownRows([&](Node& row, std::size_t) {
        const float stepX = cell.x > 0 ? cell.x : row.size.x;
        const float stepY = cell.y > 0 ? cell.y : row.size.y;
        row.pos = {padLeft + static_cast<float>(col) * stepX, y};
        bottom = std::max(bottom, y + row.size.y);
        lineH = std::max(lineH, stepY);
        if (++col == cols) {
            col = 0;
            y += lineH;
            lineH = 0;
        }
    });
    if (col > 0) y += lineH;
    content->size.y = std::max(minHeight, y + padTop);
    rowsHeight_ = bottom > 0 ? bottom + padTop : 0;
    Apply();
    Remember();
}

ScrollList::LayoutState ScrollList::StateNow() const {
    return {content,  columns, cell,    node().size, content->pos, content->size,
            padTop,   padLeft, minHeight, offset_,   node().clipChildren};
}

void ScrollList::Remember() {
    laid_ = StateNow();
    laidRows_.clear();
    for (const auto& child : content->children())
        laidRows_.push_back({child.get(), child->ActiveSelf(), child->pos, child->size});
    laidOut_ = true;
}

bool ScrollList::LaidOut() const {
    if (!laidOut_ || !content || !(StateNow() == laid_)) return false;
    const auto& rows = content->children();
    if (rows.size() != laidRows_.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Node& row = *rows[i];
        const RowState& was = laidRows_[i];
        // Bit for bit: cheaper than comparing floats, and a change it sees
        // that a comparison would not (0 and -0) only costs a layout.
        if (was.node != &row || was.active != row.ActiveSelf() || !SameBits(was.pos, row.pos) ||
            !SameBits(was.size, row.size))
            return false;
    }
    return true;
}

void ScrollList::ScrollTo(float offset) {
    offset_ = offset;
    Apply();
    laidOut_ = false;  // the culling is the new offset's, the places the last Relayout's
}

bool ScrollList::InWindow(const Node& row) const {
    const float top = row.pos.y - offset_;
    const float bottom = top + row.size.y;
    return top >= -kEdge && bottom <= node().size.y + kEdge;
}

bool ScrollList::Visible(const Node& row) const {
    const float top = row.pos.y - offset_;
    const float bottom = top + row.size.y;
    return bottom > kEdge && top < node().size.y - kEdge;
}

void ScrollList::Reveal(const Node& row) {
    if (InWindow(row)) return;
    const float top = row.pos.y;
    if (top < offset_) ScrollTo(top - padTop);
    else ScrollTo(top + row.size.y + padTop - node().size.y);
}

void ScrollList::Apply() {
    if (!content) return;
    node().clipChildren = true;  // a row cut by an edge shows only what lies inside
    offset_ = std::clamp(offset_, 0.0f, MaxOffset());
    content->pos.y = -offset_;
    // The buffers are kept between calls: an open menu's list applies every frame.
    nextCulled_.clear();
    found_.assign(culled_.size(), false);
    ForShownRows([&](Node& row, std::size_t culledAt) {
        if (culledAt < found_.size()) found_[culledAt] = true;
        const bool visible = Visible(row);
        row.SetActive(visible);
        if (!visible) nextCulled_.push_back(&row);
    });
    // A culled row moved out of the content is shown again, and no longer culled.
    for (std::size_t i = 0; i < culled_.size(); ++i)
        if (!found_[i]) culled_[i]->SetActive(true);
    std::sort(nextCulled_.begin(), nextCulled_.end());
    culled_.swap(nextCulled_);
    PlaceIndicator();
}

void ScrollList::PlaceIndicator() {
    const float window = node().size.y, max = MaxOffset();
    if (!indicator_) {
        if (max <= 0) return;
        indicator_ = &node().AddChild("ScrollIndicator");  // after the content: drawn over the rows
        indicator_->image = ImageWidget{};
        indicator_->image->color = kIndicatorColor;
    }
    indicator_->SetActive(max > 0);
    if (max <= 0) return;
    const float length = std::min(window, std::max(kIndicatorMinLength, window * window / (window + max)));
    indicator_->size = {kIndicatorWidth, length};
    indicator_->pos = {node().size.x - kIndicatorWidth - kIndicatorInset, (window - length) * offset_ / max};
}

void ScrollList::Snap() {
    if (!content) return;
    // The row tops, and the end: a list whose last row is shorter than the
    // window's remainder still rests with that row wholly in view.
    const float max = MaxOffset();
    float best = max, bestDist = std::abs(max - offset_);
    for (const auto& child : content->children()) {
        if (!Shown(*child)) continue;
        const float top = std::clamp(child->pos.y - padTop, 0.0f, max);
        const float d = std::abs(top - offset_);
        if (d < bestDist) {
            bestDist = d;
            best = top;
        }
    }
    ScrollTo(best);
}

void ScrollList::OnWheel(float notches) {
    if (dragging_) return;  // the finger holds the list
    ScrollTo(offset_ - notches * wheelStep);
}

bool ScrollList::UnderWindow(Vec2 screen) const {
    // Outside the clipping window nothing of the list is under the point, so
    // the walk over the tree that WheelTarget makes can be spared.
    if (!node().clipChildren) return true;
    const Node* top = &node();
    while (top->parent() && top->parent()->parent()) top = top->parent();
    return node().WorldRect().Contains(top->worldSpace ? engine().camera().ScreenToWorld(screen) : screen);
}

void ScrollList::Update(float) {
    const TouchState& t = engine().touch();
    if (t.began) {
        // The list takes the drag where it would take the wheel: inside its
        // window, and not under something drawn over it (the level chooser, a dialog).
        dragging_ = UnderWindow(t.position) && engine().WheelTarget(t.position) == this;
        dragStartY_ = t.position.y;
        dragStartOffset_ = offset_;
        moved_ = false;
    }
    if (dragging_) {
        const float dy = dragStartY_ - t.position.y;
        if (std::abs(dy) > kDragSlop) moved_ = true;
        if (moved_) {
            // The window's own scale (the panel's opening animation) maps screen to content.
            const float s = node().WorldTransform().scale.y;
            offset_ = std::clamp(dragStartOffset_ + dy / (s > 0.01f ? s : 1.0f), 0.0f, MaxOffset());
        }
        if (!t.down) {
            dragging_ = false;
            if (moved_) Snap();
        }
    }
    // The same rows, flags, places and sizes under the same settings would be
    // laid out and culled as they stand; only the scroll bar is placed again.
    if (LaidOut()) PlaceIndicator();
    else Relayout();
}

}  // namespace qv
