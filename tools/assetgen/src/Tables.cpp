/*
 * Reads comma-separated tables into rows keyed by column name and answers simple questions about
 * their cells. LoadTable takes in a whole file, cuts each line with Split and pairs the cells with
 * the header; Cell and CellInt then look values up by column. A missing file, column or number
 * gives an empty or fallback value, not an error.
 */
#include "Tables.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qv::assetgen {

namespace {
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline yields no cell after a final comma. Without this, "a,b," would count as two cells,
    // not three, and fail the match with a three-column header.
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}
}  // namespace

std::vector<Row> LoadTable(const std::string& dir, const std::string& name) {
    std::vector<Row> rows;
    if (dir.empty()) return rows;
    std::ifstream f(dir + "/kelm - " + name + ".csv", std::ios::binary);
    if (!f) return rows;
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text;
    for (char c : ss.str())
        if (c != '\r') text += c;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells = Split(line);
        if (header.empty()) {
            // The first line with more than one cell becomes the header, so blank or single-cell
            // lines before it are passed over.
            if (cells.size() > 1) header = cells;
            continue;
        }
        if (cells.size() <= 1 || cells.size() != header.size()) continue;
        Row row;
        for (size_t i = 0; i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Cell(const Row& row, const std::string& column) {
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

bool NameHasWord(const std::string& name, const char* key) {
    // key must be in lower case, since only name is lowered for the comparison.
    const size_t n = std::strlen(key);
    for (size_t i = 0; i + n <= name.size(); ++i) {
        if (i > 0 && std::isalpha(static_cast<unsigned char>(name[i - 1]))) continue;
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(name[i + k])) == key[k]) ++k;
        if (k == n) return true;
    }
    return false;
}

int CellInt(const Row& row, const std::string& column, int fallback) {
    std::string s = Cell(row, column);
    try {
        size_t used = 0;
        // stoi stops at the first character that does not fit, so "12abc" gives 12. An empty,
        // non-numeric or too large cell throws and ends in the fallback.
        int v = std::stoi(s, &used);
        return used ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace qv::assetgen
