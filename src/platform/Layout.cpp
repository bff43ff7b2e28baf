/*
 * Turns JSON descriptions into a node tree. BuildLayout makes a node, plain or from an included
 * template, has ApplyLayout set the node's own keys, then recurses into the children. A key that
 * is absent falls back to what the node already holds, so a description laid over a template
 * changes only what it names. Bad values are logged or replaced, and building goes on.
 */
#include "platform/Layout.h"

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"

namespace qv {
namespace {

Vec2 ReadVec(const Json& j, Vec2 fallback) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
        return {j[0].get<float>(), j[1].get<float>()};
    Log::Warn("layout: expected [x, y], got {}", j.dump());
    return fallback;
}

Color ReadColor(const Json& j, Color fallback) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // An absent or non-numeric component reads as 255, so [255, 128, 0] is opaque. u8 clamps
        // the rest: 300 gives 255 and -5 gives 0.
        auto c = [&](size_t i, int d) { return i < j.size() && j[i].is_number() ? j[i].get<int>() : d; };
        auto u8 = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
        return {u8(c(0, 255)), u8(c(1, 255)), u8(c(2, 255)), u8(c(3, 255))};
    }
    Log::Warn("layout: expected a colour, got {}", j.dump());
    return fallback;
}

template <class T> T Get(const Json& obj, const char* key, T fallback) {
    // On a value that is not an object find gives end(), so "button": true still adds a button and
    // changes none of its values.
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    try {
        return it->get<T>();
    } catch (const Json::exception&) {
        Log::Warn("layout: key {} has the wrong type", key);
        return fallback;
    }
}

void ApplyImage(const Json& j, ImageWidget& w) {
    w.sprite = Get<std::string>(j, "sprite", w.sprite);
    // The const operator[] needs the key to exist, hence the test first.
    if (j.contains("color")) w.color = ReadColor(j["color"], w.color);
    const std::string fill = Get<std::string>(j, "fill", "");
    // Other values, an absent key included, leave the method as it was.
    if (fill == "horizontal") w.fillMethod = ImageWidget::Fill::Horizontal;
    if (fill == "vertical") w.fillMethod = ImageWidget::Fill::Vertical;
    w.fillAmount = Get<float>(j, "fillAmount", w.fillAmount);
    w.slice = Get<int>(j, "slice", w.slice);
    w.preserveAspect = Get<bool>(j, "preserveAspect", w.preserveAspect);
}

void ApplyText(const Json& j, TextWidget& w) {
    w.content = Get<std::string>(j, "content", w.content);
    if (j.contains("color")) w.color = ReadColor(j["color"], w.color);
    if (j.contains("outline")) w.outlineColor = ReadColor(j["outline"], w.outlineColor);
    w.outlineWidth = Get<int>(j, "outlineWidth", w.outlineWidth);
    w.fontSize = Get<int>(j, "fontSize", w.fontSize);
    w.bold = Get<bool>(j, "bold", w.bold);
    const std::string align = Get<std::string>(j, "align", "");
    if (align == "left") w.align = TextWidget::Align::Left;
    if (align == "center") w.align = TextWidget::Align::Center;
    if (align == "right") w.align = TextWidget::Align::Right;
}

}  // namespace

void ApplyLayout(const Json& d, Node& n) {
    if (!d.is_object()) {
        Log::Warn("layout: a node must be an object");
        return;
    }
    n.name = Get<std::string>(d, "name", n.name);
    n.tag = Get<std::string>(d, "tag", n.tag);
    // The fallback is the node's own flag, not its activity in the hierarchy, which an inactive
    // parent would turn off.
    n.SetActive(Get<bool>(d, "active", n.ActiveSelf()));
    n.sortOrder = Get<int>(d, "sortOrder", n.sortOrder);
    n.worldSpace = Get<bool>(d, "worldSpace", n.worldSpace);
    n.raycastTarget = Get<bool>(d, "raycast", n.raycastTarget);
    if (d.contains("size")) n.size = ReadVec(d["size"], n.size);
    if (d.contains("scale")) n.scale = ReadVec(d["scale"], n.scale);
    if (d.contains("pos")) n.pos = ReadVec(d["pos"], n.pos);
    // Needs the size read above: size [200, 100] with center [450, 800] gives pos [350, 750].
    // Scale plays no part, as it works about the centre. With both keys present, center wins over
    // pos.
    if (d.contains("center")) n.pos = ReadVec(d["center"], n.pos) - n.size * 0.5f;
    if (auto it = d.find("image"); it != d.end()) {
        if (!n.image) n.image.emplace();
        ApplyImage(*it, *n.image);
    }
    if (auto it = d.find("text"); it != d.end()) {
        if (!n.text) n.text.emplace();
        ApplyText(*it, *n.text);
    }
    if (auto it = d.find("button"); it != d.end()) {
        if (!n.button) n.button.emplace();
        n.button->pressable = Get<bool>(*it, "pressable", n.button->pressable);
    }
    if (auto it = d.find("input"); it != d.end()) {
        if (!n.input) n.input.emplace();
        n.input->placeholder = Get<std::string>(*it, "placeholder", n.input->placeholder);
        n.input->maxLength = Get<int>(*it, "maxLength", n.input->maxLength);
    }
}

Node& BuildLayout(const Json& d, Node& parent, IResources& resources) {
    Node* node = nullptr;
    // The template's root becomes this node itself, not a child of it. When Template gives
    // nullptr, a plain node takes its place.
    if (auto inc = d.find("include"); inc != d.end() && inc->is_string()) {
        if (const Json* t = resources.Template(inc->get<std::string>())) node = &BuildLayout(*t, parent, resources);
    }
    if (!node) node = &parent.AddChild("Node");
    ApplyLayout(d, *node);
    // These follow the children a template brought, so they draw later.
    if (auto ch = d.find("children"); ch != d.end() && ch->is_array())
        for (const auto& c : *ch) BuildLayout(c, *node, resources);
    return *node;
}

}  // namespace qv
