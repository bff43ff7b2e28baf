/*
 * Supplies the parts of table loading that do not depend on the row type: splitting text into
 * cells, parsing number cells, and wording errors and warnings. SplitCsv builds a cleaned copy of
 * the text and cuts it into views; the header's templates match these to columns and pass number
 * cells to ParseInt and ParseFloat.
 */
#include "model/MasterTable.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Log.h"

namespace qv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsSpace(char c) { return IsBlank(c) || c == '\n' || c == '\r'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// N separators give N + 1 cells: "a,,b" gives "a", "" and "b". An empty line gives one empty cell,
// which SplitCsv relies on to recognise it.
void SplitAt(std::string_view line, char sep, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t at = line.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(line.substr(start));
            return;
        }
        out.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

std::string TableError::ToString() const {
    std::string s = file;
    // Zero means not applicable, so a missing resource reads just "file: message".
    if (line > 0) s += ":" + std::to_string(line);
    s += ": ";
    if (column > 0) {
        s += "column " + std::to_string(column);
        if (!columnName.empty()) s += " (" + columnName + ")";
        s += ": ";
    }
    return s + message;
}

bool MasterBase::ParseInt(std::string_view cell, int& out) {
    cell = TrimBlanks(cell);
    // from_chars accepts no leading plus, so one is removed here; "++5" still fails.
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    if (cell.empty()) return false;
    int v = 0;
    auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    // from_chars stops at the first character it cannot use, so without the pointer test "12a"
    // would pass as 12. out is written only on success.
    if (ec != std::errc() || ptr != cell.data() + cell.size()) return false;
    out = v;
    return true;
}

bool MasterBase::ParseFloat(std::string_view cell, float& out) {
    cell = TrimBlanks(cell);
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    if (cell.empty()) return false;
    // Only digits, one point, a sign and an exponent: from_chars alone would
    // also take "inf", "nan" and hexadecimal forms.
    for (char c : cell) {
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return false;
    }
    float v = 0.0f;
    auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v, std::chars_format::general);
    // The pointer test rejects "1.2.3", where parsing stops after "1.2"; a value too large for
    // float, such as "1e99", sets ec.
    if (ec != std::errc() || ptr != cell.data() + cell.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace detail {

CsvText SplitCsv(std::string_view text) {
    CsvText csv;
    // A byte-order mark, as spreadsheet programs write, is not part of the first name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int skippedLines = 0;
    while (!text.empty() && IsSpace(text.front())) {
        if (text.front() == '\n') ++skippedLines;
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);

    csv.normalised.reserve(text.size() + 1);
    for (char c : text) {
        if (c != '\r') csv.normalised.push_back(c);
    }
    // With this newline the find below succeeds for the last line too. Empty text becomes one
    // empty header cell, which LoadText reports as an empty table.
    csv.normalised.push_back('\n');

    // The views are taken only now that normalised is complete, since appending could move its
    // characters.
    const std::string_view all = csv.normalised;
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    int lineNumber = skippedLines;
    bool first = true;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        SplitAt(line, ',', cells);
        if (first) {
            // Copied, because cells is refilled for the next line.
            csv.header = cells;
            csv.headerLine = lineNumber;
            first = false;
            continue;
        }
        // Any line without a comma counts as empty here, even one holding text, so a table with a
        // single column would yield no rows.
        if (cells.size() == 1) continue;  // empty lines
        csv.rows.push_back(CsvLine{lineNumber, line, cells});
    }
    return csv;
}

void WarnSkippedLine(std::string_view line) { Log::Warn("can't load: {}", line); }

void WarnMissingColumns(std::string_view fileName, const std::vector<std::string_view>& columns) {
    std::string names;
    for (std::string_view c : columns) {
        if (!names.empty()) names += ", ";
        names += c;
    }
    Log::Warn("{}: no column for {}; those fields keep their defaults", fileName, names);
}

}  // namespace detail
}  // namespace qv
