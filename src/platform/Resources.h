#pragma once
// Resources by path. A path is slash-separated and has no extension
// ("Enemy/3", "Table/kelm - enemy_table", "Effect/SoubiGetPrefab"); the store
// decides where it lives. Missing resources log once and return an empty value:
// callers check and carry on with a safe default.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonFwd.h"

namespace qv {

// A picture known by path and size. Pixels stay with the renderer. A frame of
// a sprite sheet has the path "<sheet>#<k>" and its place (x, y, width,
// height) in the sheet's file; a whole file has x = y = 0.
struct Sprite {
    std::string path;  // resource path, "" for none
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    explicit operator bool() const { return !path.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

class IResources {
public:
    virtual ~IResources() = default;
    // Text resources: "<path>.csv", ".txt", ".json", or a Tiled map ".tmj" or tileset ".tsj".
    virtual std::optional<std::string> Text(const std::string& path) = 0;
    // "<path>.png", or frame k of a sheet for "<sheet>#<k>"; empty Sprite when missing.
    virtual Sprite LoadSprite(const std::string& path) = 0;
    // Every "<folder>/<n>.png", ordered by n: picture i belongs to row i. When
    // there is no such folder but a sprite sheet of that path, its frames in
    // resource order (row by row). A sheet is "<path>.png" with the grid in
    // "<path>.sheet.json": {"columns": C, "rows": R}.
    virtual std::vector<Sprite> LoadFolder(const std::string& folder) = 0;
    // A JSON template or layout, parsed once and cached; null when missing or malformed.
    virtual const Json* Template(const std::string& path) = 0;
    // File behind a sound path ("<path>.wav" or ".ogg"); empty when missing.
    virtual std::filesystem::path SoundFile(const std::string& path) = 0;
    // File behind a sprite path (a frame's sheet), for renderers; empty when missing.
    virtual std::filesystem::path SpriteFile(const std::string& path) = 0;
};

// Looks a path up in each root in order: the shipped assets first, then the
// generated ones of the build tree.
class FileResources final : public IResources {
public:
    explicit FileResources(std::vector<std::filesystem::path> roots);
    ~FileResources() override;  // where Json is a whole type

    std::optional<std::string> Text(const std::string& path) override;
    Sprite LoadSprite(const std::string& path) override;
    std::vector<Sprite> LoadFolder(const std::string& folder) override;
    const Json* Template(const std::string& path) override;
    std::filesystem::path SoundFile(const std::string& path) override;
    std::filesystem::path SpriteFile(const std::string& path) override;

    const std::vector<std::filesystem::path>& Roots() const { return roots_; }

private:
    std::filesystem::path Find(const std::string& path, std::initializer_list<const char*> exts) const;
    // The frames of the sheet at path, read once; empty when it is no sheet.
    const std::vector<Sprite>& SheetFrames(const std::string& path);

    std::vector<std::filesystem::path> roots_;
    std::map<std::string, std::unique_ptr<Json>> templates_;
    std::map<std::string, Sprite> sprites_;
    std::map<std::string, std::vector<Sprite>> sheets_;
};

// Splits "<sheet>#<k>" into the sheet's path and k; false for any other path.
bool SplitFramePath(const std::string& path, std::string& sheet, int& frame);

// Reads the width and height from a PNG header; false when it is not a PNG.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height);

// Where the shipped and generated resources of this build live: the folders in
// QUORVANE_ASSETS (colon-separated) when set, else those baked in at build time.
std::vector<std::filesystem::path> DefaultResourceRoots();

}  // namespace qv
