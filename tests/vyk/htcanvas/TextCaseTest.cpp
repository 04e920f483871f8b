// Whole-string case mapping of family names and keys.
#include <gtest/gtest.h>

#include "vyk/htcanvas/TextCase.h"

namespace vyk {
namespace {

// Plain ASCII and text beyond it map alike: letters only, each by its own mapping.
TEST(TextCase, LowerAndUpperCase) {
  const struct {
    std::u16string_view Text, Lower, Upper;
  } cases[] = {
      {u"Times New Roman", u"times new roman", u"TIMES NEW ROMAN"},
      {u"@AZ[`az{", u"@az[`az{", u"@AZ[`AZ{"},
      {u"", u"", u""},
      {u"\u00C0rial 12|0", u"\u00E0rial 12|0", u"\u00C0RIAL 12|0"},
      {u"\u0391\u03B2 Sans", u"\u03B1\u03B2 sans", u"\u0391\u0392 SANS"},
      {u"\U00010400x", u"\U00010428x", u"\U00010400X"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(AnsiLowerCase(k.Text), k.Lower);
    EXPECT_EQ(AnsiUpperCase(k.Text), k.Upper);
  }
}

}  // namespace
}  // namespace vyk
