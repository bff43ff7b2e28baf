#!/usr/bin/env python3
"""Drafts the field maps (assets/Maps/Map0.tmj ... Map17.tmj, Taisen.tmj).

The maps in the repository are the source a designer edits in Tiled; this
script only writes a first draft of them. It refuses to overwrite a map that
exists unless --force is given, and it checks every draft (entry points,
exits, walkable routes, bosses in the way) before it writes anything.

Usage: draft_maps.py [--force] [--check-only] [--out DIR]
"""
import argparse
import json
import os
import re
import sys
from collections import deque

sys.dont_write_bytecode = True  # keep the source folder clean
from layouts import MAPS, TAISEN  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENERY = os.path.join(ROOT, "tools", "assetgen", "src", "Scenery.cpp")
TILE = 96

# The theme of each map is the theme of its battle background: the asset
# generator reads it from the map's English name (World.cpp, ThemeFromName),
# and every map number shows its own background picture (MapImageNumber = n).
MAP_THEME = ["meadow", "forest", "desert", "swamp", "cave", "deepsea", "volcano", "snow", "crystal",
             "clockwork", "heaven", "castle", "volcano", "sky", "abyss", "demon", "jungle", "chaos"]
TAISEN_THEME = "ruins"
# Themes drawn as interiors: their exits are stairs.
INDOOR = {"cave", "deepsea", "crystal", "clockwork", "castle", "abyss", "chaos", "ruins"}


def map_bgm(n):
    # MapBgmNumber in src/battle/BattleConfig.h.
    return 3 + (n // 3) % 5


# The PvP field plays music 2: the PvP battle plays it again when its result
# card closes and the player is back on this field.
TAISEN_BGM = 2


def load_tiles():
    """Tile names and solid flags from the generator's kTiles table, by id."""
    text = open(SCENERY, encoding="utf-8").read()
    block = text[text.index("kTiles[] = {"):]
    block = block[:block.index("};")]
    tiles = [(m.group(1), m.group(2) == "true") for m in re.finditer(r'\{"(\w+)",\s*(true|false)\}', block)]
    if not tiles:
        sys.exit("draft_maps: no tiles found in " + SCENERY)
    return tiles


TILES = load_tiles()
TILE_ID = {name: i for i, (name, _) in enumerate(TILES)}
SOLID = {name for name, solid in TILES if solid}

# ------------------------------------------------------------------ layout

FLOOR = {".": "ground", ",": "ground_alt", '"': "ground_tall", "*": "ground_flowers", "F": "flowers",
         "C": "carpet", "H": "bridge_h", "V": "bridge_v"}
PROPS = {"t": "tree", "T": "tree_bottom", "b": "bush", "r": "rock", "s": "stump", "f": "fence", "S": "sign",
         "p": "pot", "c": "crate", "l": "lamp"}
ACTORS = {"B": "BossObject", "Y": "BossObject", "Z": "BossObject", "K": "SoubiDropItem", "A": "AvatarDropItem",
          "N": "NPC", "$": "ShopNPC", "O": "TaisenOpen", "P": "PlayerSet", "M": "MyBossObject", "@": "StartPoint"}
# Actors that the hero walks into as into a wall.
BODY = {"BossObject", "SoubiDropItem", "NPC", "ShopNPC", "PlayerSet", "MyBossObject"}
WALKABLE_FLOOR = set(FLOOR) | {"="}

# What the border '#' becomes on each theme: a cycle of props or wall/water.
BORDER = {
    "meadow": "ttbt", "forest": "t", "desert": "rrb", "swamp": "tbt", "cave": "W", "deepsea": "W",
    "volcano": "r", "snow": "t", "crystal": "W", "clockwork": "W", "heaven": "~", "castle": "W",
    "sky": "~", "abyss": "W", "demon": "~", "jungle": "tb", "chaos": "W", "ruins": "W",
}


def exit_tile(theme, target, at_top):
    # The side way into the endless spiral and the sky and void fields use
    # portals; indoors, stairs; outdoors, a painted arrow. The arrow points
    # up (the tileset has no turned copies), so exits on other edges get
    # stairs instead.
    if target == "Map14" or theme in ("heaven", "sky", "abyss", "ruins"):
        return "exit_portal"
    return "exit_arrow" if theme not in INDOOR and at_top else "exit_stairs"


class Draft:
    def __init__(self, layout, theme, number, scene):
        self.layout, self.theme, self.number, self.scene = layout, theme, number, scene
        rows = layout["rows"]
        self.h, self.w = len(rows), len(rows[0])
        self.errors = []
        for y, row in enumerate(rows):
            if len(row) != self.w:
                self.errors.append("row %d is %d wide, not %d" % (y, len(row), self.w))
        self.grid = [list(r.ljust(self.w, "#")[:self.w]) for r in rows]
        cyc = BORDER[theme]
        k = 0
        for y in range(self.h):
            for x in range(self.w):
                if self.grid[y][x] == "#":
                    self.grid[y][x] = cyc[k % len(cyc)]
                    k += 1
        self.floor = [[None] * self.w for _ in range(self.h)]
        for y in range(self.h):
            for x in range(self.w):
                self.floor[y][x] = self.floor_char(x, y)

    def at(self, x, y):
        return self.grid[y][x] if 0 <= x < self.w and 0 <= y < self.h else None

    def floor_char(self, x, y):
        c = self.grid[y][x]
        if c in WALKABLE_FLOOR or c == "~" or c in "WRhwd" or c in PROPS:
            return c
        if c == "Y":
            return "V"
        if c == "Z":
            return "H"
        near = [self.grid[y + dy][x + dx] if 0 <= x + dx < self.w and 0 <= y + dy < self.h else None
                for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0))]
        up, down, left, right = near
        for a, b in ((up, down), (left, right)):
            if a == b and a in WALKABLE_FLOOR:
                return a
        # An exit or actor at the end of a path stands on the path.
        for n in near:
            if n == "=":
                return "="
        for n in near:
            if n in WALKABLE_FLOOR and n not in "HV":
                return n
        return "."

    # -------------------------------------------------------------- tiles

    def in_mask(self, x, y, chars):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return True  # no edge along the map's outline
        return self.floor[y][x] in chars

    def autotile(self, x, y, base, chars):
        m = lambda dx, dy: self.in_mask(x + dx, y + dy, chars)
        n, s, w, e = not m(0, -1), not m(0, 1), not m(-1, 0), not m(1, 0)
        if (n and s) or (w and e):
            return base
        side = ("n" if n else "s" if s else "") + ("w" if w else "e" if e else "")
        if side:
            return base + "_" + side
        for name, dx, dy in (("nw", -1, -1), ("ne", 1, -1), ("sw", -1, 1), ("se", 1, 1)):
            if not m(dx, dy):
                return base + "_inner_" + name
        return base

    def layers(self):
        ground, deco, above = ([[None] * self.w for _ in range(self.h)] for _ in range(3))
        for y in range(self.h):
            for x in range(self.w):
                c, f = self.grid[y][x], self.floor[y][x]
                if f == "=":
                    ground[y][x] = self.autotile(x, y, "path", "=")
                elif f == "~":
                    ground[y][x] = self.autotile(x, y, "water", "~HV")
                elif f == "W":
                    below = self.at(x, y + 1)
                    ground[y][x] = "wall_top" if below in ("W", None) else "wall"
                elif f in FLOOR:
                    ground[y][x] = FLOOR[f]
                else:
                    ground[y][x] = "ground"
                if c in PROPS:
                    deco[y][x] = PROPS[c]
                    if c == "T" and y > 0:
                        above[y - 1][x] = "tree_top"
                elif c == "R":
                    left, right = self.at(x - 1, y) == "R", self.at(x + 1, y) == "R"
                    deco[y][x] = "roof" if left and right else "roof_left" if right else "roof_right" if left else "roof"
                elif c in "hwd":
                    deco[y][x] = {"h": "house_wall", "w": "house_window", "d": "house_door"}[c]
                elif c.isdigit():
                    deco[y][x] = self.exit_kind(c)
        return ground, deco, above

    def exit_kind(self, digit):
        at_top = all(y <= 1 for _, y in self.exit_cells()[digit])
        return exit_tile(self.theme, self.layout["exits"][digit][0], at_top)

    def solid_cells(self):
        ground, deco, _ = self.layers()
        return [[(ground[y][x] in SOLID) or (deco[y][x] in SOLID) for x in range(self.w)] for y in range(self.h)]

    # ------------------------------------------------------------ objects

    def cells_of(self, chars):
        return [(x, y) for y in range(self.h) for x in range(self.w) if self.grid[y][x] in chars]

    def exit_cells(self):
        out = {}
        for x, y in self.cells_of("0123456789"):
            out.setdefault(self.grid[y][x], []).append((x, y))
        return out

    def start_cells(self):
        """Start point index -> cell. An arrival stands two cells from its
        exit (one walkable cell between), so it never touches the trigger."""
        solid = self.solid_cells()
        blocked = {(x, y) for x, y in self.cells_of("".join(ACTORS)) if ACTORS[self.grid[y][x]] in BODY}
        starts = {}
        for x, y in self.cells_of("@"):
            starts[0] = (x, y)
        for digit, cells in sorted(self.exit_cells().items()):
            index = self.layout["exits"][digit][2]
            if index is None:
                continue
            dist = {c: 0 for c in cells}
            q = deque(cells)
            while q:
                cx, cy = q.popleft()
                for dx, dy in ((0, 1), (0, -1), (1, 0), (-1, 0)):
                    nx, ny = cx + dx, cy + dy
                    if (nx, ny) in dist or not (0 <= nx < self.w and 0 <= ny < self.h):
                        continue
                    if solid[ny][nx] or (nx, ny) in blocked or self.grid[ny][nx].isdigit():
                        continue
                    dist[(nx, ny)] = dist[(cx, cy)] + 1
                    q.append((nx, ny))
            mx = sum(c[0] for c in cells) / len(cells)
            my = sum(c[1] for c in cells) / len(cells)
            ring = [c for c, d in dist.items() if d == 2 and self.grid[c[1]][c[0]] not in "AO"]
            if not ring:
                self.errors.append("exit %s has no free cell two steps away" % digit)
                continue
            ring.sort(key=lambda c: ((c[0] - mx) ** 2 + (c[1] - my) ** 2, c[1], c[0]))
            if index in starts:
                self.errors.append("start point %d given twice" % index)
            starts[index] = ring[0]
        return starts


def prop(name, kind, value):
    return {"name": name, "type": kind, "value": value}


def build_objects(d, counters):
    objects = []
    nid = [1]

    def add(obj):
        obj["id"] = nid[0]
        nid[0] += 1
        obj.setdefault("name", "")
        obj.setdefault("rotation", 0)
        obj.setdefault("visible", True)
        objects.append(obj)

    def rect(kind, x, y, props=None, w=1, h=1):
        o = {"type": kind, "x": x * TILE, "y": y * TILE, "width": w * TILE, "height": h * TILE}
        if props:
            o["properties"] = sorted(props, key=lambda p: p["name"])
        add(o)

    def point(kind, x, y, props=None):
        o = {"type": kind, "point": True, "x": x * TILE + TILE // 2, "y": y * TILE + TILE // 2, "width": 0, "height": 0}
        if props:
            o["properties"] = props
        add(o)

    layout = d.layout
    for index, (x, y) in sorted(d.start_cells().items()):
        point("StartPoint", x, y, [prop("index", "int", index)])
    for digit, cells in sorted(d.exit_cells().items()):
        target, point_num, _ = layout["exits"][digit]
        xs, ys = [c[0] for c in cells], [c[1] for c in cells]
        x0, y0 = min(xs), min(ys)
        w, h = max(xs) - x0 + 1, max(ys) - y0 + 1
        if w * h != len(cells):
            d.errors.append("exit %s is not a rectangle" % digit)
        if target == "Taisen-back":
            rect("TaisenMoveFloor", x0, y0, [prop("nextFloorPointNum", "int", 0)], w, h)
        else:
            rect("MoveFloor", x0, y0, [prop("nextFloorName", "string", target),
                                       prop("nextFloorPointNum", "int", point_num)], w, h)
    bosses = iter(layout.get("bosses", []))
    npcs = iter(layout.get("npcs", []))
    avatars = iter(layout.get("avatars", []))
    slot = 0
    for y in range(d.h):
        for x in range(d.w):
            c = d.grid[y][x]
            kind = ACTORS.get(c)
            if not kind or kind == "StartPoint":
                continue
            if kind == "BossObject":
                n = next(bosses, None)
                if n is None:
                    d.errors.append("more bosses on the map than numbers")
                    n = -1
                rect(kind, x, y, [prop("bossTableNumber", "int", n)])
            elif kind == "SoubiDropItem":
                rect(kind, x, y, [prop("dropSoubiNumber", "int", counters["soubi"])])
                counters["soubi"] += 1
            elif kind == "AvatarDropItem":
                group = next(avatars, None)
                if group is None:
                    d.errors.append("more avatar pickups than groups")
                    group = 0
                rect(kind, x, y, [prop("avatarGroup", "int", group), prop("dropItemNumber", "int", counters["avatar"])])
                counters["avatar"] += 1
                counters["group%d" % group] = counters.get("group%d" % group, 0) + 1
            elif kind == "NPC":
                p = next(npcs, None)
                if p is None:
                    d.errors.append("more people on the map than talk")
                    continue
                image, facing, ja, en, zh, ko = p
                rect(kind, x, y, [prop("npcImageName", "string", image), prop("defaultStateNumber", "int", facing),
                                  prop("tojyoEventRank", "int", 0), prop("normalTalkList", "string", ja),
                                  prop("engNormalList", "string", en), prop("chuNormalList", "string", zh),
                                  prop("kanNormalList", "string", ko)])
            elif kind in ("ShopNPC", "TaisenOpen"):
                rect(kind, x, y)
            elif kind == "PlayerSet":
                point(kind, x, y, [prop("slot", "int", slot)])
                slot += 1
            elif kind == "MyBossObject":
                point(kind, x, y)
    if next(bosses, None) is not None:
        d.errors.append("boss numbers left over")
    if next(npcs, None) is not None:
        d.errors.append("talk left over")
    return objects, nid[0]


def tile_layer(lid, name, cells, w, h, visible=True):
    data = [0 if c is None else TILE_ID[c] + 1 for row in cells for c in row]
    return {"data": data, "height": h, "id": lid, "name": name, "opacity": 1, "type": "tilelayer",
            "visible": visible, "width": w, "x": 0, "y": 0}


def tmj(d, counters):
    ground, deco, above = d.layers()
    objects, next_object = build_objects(d, counters)
    layers = [tile_layer(1, "Ground", ground, d.w, d.h), tile_layer(2, "Decoration", deco, d.w, d.h)]
    if any(c for row in above for c in row):
        layers.append(tile_layer(3, "Above", above, d.w, d.h))
    layers.append({"draworder": "topdown", "id": 5, "name": "Objects", "objects": objects, "opacity": 1,
                   "type": "objectgroup", "visible": True, "x": 0, "y": 0})
    return {
        "compressionlevel": -1, "height": d.h, "infinite": False, "layers": layers, "nextlayerid": 6,
        "nextobjectid": next_object, "orientation": "orthogonal",
        "properties": [prop("bgmNumber", "int", d.layout["bgm"]), prop("mapNumber", "int", d.number)],
        "renderorder": "right-down", "tiledversion": "1.8.2", "tileheight": TILE,
        "tilesets": [{"firstgid": 1, "source": "../../build/assets/Tiles/%s.tsj" % d.theme}],
        "tilewidth": TILE, "type": "map", "version": "1.8", "width": d.w,
    }


# ------------------------------------------------------------------ check

def flood(d, solid, blocked, start):
    seen = {start}
    q = deque([start])
    while q:
        x, y = q.popleft()
        for dx, dy in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            c = (x + dx, y + dy)
            if c in seen or not (0 <= c[0] < d.w and 0 <= c[1] < d.h):
                continue
            if solid[c[1]][c[0]] or c in blocked:
                continue
            seen.add(c)
            if not d.grid[c[1]][c[0]].isdigit():  # walking into an exit leaves the map
                q.append(c)
    return seen


def near(seen, cell):
    x, y = cell
    return any((x + dx, y + dy) in seen for dx, dy in ((0, 1), (0, -1), (1, 0), (-1, 0)))


def steps(d, solid, blocked, start, goal_cells):
    dist = {start: 0}
    q = deque([start])
    while q:
        c = q.popleft()
        if c in goal_cells:
            return dist[c]
        for dx, dy in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            n = (c[0] + dx, c[1] + dy)
            if n in dist or not (0 <= n[0] < d.w and 0 <= n[1] < d.h) or solid[n[1]][n[0]] or n in blocked:
                continue
            dist[n] = dist[c] + 1
            q.append(n)
    return None


def check(d, scenes):
    """Appends the draft's faults to d.errors; returns a summary line."""
    e = d.errors
    if not (14 <= d.w <= 22 and 18 <= d.h <= 32) and d.scene != "Taisen":
        e.append("size %dx%d outside 14-22 x 18-32" % (d.w, d.h))
    solid = d.solid_cells()
    for x in range(d.w):
        for y in (0, d.h - 1):
            if not solid[y][x]:
                e.append("border open at %d,%d" % (x, y))
    for y in range(d.h):
        for x in (0, d.w - 1):
            if not solid[y][x]:
                e.append("border open at %d,%d" % (x, y))
    actors = [(x, y, ACTORS[d.grid[y][x]]) for x, y in d.cells_of("".join(ACTORS))]
    for x, y, kind in actors:
        if solid[y][x]:
            e.append("%s at %d,%d stands on a solid tile" % (kind, x, y))
    bodies = {(x, y) for x, y, k in actors if k in BODY}
    bosses = [(x, y) for x, y, k in actors if k == "BossObject"]
    others = bodies - set(bosses)
    starts = d.start_cells()
    if 0 not in starts:
        e.append("no start point 0")
        return d.scene + ": no start point 0"
    exits = d.exit_cells()
    for digit, cells in exits.items():
        target, num, _ = d.layout["exits"][digit]
        if target == "Taisen-back":
            continue
        if target not in scenes:
            e.append("exit %s names unknown scene %s" % (digit, target))
        elif num not in scenes[target]:
            e.append("exit %s names start point %d of %s, which does not exist" % (digit, num, target))
    for index, (x, y) in starts.items():
        if solid[y][x] or (x, y) in bodies:
            e.append("start point %d stands on a blocked cell" % index)
    # Everything is reachable once the bosses are gone.
    for index, start in sorted(starts.items()):
        seen = flood(d, solid, others, start)
        for digit, cells in exits.items():
            if not any(c in seen for c in cells):
                e.append("from start %d exit %s is out of reach" % (index, digit))
        for x, y, kind in actors:
            if kind in BODY and (x, y) not in bosses and not near(seen, (x, y)):
                e.append("from start %d the %s at %d,%d is out of reach" % (index, kind, x, y))
            elif kind not in BODY and kind != "StartPoint" and (x, y) not in seen:
                e.append("from start %d the %s at %d,%d is out of reach" % (index, kind, x, y))
    # With the bosses standing, the way on is closed and the way back open.
    seen = flood(d, solid, bodies, starts[0])
    role = d.layout["roles"]
    if "next" in role and any(c in seen for c in exits[role["next"]]):
        e.append("the exit to the next map is reachable past the boss")
    if "prev" in role and not any(c in seen for c in exits[role["prev"]]):
        e.append("the exit back is blocked by a boss")
    if "side" in role and not any(c in seen for c in exits[role["side"]]):
        e.append("the side exit is blocked by a boss")
    # Each boss in turn closes off some of the map (the first guards the middle).
    standing = list(bosses)
    order = sorted(bosses, key=lambda b: len(flood(d, solid, others | {b}, starts[0])))
    for b in order:
        with_b = len(flood(d, solid, others | set(standing), starts[0]))
        standing.remove(b)
        without = len(flood(d, solid, others | set(standing), starts[0]))
        if without <= with_b:
            e.append("the boss at %d,%d is not in the way" % b)
        if not near(flood(d, solid, others | set(standing) | {b}, starts[0]), b):
            e.append("the boss at %d,%d cannot be reached to be fought" % b)
    route = None
    if "next" in role:
        route = steps(d, solid, others, starts[0], set(exits[role["next"]]))
    kinds = [k for _, _, k in actors]
    return ("%-7s %-9s %2dx%-2d exits %-26s bosses %-7s chests %d pickups %d people %d shop %d route %s" % (
        d.scene, d.theme, d.w, d.h,
        ",".join("%s->%s" % (dg, d.layout["exits"][dg][0].replace("Taisen-back", "back")) for dg in sorted(exits)),
        ",".join(str(b) for b in d.layout.get("bosses", [])) or "-", kinds.count("SoubiDropItem"),
        kinds.count("AvatarDropItem"), kinds.count("NPC"), kinds.count("ShopNPC"),
        "-" if route is None else str(route)))


# ------------------------------------------------------------------ main

def drafts():
    out = []
    for n, layout in enumerate(MAPS):
        layout = dict(layout)
        layout["bgm"] = map_bgm(n)
        out.append(Draft(layout, MAP_THEME[n], n, "Map%d" % n))
    layout = dict(TAISEN)
    layout["bgm"] = TAISEN_BGM
    out.append(Draft(layout, TAISEN_THEME, -1, "Taisen"))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--force", action="store_true", help="overwrite maps that exist")
    ap.add_argument("--check-only", action="store_true", help="check the drafts, write nothing")
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "Maps"))
    args = ap.parse_args()

    all_drafts = drafts()
    scenes = {d.scene: set(d.start_cells()) for d in all_drafts}
    counters = {"soubi": 0, "avatar": 0}
    files, lines, failed = {}, [], False
    for d in all_drafts:
        files[d.scene] = tmj(d, counters)
        lines.append(check(d, scenes))
    for d in all_drafts:
        for err in d.errors:
            print("%s: %s" % (d.scene, err))
            failed = True
    if counters["soubi"] > 100 or counters["avatar"] > 50:
        print("too many chests or pickups: %(soubi)d / %(avatar)d" % counters)
        failed = True
    print("\n".join(lines))
    print("chests %d (numbers 0-%d), avatar pickups %d (numbers 0-%d; group 0: %d, group 1: %d, group 2: %d)" % (
        counters["soubi"], counters["soubi"] - 1, counters["avatar"], counters["avatar"] - 1,
        counters.get("group0", 0), counters.get("group1", 0), counters.get("group2", 0)))
    if failed:
        print("draft_maps: the self-check failed; nothing written")
        return 1
    print("self-check passed")
    if args.check_only:
        return 0
    os.makedirs(args.out, exist_ok=True)
    existing = [s for s in files if os.path.exists(os.path.join(args.out, s + ".tmj"))]
    if existing and not args.force:
        print("draft_maps: %s exist already; give --force to overwrite them" % ", ".join(existing))
        return 1
    for scene, data in files.items():
        with open(os.path.join(args.out, scene + ".tmj"), "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False, indent=1)
            f.write("\n")
    print("wrote %d maps into %s" % (len(files), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
