#include "ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace qv {

namespace {
// A drag shorter than this is a tap on a row, not a scroll.
constexpr float kDragSlop = 12.0f;
}  // namespace

float ScrollList::MaxOffset() const {
    if (!content) return 0;
    return std::max(0.0f, content->size.y - node().size.y);
}

void ScrollList::Uncull() {
    for (Node* row : culled_) row->active = true;
    culled_.clear();
}

bool ScrollList::Shown(const Node& row) const {
    return row.active || std::find(culled_.begin(), culled_.end(), &row) != culled_.end();
}

void ScrollList::Relayout() {
    if (!content) return;
    Uncull();
    const int cols = std::max(1, columns);
    float y = padTop, lineH = 0;
    int col = 0;
    for (const auto& child : content->children()) {
        Node& row = *child;
        if (!row.active) continue;
        const float stepX = cell.x > 0 ? cell.x : row.size.x;
        const float stepY = cell.y > 0 ? cell.y : row.size.y;
        row.pos = {padLeft + static_cast<float>(col) * stepX, y};
        lineH = std::max(lineH, stepY);
        if (++col == cols) {
            col = 0;
            y += lineH;
            lineH = 0;
        }
    }
    if (col > 0) y += lineH;
    content->size.y = std::max(minHeight, y + padTop);
    Apply();
}

void ScrollList::ScrollTo(float offset) {
    offset_ = std::clamp(offset, 0.0f, MaxOffset());
    Apply();
}

bool ScrollList::InWindow(const Node& row) const {
    const float top = row.pos.y - offset_;
    const float bottom = top + row.size.y;
    return top >= -0.5f && bottom <= node().size.y + 0.5f;
}

void ScrollList::Reveal(const Node& row) {
    if (InWindow(row)) return;
    const float top = row.pos.y;
    if (top < offset_) ScrollTo(top - padTop);
    else ScrollTo(top + row.size.y + padTop - node().size.y);
}

void ScrollList::Apply() {
    if (!content) return;
    Uncull();
    offset_ = std::clamp(offset_, 0.0f, MaxOffset());
    content->pos.y = -offset_;
    for (const auto& child : content->children()) {
        Node& row = *child;
        if (!row.active || InWindow(row)) continue;
        row.active = false;
        culled_.push_back(&row);
    }
}

void ScrollList::Snap() {
    if (!content) return;
    float best = 0, bestDist = 1e9f;
    for (const auto& child : content->children()) {
        if (!Shown(*child)) continue;
        const float top = child->pos.y - padTop;
        const float d = std::abs(top - offset_);
        if (d < bestDist) {
            bestDist = d;
            best = top;
        }
    }
    ScrollTo(best);
}

void ScrollList::Update(float) {
    const TouchState& t = engine().touch();
    if (t.began) {
        dragging_ = node().WorldRect().Contains(t.position);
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
    Relayout();
}

}  // namespace qv
