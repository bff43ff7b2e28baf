#pragma once
// The generic loader of the comma-separated master tables.
//
// Format: the first line names the columns; every later line is one row. The
// whole text is trimmed, carriage returns are dropped, cells are split at
// commas with no quoting and no trimming. A line with a single cell (an empty
// line) is skipped silently; a line with the wrong number of cells is skipped
// with the warning "can't load: <line>". Cells are matched to a row's members
// by column name, so columns may stand in any order.
//
// Faults of the data itself (a missing resource, a column name that names no
// member, the same column twice, a cell that does not parse as its member's
// type) stop the load and come back as a TableError naming file, line and
// column; the game turns that into a fatal start-up error. Nothing here throws.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Resources.h"

namespace qv {

// What was wrong and where. line and column are 1-based; 0 when the fault is
// not about one line (a missing resource) or one cell.
struct TableError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string columnName;
    std::string message;

    std::string ToString() const;  // "Table/x.csv:12: column 3 (HpRate): not a number: 'abc'"
};

// One column of a row type: its name in the header and the member it fills.
// int members get the cell as a decimal whole number, float members as a
// decimal number with a point, string members the cell text unchanged.
template <class T>
struct Column {
    std::string_view name;
    std::variant<int T::*, float T::*, std::string T::*> member;

    constexpr Column(std::string_view n, int T::*m) : name(n), member(m) {}
    constexpr Column(std::string_view n, float T::*m) : name(n), member(m) {}
    constexpr Column(std::string_view n, std::string T::*m) : name(n), member(m) {}
};

// One declarative line per column: QV_COLUMN(EnemyMaster, HpRate) binds the
// header name "HpRate" to the member EnemyMaster::HpRate.
#define QV_COLUMN(Type, Member) ::qv::Column<Type> { #Member, &Type::Member }

// Base of every row type. A row type T lists its columns in declaration order
// as `static std::span<const Column<T>> Columns()`; the loader fills a new T
// from the cells by those names.
class MasterBase {
public:
    // Cell parsers shared by every row type; false when the text is not of the
    // type. Surrounding blanks are accepted as the platform's own number
    // parsers accept them; infinities, NaN and out-of-range values are not.
    static bool ParseInt(std::string_view cell, int& out);
    static bool ParseFloat(std::string_view cell, float& out);

    // Fills `row` from one line's cells through a prepared column map
    // (cellColumn[i] = index into columns for cell i). On a bad cell returns
    // the cell's index and leaves the rest of `row` as it is.
    template <class T>
    static std::optional<std::size_t> Fill(T& row, std::span<const Column<T>> columns,
                                           std::span<const std::size_t> cellColumn,
                                           std::span<const std::string_view> cells);
};

namespace detail {
// The text split into its lines and cells, as the format above defines.
struct CsvLine {
    int lineNumber = 0;  // 1-based, in the original text
    std::string_view text;
    std::vector<std::string_view> cells;
};
struct CsvText {
    std::string normalised;  // the trimmed text without carriage returns; the views point here
    std::vector<std::string_view> header;
    int headerLine = 0;
    std::vector<CsvLine> rows;  // lines with more than one cell, header excluded
};
CsvText SplitCsv(std::string_view text);
void WarnSkippedLine(std::string_view line);
void WarnMissingColumns(std::string_view fileName, const std::vector<std::string_view>& columns);
}  // namespace detail

template <class T>
class MasterTableBase {
public:
    // The rows in file order; row i is number i of this table.
    const std::vector<T>& All() const { return masters; }
    std::vector<T>& All() { return masters; }
    std::size_t Size() const { return masters.size(); }
    // Row n, or nullptr when n is not a row number of this table.
    const T* Find(int n) const {
        return (n >= 0 && static_cast<std::size_t>(n) < masters.size()) ? &masters[static_cast<std::size_t>(n)]
                                                                         : nullptr;
    }

    // Replaces the rows with those of the text resource at filePath. On error
    // the table is left empty and the error says where the data is at fault.
    std::optional<TableError> Load(IResources& resources, const std::string& filePath) {
        masters.clear();
        auto text = resources.Text(filePath);
        if (!text) return TableError{filePath, 0, 0, {}, "table resource is missing"};
        return LoadText(*text, filePath);
    }

    // The same from text already in memory; fileName only names it in errors.
    std::optional<TableError> LoadText(std::string_view text, std::string_view fileName);

protected:
    std::vector<T> masters;
};

// ---- template definitions ----

template <class T>
std::optional<std::size_t> MasterBase::Fill(T& row, std::span<const Column<T>> columns,
                                            std::span<const std::size_t> cellColumn,
                                            std::span<const std::string_view> cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Column<T>& col = columns[cellColumn[i]];
        const std::string_view cell = cells[i];
        bool ok = true;
        if (auto pi = std::get_if<int T::*>(&col.member)) {
            ok = ParseInt(cell, row.*(*pi));
        } else if (auto pf = std::get_if<float T::*>(&col.member)) {
            ok = ParseFloat(cell, row.*(*pf));
        } else {
            row.*(std::get<std::string T::*>(col.member)) = std::string(cell);
        }
        if (!ok) return i;
    }
    return std::nullopt;
}

template <class T>
std::optional<TableError> MasterTableBase<T>::LoadText(std::string_view text, std::string_view fileName) {
    masters.clear();
    const std::span<const Column<T>> columns = T::Columns();
    detail::CsvText csv = detail::SplitCsv(text);
    auto fail = [&](int line, int column, std::string name, std::string message) {
        masters.clear();
        return TableError{std::string(fileName), line, column, std::move(name), std::move(message)};
    };

    if (csv.header.size() == 1 && csv.header[0].empty()) return fail(0, 0, {}, "table is empty");

    // Map every header name to its member once; the rows then index the map.
    std::vector<std::size_t> cellColumn(csv.header.size());
    std::vector<bool> seen(columns.size(), false);
    for (std::size_t i = 0; i < csv.header.size(); ++i) {
        std::size_t c = 0;
        while (c < columns.size() && columns[c].name != csv.header[i]) ++c;
        const int col = static_cast<int>(i) + 1;
        if (c == columns.size())
            return fail(csv.headerLine, col, std::string(csv.header[i]), "column name matches no field");
        if (seen[c]) return fail(csv.headerLine, col, std::string(csv.header[i]), "column appears twice");
        seen[c] = true;
        cellColumn[i] = c;
    }

    std::vector<std::string_view> missing;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!seen[c]) missing.push_back(columns[c].name);
    }
    if (!missing.empty()) detail::WarnMissingColumns(fileName, missing);

    masters.reserve(csv.rows.size());
    for (const detail::CsvLine& line : csv.rows) {
        if (line.cells.size() != csv.header.size()) {
            detail::WarnSkippedLine(line.text);
            continue;
        }
        T row{};
        if (auto bad = MasterBase::Fill<T>(row, columns, cellColumn, line.cells)) {
            const Column<T>& col = columns[cellColumn[*bad]];
            const bool isInt = std::holds_alternative<int T::*>(col.member);
            return fail(line.lineNumber, static_cast<int>(*bad) + 1, std::string(col.name),
                        std::string(isInt ? "not a whole number: '" : "not a number: '") +
                            std::string(line.cells[*bad]) + "'");
        }
        masters.push_back(std::move(row));
    }
    return std::nullopt;
}

}  // namespace qv
