// The "cellIs" conditional-format rules of the corpus workbooks, read by
// scripts/generate/cellis_rules.py into tests/data/script/cellis-rules.tsv, compiled as the
// spreadsheet reader builds them: "value", the rule's operator and its formula. What each
// rule gives (its postfix list, or the message and position it fails with) is pinned in
// tests/data/script/cellis-outcomes.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htscriptparse/ExpressionDump.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk::tests {
namespace {

using namespace platform;

std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(Line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::string Unescape(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\\' || i + 1 == Text.size()) {
      out += Text[i];
      continue;
    }
    const char c = Text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The reader's operator text: "=" for equal and for any name it does not know.
const char* OperatorText(const std::string& Name) {
  if (Name == "greaterThan") return ">";
  if (Name == "lessThan") return "<";
  if (Name == "greaterThanOrEqual") return ">=";
  if (Name == "lessThanOrEqual") return "<=";
  if (Name == "notEqual") return "<>";
  return "=";
}

std::string Outcome(const String& Text) {
  try {
    std::unique_ptr<TScriptExpression> e = TScriptExpression::CreateAndParse(Text);
    return "compiles: " + DumpItems(*e);
  } catch (const EHtScriptException& x) {
    return "fails: " + StringToUtf8(x.Message()) + " (position " + std::to_string(x.SourcePos) + ")";
  }
}

TEST(CellIsRules, EveryCorpusRuleCompilesOrFailsWithAPositionedMessage) {
  const std::string rules = ::tests::ReadFileText(::tests::DataDir() / "script" / "cellis-rules.tsv");
  std::istringstream in(rules);
  std::string line, actual;
  int32_t count = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 5u) << line;
    // The workbooks are those of the corpus, where it is at hand.
    const std::filesystem::path workbooks = ::tests::CorpusDir() / "xlsx";
    if (std::filesystem::is_directory(workbooks)) {
      EXPECT_TRUE(std::filesystem::exists(workbooks / f[0])) << f[0];
    }
    const std::string text = "value" + std::string(OperatorText(f[3])) + Unescape(f[4]);
    actual += f[0] + " " + f[1] + " " + f[2] + " " + text + " -> " + Outcome(Utf8ToString(text)) + "\n";
    ++count;
  }
  EXPECT_EQ(count, 24);
  const std::string expected = ::tests::ReadFileText(::tests::DataDir() / "script" / "cellis-outcomes.txt");
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace vyk::tests
