/*
 * Splits the text into rows of cells in one forward pass. Each turn of the main loop reads one
 * cell, and the character after it decides whether the row goes on or is finished. Every character
 * is passed through one step that also keeps line and column, so the positions in cells and errors
 * match the text.
 */
#include "platform/localization/CsvReader.h"

namespace plat {

CsvResult CsvReader::Read(std::string_view text) {
    CsvResult out;
    if (text.starts_with("\xEF\xBB\xBF")) // a byte order mark spreadsheets like to write
        text.remove_prefix(3);

    int line = 1, column = 1;
    size_t i = 0;
    // UTF-8 continuation bytes (10xxxxxx) do not move the column, so a three-byte character counts
    // as one. It reads text[i], so callers check for the end of the text first.
    auto advance = [&]() {
        unsigned char c = static_cast<unsigned char>(text[i]);
        ++i;
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    };
    // Rows finished before the fault stay in the result, so a caller has to look at ok first.
    auto fail = [&](int l, int c, std::string message) {
        out.ok = false;
        out.errorLine = l;
        out.errorColumn = c;
        out.error = std::move(message);
        return out;
    };

    CsvRow row;
    bool rowHasContent = false;
    while (true) {
        CsvCell cell;
        cell.line = line;
        cell.column = column;
        if (i < text.size() && text[i] == '"') {
            advance();
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell.text.push_back('"');
                        advance();
                        advance();
                        continue;
                    }
                    advance();
                    closed = true;
                    break;
                }
                cell.text.push_back(text[i]);
                advance();
            }
            if (!closed)
                return fail(cell.line, cell.column, "quoted cell is not closed");
            if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                return fail(line, column, "unexpected text after a closing quote");
            rowHasContent = true;
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                if (text[i] == '"')
                    return fail(line, column, "a quote inside an unquoted cell (quote the cell)");
                cell.text.push_back(text[i]);
                advance();
            }
            rowHasContent = rowHasContent || !cell.text.empty();
        }
        // A comma as the last character still opens a cell: "a," gives a and an empty cell.
        bool endOfRow = i >= text.size() || text[i] != ',';
        if (!endOfRow)
            rowHasContent = true; // a comma makes even empty cells a row
        row.push_back(std::move(cell));
        if (!endOfRow) {
            advance();
            continue;
        }
        if (rowHasContent)
            out.rows.push_back(std::move(row));
        // Also drops the one empty cell that a blank line leaves behind.
        row.clear();
        rowHasContent = false;
        if (i >= text.size())
            break;
        if (text[i] == '\r')
            advance();
        if (i < text.size() && text[i] == '\n')
            advance();
        // A final line break ends the last row without starting another.
        if (i >= text.size())
            break;
    }
    return out;
}

} // namespace plat
