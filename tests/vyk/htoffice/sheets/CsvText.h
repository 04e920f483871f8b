// CSV text as the peers write it, read back for the sheet readers' peer tests.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The number at Text[At..] (a sign, digits, a point, an exponent), or false.
inline bool NumberAt(const std::string& Text, size_t At, double& Value, size_t& End) {
  const char* begin = Text.c_str() + At;
  char* stop = nullptr;
  Value = std::strtod(begin, &stop);
  End = At + static_cast<size_t>(stop - begin);
  return stop != begin;
}

// A cell of a peer's CSV (ssconvert's, LibreOffice's) found in Text from At, at its first place of these: as it
// stands; for a date ssconvert writes as yyyy/mm/dd, as the built-in short date writes
// it; for a time it writes as H:MM or H:MM:SS, in the 12-hour form too; for a number, a
// number of ours equal to it within the decimals we show. At moves past it.
inline bool FindPeerCell(const std::string& Text, const std::string& Cell, size_t& At) {
  std::vector<std::string> forms = {Cell};
  int y, m, d, s = -1;
  char tail;
  if (std::sscanf(Cell.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) == 3)
    forms.push_back(std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y));
  if (std::sscanf(Cell.c_str(), "%d:%d:%d%c", &y, &m, &s, &tail) >= 2 && y < 24) {
    char twelve[32];
    const int h = y % 12 == 0 ? 12 : y % 12;
    if (s >= 0) std::snprintf(twelve, sizeof twelve, "%d:%02d:%02d %s", h, m, s, y < 12 ? "AM" : "PM");
    else std::snprintf(twelve, sizeof twelve, "%d:%02d %s", h, m, y < 12 ? "AM" : "PM");
    forms.push_back(twelve);
  }
  size_t best = std::string::npos, bestEnd = 0;
  for (const std::string& f : forms)
    if (const size_t found = Text.find(f, At); found < best) best = found, bestEnd = found + f.size();
  double want;
  size_t end;
  if (NumberAt(Cell, 0, want, end) && end == Cell.size())
    for (size_t i = At; i < Text.size() && i < best; ++i) {
      double got;
      if (!(std::isdigit(static_cast<unsigned char>(Text[i])) || Text[i] == '-') || !NumberAt(Text, i, got, end)) continue;
      // Within half a unit of our last decimal: a number format may round what
      // ssconvert writes whole.
      const size_t point = Text.find('.', i);
      const int decimals = point < end && Text.find_first_of("eE", i) >= end ? static_cast<int>(end - point - 1) : 6;
      if (std::fabs(got - want) <= 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::fabs(want)) {
        best = i, bestEnd = end;
        break;
      }
      i = end - 1;
    }
  if (best == std::string::npos) return false;
  At = bestEnd;
  return true;
}

}  // namespace tests::sheets
