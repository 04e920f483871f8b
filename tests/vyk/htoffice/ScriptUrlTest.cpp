/*
 * Runs IsScriptUrl over a table of links that carry a script or data scheme and of look-alikes
 * that do not.
 */
#include "vyk/htoffice/ScriptUrl.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tests::office {
namespace {

struct TScriptUrlCase {
  std::u16string_view Url;
  bool Script;
};

TEST(ScriptUrl, SchemesThatRunScriptOrCarryData) {
  // Tabs and line breaks inside the scheme and blanks or controls before it are ignored, and so is
  // case. An inner space, a leading slash or a missing colon makes it an ordinary link.
  const TScriptUrlCase cases[] = {
      {u"javascript:alert(1)", true},
      {u"JavaScript:alert(1)", true},
      {u"java\tscript:x", true},
      {u"java\r\nscript:x", true},
      {u"  \x01javascript:x", true},
      {u"\tVBScript:msgbox", true},
      {u"data:text/html,<b>", true},
      {u"DATA:x", true},
      {u"http://example.com/", false},
      {u"mailto:a@example.com", false},
      {u"file.html#javascript:x", false},
      {u"/javascript:x", false},
      {u"java script:x", false},
      {u"1javascript:x", false},
      {u"xjavascript:x", false},
      {u"javascriptx:x", false},
      {u"javascript", false},
      {u"", false},
      {u"#Section1", false},
  };
  for (const TScriptUrlCase& c : cases)
    EXPECT_EQ(vyk::IsScriptUrl(c.Url), c.Script) << std::string(c.Url.begin(), c.Url.end());
}

}  // namespace
}  // namespace tests::office
