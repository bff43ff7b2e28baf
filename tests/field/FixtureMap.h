#pragma once
// A small map and tileset in the shipped format, for the field's tests.
//
// Tiles (2 columns): 0 floor, 1 rock (solid), 2 flowers, 3 tree (solid).
// The 5 x 4 map, row 0 at the top; R rock, T tree, F flowers, C a Collision
// tile, A an Above tile (a rock, which must not block):
//
//     R R C . M        M: MoveFloor to Map1 point 0
//     R R . B .        B: BossObject 5
//     . . F/N . T      N: NPC on the flowers; T drawn flipped
//     S . . A T        S: StartPoint 0 (a point)
#include <optional>
#include <string>

#include "platform/Json.h"

namespace qv::test {

inline std::string FixtureTileset() {
    return R"({"type":"tileset","name":"fixture","image":"fixture.png","imagewidth":192,"imageheight":192,
      "tilewidth":96,"tileheight":96,"tilecount":4,"columns":2,"tiles":[
      {"id":0,"properties":[{"name":"name","type":"string","value":"floor"},{"name":"solid","type":"bool","value":false}]},
      {"id":1,"properties":[{"name":"name","type":"string","value":"rock"},{"name":"solid","type":"bool","value":true}]},
      {"id":2,"properties":[{"name":"name","type":"string","value":"flowers"},{"name":"solid","type":"bool","value":false}]},
      {"id":3,"properties":[{"name":"name","type":"string","value":"tree"},{"name":"solid","type":"bool","value":true}]}]})";
}

inline Json FixtureMapJson() {
    return Json::parse(R"({
  "type":"map","version":"1.8","orientation":"orthogonal","renderorder":"right-down","infinite":false,
  "width":5,"height":4,"tilewidth":96,"tileheight":96,
  "properties":[{"name":"mapNumber","type":"int","value":3},{"name":"bgmNumber","type":"int","value":2},
                {"name":"zoom","type":"float","value":1.5},{"name":"dark","type":"bool","value":true}],
  "tilesets":[{"firstgid":1,"source":"../../build/assets/Tiles/fixture.tsj"}],
  "layers":[
    {"type":"tilelayer","name":"Ground","width":5,"height":4,"visible":true,"opacity":1,
     "data":[2,2,1,1,1, 2,2,1,1,1, 1,1,1,1,1, 1,1,1,1,1]},
    {"type":"tilelayer","name":"Decoration","width":5,"height":4,"visible":true,"opacity":0.5,
     "data":[0,0,0,0,0, 0,0,0,0,0, 0,0,3,0,2147483652, 0,0,0,0,4]},
    {"type":"tilelayer","name":"Above","width":5,"height":4,"visible":true,"opacity":1,
     "data":[0,0,0,0,0, 0,0,0,0,0, 0,0,0,0,0, 0,0,0,2,0]},
    {"type":"tilelayer","name":"Collision","width":5,"height":4,"visible":false,"opacity":1,
     "data":[0,0,1,0,0, 0,0,0,0,0, 0,0,0,0,0, 0,0,0,0,0]},
    {"type":"objectgroup","name":"Objects","objects":[
      {"id":1,"name":"Start0","type":"StartPoint","x":48,"y":336,"width":0,"height":0,"point":true,
       "properties":[{"name":"index","type":"int","value":0}]},
      {"id":2,"name":"","type":"MoveFloor","x":384,"y":0,"width":96,"height":96,
       "properties":[{"name":"nextFloorName","type":"string","value":"Map1"},{"name":"nextFloorPointNum","type":"int","value":0}]},
      {"id":3,"name":"Elder","type":"NPC","x":192,"y":192,"width":96,"height":96,
       "properties":[{"name":"npcImageName","type":"string","value":""},{"name":"defaultStateNumber","type":"int","value":3},
                     {"name":"tojyoEventRank","type":"int","value":0},{"name":"normalTalkList","type":"string","value":"a\nb"},
                     {"name":"engNormalList","type":"string","value":"Hello\nBye"},{"name":"chuNormalList","type":"string","value":"c"},
                     {"name":"kanNormalList","type":"string","value":"k"}]},
      {"id":4,"name":"Boss","type":"BossObject","x":288,"y":96,"width":96,"height":96,
       "properties":[{"name":"bossTableNumber","type":"int","value":5}]}]}]})");
}

inline std::optional<std::string> FixtureTilesetLoader(const std::string& theme) {
    if (theme == "fixture") return FixtureTileset();
    return std::nullopt;
}

}  // namespace qv::test
