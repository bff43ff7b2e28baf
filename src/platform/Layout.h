#pragma once
// Layouts: node trees written as JSON. One object per node:
//   {"name": "Start", "pos": [x, y], "size": [w, h], "scale": [sx, sy],
//    "active": true, "tag": "", "sortOrder": 0, "worldSpace": false, "raycast": false,
//    "image":  {"sprite": "UI/button", "color": [r, g, b, a], "fill": "horizontal",
//               "fillAmount": 1.0, "slice": 12, "preserveAspect": false},
//    "text":   {"content": "...", "color": [...], "outline": [...], "outlineWidth": 3,
//               "fontSize": 40, "bold": false, "align": "left|center|right"},
//    "button": {"pressable": true},
//    "input":  {"placeholder": "", "maxLength": 16},
//    "include": "Layout/Other",   (builds that template here, then applies this object's own keys)
//    "children": [ ... ]}
// "pos" may also be given as "center": [x, y] (the centre in the parent's space).
// Unknown keys are ignored; wrong types log and fall back to the defaults.
#include <string>

#include "platform/JsonFwd.h"

namespace qv {

class Node;
class IResources;

// Builds the described node as the last child of parent and returns it.
Node& BuildLayout(const Json& desc, Node& parent, IResources& resources);
// Applies the keys of desc (not children) to an existing node.
void ApplyLayout(const Json& desc, Node& node);

}  // namespace qv
