// The built-in routines that standard Pascal's library has too, against what Free Pascal
// gives for the same calls under the same invariant settings: the table that
// scripts/generate/script_routines.py records into tests/data/script/routines.tsv. A row
// with a third column holds the engine's own answer where it keeps its own rule, and a
// fourth with the reason.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestSupport.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

struct TRow {
  std::string Expression;
  std::string Expected;
  bool Own = false;
};

std::vector<TRow> Rows() {
  std::istringstream in(::tests::ReadFileText(::tests::DataDir() / "script" / "routines.tsv"));
  std::vector<TRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    if (line.back() == '\t') cells.emplace_back();
    if (cells.size() < 2) cells.resize(2);
    TRow row{cells[0], cells[1]};
    if (cells.size() >= 3) {
      row.Expected = cells[2];
      row.Own = true;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string EngineText(const std::string& Expression) {
  HtScriptGlobal();
  try {
    THtScriptParser p(Utf8ToString("begin r := " + Expression + " end"));
    p.Run();
    return StringToUtf8(VarToString(p.GetVar(u"r")));
  } catch (const std::exception& e) {
    return std::string("raises ") + e.what();
  }
}

TEST(ScriptRoutineTable, AgreesWithFreePascalOrKeepsItsMarkedRule) {
  const std::vector<TRow> rows = Rows();
  ASSERT_GE(rows.size(), 100u);
  for (const TRow& row : rows)
    EXPECT_EQ(EngineText(row.Expression), row.Expected)
        << row.Expression << (row.Own ? " (the engine's own rule)" : " (as Free Pascal)");
}

// Patterns Free Pascal refuses or reads otherwise, as the formatter writes them.
TEST(ScriptRoutineTable, DatePatternsOutsideTheTable) {
  // 2024-02-29 13:05:07.250, a Thursday.
  const double when = 45351 + (13 * 3600000.0 + 5 * 60000 + 7 * 1000 + 250) / 86400000;
  const struct {
    const char16_t* Pattern;
    double Value;
    const char* Expected;
  } cases[] = {
      {u"'open quote", when, "open quote"},
      {u"\"dd\" dd", when, "dd 29"},
      {u"am pm", when, "a2 p2"},
      {u"hh:mm:ss", when, "13:05:07"},
      {u"ddddddd", when, "Thursday, February 29, 2024"},
      {u"tt t", 0.75, "18:00:00 18:00"},
      {u"c", 0, "12/30/1899"},
      {u"hh:nn:ss.zzz", 45351 + 86399999.5 / 86400000, "00:00:00.000"},
      {u"hh:nn:ss.zzz", 45351 + 86399998.4 / 86400000, "23:59:59.998"},
      {u"e g q", when, "e g q"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(HtScriptFormatDateTime(c.Pattern, c.Value)), c.Expected) << StringToUtf8(c.Pattern);
}

}  // namespace
}  // namespace vyk::tests
