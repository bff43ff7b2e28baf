// The SDL backend drawing frames into screen captures, checked pixel by pixel.
#include <SDL_ttf.h>

#include "SdlFixture.h"

namespace qv::test {
namespace {

constexpr Rgba kBackground{20, 30, 60, 255};

Node& Add(Node& parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node& n = parent.AddChild(name);
    n.pos = pos;
    n.size = size;
    return n;
}
Node& Flat(Node& parent, const std::string& name, Vec2 pos, Vec2 size, Color c) {
    Node& n = Add(parent, name, pos, size);
    n.image = ImageWidget{};
    n.image->color = c;
    return n;
}
Node& Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 pos, Vec2 size, Color tint) {
    Node& n = Flat(parent, name, pos, size, tint);
    n.image->sprite = sprite;
    return n;
}

// A white text node; the caller sets outline and the rest.
TextWidget& Label(Node& parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& content, int fontSize) {
    Node& n = Add(parent, name, pos, size);
    n.text = TextWidget{};
    n.text->content = content;
    n.text->fontSize = fontSize;
    n.text->color = {255, 255, 255, 255};
    return *n.text;
}

bool IsOutlineGreen(Rgba c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool IsWhite(Rgba c) { return c.r > 240 && c.g > 240 && c.b > 240; }
bool IsInk(Rgba c) { return c.r > 100; }  // light or red text over the dark background

class SdlRender : public SdlFixture {};

TEST_F(SdlRender, ImagesLandWhereTheirNodesAre) {
    Boot(800, 800);  // not 9:16: the capture still has the design size
    Node& c = Canvas();
    Flat(c, "Background", {0, 0}, {900, 1600}, {20, 30, 60, 255});
    Sprite(c, "Tinted", "Sprite/white", {100, 100}, {200, 100}, {0, 200, 0, 255});
    Flat(c, "HFill", {100, 300}, {400, 50}, {255, 255, 0, 255}).image->fillAmount = 0.25f;
    c.Find("HFill")->image->fillMethod = ImageWidget::Fill::Horizontal;
    Node& vfill = Sprite(c, "VFill", "Sprite/white", {600, 300}, {100, 200}, {255, 0, 255, 255});
    vfill.image->fillMethod = ImageWidget::Fill::Vertical;
    vfill.image->fillAmount = 0.5f;
    Sprite(c, "Sliced", "Sprite/frame", {100, 500}, {300, 150}, {255, 255, 255, 255}).image->slice = 10;
    Sprite(c, "Aspect", "Sprite/white", {500, 500}, {300, 100}, {0, 255, 255, 255}).image->preserveAspect = true;
    Node& scaled = Flat(c, "Scaled", {600, 1300}, {200, 200}, {250, 130, 10, 255});
    scaled.scale = {0.5f, 0.5f};
    Flat(scaled, "Child", {0, 0}, {20, 20}, {255, 255, 255, 255});  // carried along by the scale
    Flat(c, "Hidden", {0, 1500}, {900, 100}, {255, 0, 0, 255}).SetActive(false);
    Sprite(c, "Missing", "Sprite/none", {0, 1400}, {900, 50}, {255, 0, 0, 255});  // logged, not drawn
    Sprite(c, "Frame1", "Sprite/sheet#1", {100, 800}, {100, 100}, {255, 255, 255, 255});
    Sprite(c, "Frame0", "Sprite/sheet#0", {300, 800}, {100, 100}, {255, 255, 255, 255});
    Sprite(c, "NoFrame", "Sprite/sheet#2", {500, 800}, {100, 100}, {255, 255, 255, 255});  // logged, not drawn

    const std::string windowFile = (outDir / "window.png").string();
    backend->CaptureWindow(windowFile);
    Png png(Capture("images.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 900);
    EXPECT_EQ(png.height(), 1600);
    // The window shows the screen at half size between black bars.
    Png window(windowFile);
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(window.width(), 800);
    EXPECT_EQ(window.height(), 800);
    for (int y : {0, 400, 799}) {
        EXPECT_EQ(window.At(100, y), (Rgba{0, 0, 0, 255})) << "left bar " << y;
        EXPECT_EQ(window.At(700, y), (Rgba{0, 0, 0, 255})) << "right bar " << y;
    }
    EXPECT_EQ(window.At(180, 400), kBackground);
    EXPECT_EQ(window.At(175 + 100, 75), (Rgba{0, 200, 0, 255})) << "the tinted sprite, scaled";
    struct Probe {
        const char* what;
        int x, y;
        Rgba expect;
    } probes[] = {
        {"tinted sprite", 200, 150, {0, 200, 0, 255}},
        {"left of the sprite", 95, 150, kBackground},
        {"horizontal fill, filled quarter", 150, 325, {255, 255, 0, 255}},
        {"horizontal fill, empty part", 300, 325, kBackground},
        {"vertical fill grows from the bottom", 650, 450, {255, 0, 255, 255}},
        {"vertical fill, empty top", 650, 350, kBackground},
        {"nine-slice corner", 105, 505, {0, 0, 255, 255}},
        {"nine-slice top edge stays 10 px", 250, 512, {0, 255, 0, 255}},
        {"nine-slice top edge", 250, 505, {0, 0, 255, 255}},
        {"nine-slice middle", 250, 575, {0, 255, 0, 255}},
        {"nine-slice right edge", 395, 575, {0, 0, 255, 255}},
        {"preserveAspect centres a square", 650, 550, {0, 255, 255, 255}},
        {"preserveAspect leaves the sides", 560, 550, kBackground},
        {"half-scale node about its centre", 740, 1440, {250, 130, 10, 255}},
        {"outside the scaled node", 640, 1340, kBackground},
        {"child of the scaled node", 655, 1355, {255, 255, 255, 255}},
        {"inactive node", 450, 1550, kBackground},
        {"missing sprite", 450, 1425, kBackground},
        {"a sheet's second frame alone", 150, 850, {0, 0, 255, 255}},
        {"a sheet's first frame alone", 350, 850, {255, 0, 0, 255}},
        {"a frame past the sheet", 550, 850, kBackground},
    };
    for (const Probe& p : probes) EXPECT_EQ(png.At(p.x, p.y), p.expect) << p.what;
}

TEST_F(SdlRender, TextOutlineAndButtonLabel) {
    Boot();
    Node& c = Canvas();
    Flat(c, "Background", {0, 0}, {900, 1600}, {20, 30, 60, 255});
    TextWidget& damage = Label(c, "Damage", {100, 200}, {700, 200}, "1.23K", 120);
    damage.bold = true;
    damage.outlineColor = {0, 255, 0, 255};
    damage.outlineWidth = 6;
    Label(c, "Right", {0, 500}, {900, 100}, "Right", 60).align = TextWidget::Align::Right;
    Node& button = Flat(c, "Button", {200, 900}, {500, 150}, {200, 100, 0, 255});
    button.button = ButtonWidget{};
    Label(button, "Text", {0, 0}, {500, 150}, "START", 60);

    Node& input = Add(c, "Name", {0, 1200}, {900, 100});
    input.input = TextInputWidget{};
    input.input->placeholder = "Your name";
    input.text = TextWidget{};  // styles the input
    input.text->color = {255, 255, 255, 255};
    input.text->fontSize = 50;

    Png png(Capture("text.png"));
    ASSERT_TRUE(png.ok());
    // The placeholder shows dimmed, left-aligned; typed text shows in the full colour.
    EXPECT_GT(png.Count(0, 1200, 450, 100, IsInk), 100);
    EXPECT_EQ(png.Count(0, 1200, 900, 100, IsWhite), 0);
    EXPECT_EQ(png.Count(450, 1200, 450, 100, IsInk), 0);
    // The outline shows in its own colour around a white fill, inside the node.
    EXPECT_GT(png.Count(100, 200, 700, 200, IsOutlineGreen), 500);
    EXPECT_GT(png.Count(100, 200, 700, 200, IsWhite), 500);
    EXPECT_EQ(png.Count(0, 400, 900, 100, IsOutlineGreen), 0);
    // Centred: as much ink left of the middle as right of it, roughly.
    const int left = png.Count(100, 200, 350, 200, IsOutlineGreen);
    const int rightHalf = png.Count(450, 200, 350, 200, IsOutlineGreen);
    EXPECT_NEAR(left, rightHalf, (left + rightHalf) / 4);
    // Right-aligned text keeps to the right side.
    EXPECT_EQ(png.Count(0, 500, 450, 100, IsWhite), 0);
    EXPECT_GT(png.Count(450, 500, 450, 100, IsWhite), 100);
    // The label draws over its button; the button's corner keeps its colour.
    EXPECT_EQ(png.At(205, 905), (Rgba{200, 100, 0, 255}));
    EXPECT_GT(png.Count(200, 900, 500, 150, IsWhite), 200);

    input.input->text = "Bob";
    Png typed(Capture("typed.png"));
    EXPECT_GT(typed.Count(0, 1200, 450, 100, IsWhite), 100);
}

TEST_F(SdlRender, AClippingNodeKeepsItsDescendantsInside) {
    Boot();
    Node& c = Canvas();
    Flat(c, "Background", {0, 0}, {900, 1600}, {20, 30, 60, 255});
    Node& window = Add(c, "Window", {100, 100}, {400, 300});  // 100..500 x 100..400
    window.clipChildren = true;
    Flat(window, "Row", {-50, 250}, {300, 200}, {255, 0, 0, 255});  // spills out left and below
    Node& inner = Add(window, "Inner", {200, 0}, {400, 100});       // runs past the window's right edge
    inner.clipChildren = true;
    Flat(inner, "Wide", {0, 0}, {600, 200}, {0, 255, 0, 255});
    Flat(c, "After", {0, 1000}, {900, 100}, {0, 0, 255, 255});  // drawn after the window: no clip left over

    Png png(Capture("clip.png"));
    ASSERT_TRUE(png.ok());
    struct Probe {
        const char* what;
        int x, y;
        Rgba expect;
    } probes[] = {
        {"the row inside the window", 150, 375, {255, 0, 0, 255}},
        {"the row left of the window", 70, 375, kBackground},
        {"the row below the window", 150, 420, kBackground},
        {"inside both clips", 400, 150, {0, 255, 0, 255}},
        {"inside the inner clip, past the window", 520, 150, kBackground},
        {"inside the window, below the inner clip", 400, 250, kBackground},
        {"a later node", 880, 1050, {0, 0, 255, 255}},
    };
    for (const Probe& p : probes) EXPECT_EQ(png.At(p.x, p.y), p.expect) << p.what;
}

TEST_F(SdlRender, WorldSpaceFollowsTheCameraWithYUp) {
    Boot();
    engine->camera().position = {100, 100};
    engine->camera().orthographicSize = 8;  // 100 design pixels per unit
    Node& bg = Flat(engine->scenes().Persistent(), "Background", {0, 0}, {900, 1600}, {20, 30, 60, 255});
    bg.sortOrder = -1;
    Node& world = Add(engine->scenes().Persistent(), "World", {0, 0}, {0, 0});
    world.worldSpace = true;
    Node& centre = Flat(world, "Centre", {99.5f, 99.5f}, {1, 1}, {255, 128, 0, 255});
    centre.raycastTarget = true;
    Node& above = Flat(world, "Above", {100, 102}, {1, 1}, {0, 128, 255, 255});  // two units up
    above.raycastTarget = true;

    Png png(Capture("world.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.At(450, 800), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(png.At(402, 752), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(png.At(450, 740), kBackground);
    // World y 102..103 is 200..300 design pixels above the centre.
    EXPECT_EQ(png.At(500, 550), (Rgba{0, 128, 255, 255}));
    EXPECT_EQ(png.At(500, 650), kBackground);
    // Where a world node is drawn is where a touch finds it.
    EXPECT_EQ(engine->HitTest({450, 800}), &centre);
    EXPECT_EQ(engine->HitTest({500, 550}), &above);
    EXPECT_EQ(engine->HitTest({500, 650}), nullptr);
}

TEST_F(SdlRender, CjkTextUsesTheFaceOfTheDisplayLanguage) {
    Boot();
    Node& c = Canvas();
    Flat(c, "Background", {0, 0}, {900, 1600}, {20, 30, 60, 255});
    const char* lines[] = {"日本語のテキスト 決定", "简体中文 确定 门", "한국어 텍스트 확인", "English 0123"};
    for (int i = 0; i < 4; ++i) {
        TextWidget& t = Label(c, "T" + std::to_string(i), {0, 200.0f + i * 200}, {900, 150}, lines[i], 72);
        t.outlineColor = {200, 30, 30, 255};
        t.outlineWidth = 3;
    }
    Label(c, "TwoLines", {0, 1100}, {900, 300}, "第一行\n二行目 second", 72);
    struct Lang {
        const char* code;
        int face;
    } langs[] = {{"ja", 0}, {"ko", 1}, {"zh", 2}, {"en", 0}};
    for (const Lang& l : langs) {
        backend->device().SetDisplayLanguage(l.code);
        EXPECT_EQ(backend->Stats().fontFace, l.face) << l.code;
        Png png(Capture(std::string("cjk-") + l.code + ".png"));
        ASSERT_TRUE(png.ok());
        for (int i = 0; i < 4; ++i) EXPECT_GT(png.Count(0, 200 + i * 200, 900, 150, IsInk), 2000) << l.code << i;
        // Two lines, centred as a block: one above the node's middle, one below.
        EXPECT_GT(png.Count(0, 1100, 900, 150, IsInk), 2000) << l.code;
        EXPECT_GT(png.Count(0, 1250, 900, 150, IsInk), 2000) << l.code;
    }
    // Every face of the shipped collection has the glyphs of all four languages.
    const char32_t samples[] = {U'日', U'語', U'简', U'门', U'한', U'확', U'A'};
    for (int face = 0; face < 3; ++face) {
        TTF_Font* f = TTF_OpenFontIndex(SdlOptions{}.fontRegular.c_str(), 20, face);
        ASSERT_NE(f, nullptr) << TTF_GetError();
        for (char32_t ch : samples) EXPECT_TRUE(TTF_GlyphIsProvided32(f, ch)) << face << " U+" << std::hex << +ch;
        TTF_CloseFont(f);
    }
}

TEST_F(SdlRender, ChangingTextsStayWithinTheCaches) {
    Boot();
    Node& c = Canvas();
    std::vector<Node*> numbers;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "N" + std::to_string(i);
        TextWidget& t = Label(c, name, {static_cast<float>(i % 10) * 90, i / 10 * 160.0f}, {90, 60}, "", 30);
        t.outlineWidth = 2;
        t.outlineColor = {255, 30, 30, 255};
        numbers.push_back(c.Find(name));
    }
    // Damage numbers: ASCII lines that change every frame come from a fixed set of glyphs.
    for (int frame = 0; frame < 5; ++frame) {
        for (int i = 0; i < 100; ++i) numbers[i]->text->content = std::to_string(frame * 7919 + i * 104729) + ".5K";
        Frame();
    }
    EXPECT_EQ(backend->Stats().shapedTexts, 0u);
    EXPECT_LE(backend->Stats().glyphs, 12u);  // ten digits, '.' and 'K'
    // Other texts are shaped whole and cached; colour and alpha are not part of a render.
    for (int i = 0; i < 100; ++i) numbers[i]->text->content = "第" + std::to_string(i);
    Frame();
    ASSERT_EQ(backend->Stats().shapedTexts, 100u);
    for (int a = 250; a > 0; a -= 50) {
        for (Node* n : numbers) n->text->color = {30, 30, 255, static_cast<std::uint8_t>(a)};
        Frame();
    }
    EXPECT_EQ(backend->Stats().shapedTexts, 100u);
    // Changing every frame: old renders are dropped, not kept.
    for (int frame = 1; frame <= 12; ++frame) {
        for (int i = 0; i < 100; ++i) numbers[i]->text->content = "第" + std::to_string(frame * 1000 + i);
        Frame();
        EXPECT_LE(backend->Stats().shapedTexts, 512u);
    }
    EXPECT_EQ(backend->Stats().shapedTexts, 512u);
}

}  // namespace
}  // namespace qv::test
