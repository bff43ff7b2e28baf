#pragma once
// The shipped master tables, read only to let pictures follow their rows
// (an item called "... Sword" gets a sword; a friend's colours follow its
// attribute). The format is the game's: a header line, comma-separated
// cells, no quoting; lines with the wrong cell count are skipped, as the game
// does, so row numbers agree.
#include <map>
#include <string>
#include <vector>

namespace qv::assetgen {

using Row = std::map<std::string, std::string>;

// Rows of "<dir>/kelm - <name>.csv"; empty when the folder or file is missing.
std::vector<Row> LoadTable(const std::string& dir, const std::string& name);
// The cell as an integer, or `fallback` when absent or not a number.
int CellInt(const Row& row, const std::string& column, int fallback);
std::string Cell(const Row& row, const std::string& column);

// True when a word of `name` (case aside) begins with `key`: "Woods" has
// "wood", "Whispering" has no "ring". Compounds are listed whole as keys.
bool NameHasWord(const std::string& name, const char* key);

}  // namespace qv::assetgen
