// A small CSV reader (RFC 4180): cells separated by commas, quoted cells may hold commas,
// line breaks and doubled quotes. Each cell keeps the line and column it starts at, counted in
// UTF-8 characters, so errors point where a translator looks in an editor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct CsvCell {
    std::string text;
    int line = 1;
    int column = 1;
};

using CsvRow = std::vector<CsvCell>;

struct CsvResult {
    std::vector<CsvRow> rows; // blank lines are left out
    bool ok = true;
    int errorLine = 0;
    int errorColumn = 0;
    std::string error;
};

class CsvReader {
public:
    static CsvResult Read(std::string_view text);
};

} // namespace plat
