#pragma once
// A vertical list in a fixed window: the shown children of `content` are laid
// out top to bottom (in `columns` columns), and a drag inside the window
// scrolls them. The engine draws no clipping, so a row shows only while it
// lies wholly inside the window: the others are culled (made inactive), which
// also keeps them from being pressed, drawn or walked by the hit test. A
// drag snaps to a row when it ends.
//
// Culling borrows the rows' active flags, which otherwise say whether a row is
// shown at all. A menu calls Uncull before it rebuilds its rows, so that it
// sees and sets the flags as its rules say; Relayout culls again.
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace qv {

class ScrollList : public Component {
public:
    Node* content = nullptr;  // child of this node; its children are the rows
    int columns = 1;
    Vec2 cell{0, 0};          // a row's step (x between columns, y between lines); 0 = its own size
    float padTop = 8, padLeft = 0;
    float minHeight = 0;      // the content is at least this tall (the list heights of the menus)
    float layoutHeight = 0;   // the content's height as the layout made it

    // Places the shown rows, sizes the content (unless a menu set a taller
    // height) and culls what lies outside the window.
    void Relayout();
    // Gives the culled rows their active flag back.
    void Uncull();
    // Whether row is shown in the list (in the window or scrolled away).
    bool Shown(const Node& row) const;
    // Scrolls so that row lies wholly in the window (no change when it already does).
    void Reveal(const Node& row);
    void ScrollTo(float offset);
    float Offset() const { return offset_; }
    float MaxOffset() const;
    // Whether row lies wholly inside the window at the current offset.
    bool InWindow(const Node& row) const;

    void Update(float dt) override;

private:
    void Apply();
    void Snap();
    std::vector<Node*> culled_;
    float offset_ = 0;
    bool dragging_ = false, moved_ = false;
    float dragStartY_ = 0, dragStartOffset_ = 0;
};

}  // namespace qv
