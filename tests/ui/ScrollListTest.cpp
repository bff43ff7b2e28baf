// The scroll list's own layout: the update lays the rows out again only when
// something it reads has changed, and then exactly as a layout would.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "../platform/EngineFixture.h"
#include "ui/ScrollList.h"

namespace qv::test {
namespace {

struct RowPlace {
    Vec2 pos, size;
    bool active;
    friend bool operator==(const RowPlace&, const RowPlace&) = default;
};

std::vector<RowPlace> Places(const Node& content) {
    std::vector<RowPlace> out;
    for (const auto& row : content.children()) out.push_back({row->pos, row->size, row->ActiveSelf()});
    return out;
}

TEST(ScrollList, AnUpdateLeavesTheRowsAsALayoutWouldAfterEveryChange) {
    // After each change and the frames that follow (a destroyed row goes at
    // the end of its frame), laying out once more must change nothing: an
    // update that skipped its layout missed no change.
    EngineFixture f;
    Node& window = f.engine.scenes().Persistent().AddChild("List");
    window.size = {400, 250};
    Node& content = window.AddChild("Content");
    content.size = {400, 0};
    for (int i = 0; i < 6; ++i) content.AddChild("Row" + std::to_string(i)).size = {400, 100};
    ScrollList& list = window.AddComponent<ScrollList>();
    list.content = &content;
    f.Step(2);
    ASSERT_FALSE(content.children()[4]->ActiveSelf()) << "a row below the window is culled";

    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"nothing", [] {}},
        {"a shown row hidden by its menu", [&] { content.children()[1]->SetActive(false); }},
        {"it shown again", [&] { content.children()[1]->SetActive(true); }},
        {"a row grown", [&] { content.children()[0]->size.y = 180; }},
        {"a row moved by someone else", [&] { content.children()[2]->pos.y += 7; }},
        {"a row added", [&] { content.AddChild("Row6").size = {400, 100}; }},
        {"the window made taller", [&] { window.size.y = 420; }},
        {"the padding changed", [&] { list.padTop = 20; }},
        {"two columns", [&] {
             list.columns = 2;
             list.cell = {200, 100};
         }},
        {"scrolled", [&] { list.ScrollTo(150); }},
        {"uncull, then a culled row hidden by its menu", [&] {
             list.Uncull();
             content.children().back()->SetActive(false);
         }},
        {"a row destroyed", [&] { content.children()[3]->Destroy(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        f.Step(2);
        const std::vector<RowPlace> updated = Places(content);
        const float height = content.size.y, offset = list.Offset();
        list.Relayout();
        EXPECT_EQ(Places(content), updated) << what;
        EXPECT_EQ(content.size.y, height) << what;
        EXPECT_EQ(list.Offset(), offset) << what;
    }
}

}  // namespace
}  // namespace qv::test
