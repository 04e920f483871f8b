// The readers' one link filter and the cleaning of markup they pass through.
#include "vyk/htmlpars/LinkTargets.h"

#include <gtest/gtest.h>

#include <string>

#include "vyk/htmlpars/HtmlNode.h"

namespace vyk::tests {
namespace {

std::string Utf8(std::u16string_view S) { return platform::StringToUtf8(String(S)); }

// One address with the answer expected from both filters. The picture filter is the wider one: no
// case is kept as a link but refused as a picture.
struct TTargetCase {
  std::u16string_view Url;
  bool Link;     // kept as a link target
  bool Picture;  // kept as a picture's source
};

// What counts is whether the text before the first ':' reads as a scheme. In "/javascript:x" a
// slash comes first, in "1javascript:x" a digit leads, and in "java script:x" a space stands
// inside, so these are relative addresses and stay. Tabs and line breaks inside the name, and
// blanks or control characters before it, do not hide a scheme. An unknown scheme is refused too,
// and "C:" reads as one.
TEST(LinkTargets, SchemesThatRunScriptCarryADocumentOrReachLocalFilesAreRefused) {
  const TTargetCase cases[] = {
      {u"http://example.com/", true, true},
      {u"HTTPS://example.com/?a=1&b=2", true, true},
      {u"mailto:a@example.com", true, true},
      {u"ftp://example.com/f", true, true},
      {u"Tel:+123", true, true},
      {u"#Section1", true, true},
      {u"page.html#top", true, true},
      {u"/javascript:x", true, true},
      {u"./a:b", true, true},
      {u"file.html#javascript:x", true, true},
      {u"java script:x", true, true},
      {u"1javascript:x", true, true},
      {u"averyveryverylongrelativename", true, true},
      {u"", true, true},
      {u"javascript:alert(1)", false, false},
      {u"JavaScript:alert(1)", false, false},
      {u"java\tscript:x", false, false},
      {u"java\r\nscript:x", false, false},
      {u"  \x01javascript:x", false, false},
      {u"\tVBScript:msgbox", false, false},
      {u"data:text/html,<b>", false, false},
      {u"DATA:x", false, false},
      {u"file:///etc/passwd", false, false},
      {u"C:\\dir\\f.doc", false, false},
      {u"averyveryverylongscheme:x", false, false},
      {u"data:image/png;base64,iVBO", false, true},
      {u"data:IMAGE/JPEG,x", false, true},
      {u"data:image/bitmap;base64,", false, true},
      {u"data:image/svg+xml,<svg onload=alert(1)>", false, false},
      {u"data:image/pngx,x", false, false},
  };
  for (const TTargetCase& c : cases) {
    EXPECT_EQ(HtIsSafeLinkTarget(c.Url), c.Link) << Utf8(c.Url);
    EXPECT_EQ(HtIsSafePictureSource(c.Url), c.Picture) << Utf8(c.Url);
  }
  // A refused address comes back empty, an accepted one unchanged.
  EXPECT_EQ(HtSafeLinkTarget(u"javascript:x"), u"");
  EXPECT_EQ(HtSafeLinkTarget(u"http://x/"), u"http://x/");
}

TEST(LinkTargets, ScriptElementsHandlersAndRefusedAddressesLeaveATree) {
  THtmlNode root;
  root.Parse(u"<div onClick='x()' title=t><script>alert(1)</script><p>a<SCRIPT src=s.js></SCRIPT>b</p>"
             u"<a href='javascript:y()' id=j>j</a><a href='http://e/' onmouseover=z>e</a>"
             u"<img src='file:///etc/hostname' alt=f><img src='p.png'><iframe srcdoc='&lt;b&gt;'></iframe>"
             u"<form action='vbscript:v'></form></div>",
             true);
  // Counts removed elements and attributes alike: two scripts, onClick, onmouseover, the
  // javascript href, the file src, srcdoc and the vbscript action make 8.
  EXPECT_EQ(HtDropScriptMarkup(&root), 8);
  // A refused address costs the element only that attribute: the first link keeps its id and text,
  // the first picture its alt.
  EXPECT_EQ(Utf8(root.GetInnerHTML()),
            "<div title=\"t\"><p>ab</p><a id=\"j\">j</a><a href=\"http://e/\">e</a><img alt=\"f\"/><img src=\"p.png\"/>"
            "<iframe></iframe><form></form></div>");
  // A second pass finds nothing left to remove, and a null root counts as 0.
  EXPECT_EQ(HtDropScriptMarkup(&root), 0);
  EXPECT_EQ(HtDropScriptMarkup(nullptr), 0);
}

}  // namespace
}  // namespace vyk::tests
