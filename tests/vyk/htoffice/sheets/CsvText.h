// CSV text as the peers write it, read back for the sheet readers' peer tests.
#pragma once

#include <string>
#include <vector>

namespace tests::sheets {

// The rows of a CSV text and their fields (quoted fields may hold commas, doubled
// quotes and line breaks; a CRLF ends one row).
inline std::vector<std::vector<std::string>> CsvRows(const std::string& Text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (quoted) {
      if (c == '"' && i + 1 < Text.size() && Text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      rows.back().push_back(field);
      field.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  rows.back().push_back(field);
  return rows;
}

}  // namespace tests::sheets
