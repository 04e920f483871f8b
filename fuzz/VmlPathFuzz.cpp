// libFuzzer target of the VML line and path writers: the bytes, cut at line feeds, are a
// path text, a dash style, the arrow attributes of a v:stroke ("<start> <end> <width>
// <length>") and a coordsize, read as the attributes of one v:shape placed in a 120 by
// 80 px box. The parse, the subpaths, the dash array and the four writers must raise
// nothing, stay within their bounds, and answer either nothing or one svg element.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXVmlLine.h"
#include "vyk/htoffice/docx/DOCXVmlPath.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htutils/HtUtilsModule.h"
#include "vyk/htxml/XMLNode.h"

namespace {

// Latin-1 bytes as attribute text, with the characters that would end it escaped.
std::u16string Attr(const std::string& Bytes) {
  std::u16string out;
  for (const unsigned char c : Bytes) {
    if (c == '"')
      out += u"&quot;";
    else if (c == '&')
      out += u"&amp;";
    else if (c == '<')
      out += u"&lt;";
    else if (c >= 0x20)
      out += char16_t(c);
  }
  return out;
}

void Fail(const char* What) {
  std::fprintf(stderr, "invariant broken: %s\n", What);
  std::abort();
}

void CheckSvg(const platform::String& Svg) {
  if (Svg.empty()) return;
  if (!Svg.starts_with(u"<svg style=\"position:absolute;left:0;top:0;overflow:visible\">") || !Svg.ends_with(u"</svg>"))
    Fail("an answer that is no svg element");
  if (Svg.find(u"nan") != platform::String::npos || Svg.find(u"inf") != platform::String::npos)
    Fail("a number that is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  vyk::InitializeCSS();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::vector<std::string> fields(4);
  size_t field = 0;
  for (size_t i = 0; i < Size; ++i) {
    if (Data[i] == '\n' && field + 1 < fields.size())
      ++field;
    else
      fields[field] += char(Data[i]);
  }
  std::vector<std::u16string> arrows(4);
  size_t a = 0;
  for (const char16_t c : Attr(fields[2])) {
    if (c == u' ' && a + 1 < arrows.size())
      ++a;
    else
      arrows[a] += c;
  }
  const std::u16string path = Attr(fields[0]), dash = Attr(fields[1]);
  const std::u16string xml = u"<v:shape style=\"position:absolute\" path=\"" + path + u"\" coordsize=\"" +
                             Attr(fields[3]) + u"\"><v:stroke dashstyle=\"" + dash + u"\" startarrow=\"" + arrows[0] +
                             u"\" endarrow=\"" + arrows[1] + u"\" endarrowwidth=\"" + arrows[2] +
                             u"\" endarrowlength=\"" + arrows[3] + u"\" endcap=\"round\"/></v:shape>";
  static vyk::TDOCXDocument doc;
  try {
    const auto shape = vyk::THtXMLNode::CreateWithTag<vyk::TDOCXVShapeNode>(platform::String(xml), &doc);
    vyk::TDocxVmlPath parsed;
    if (vyk::ParseVmlPath(shape->GetAttribute(u"path"), parsed)) {
      if (parsed.PtCount > vyk::kVmlMaxPathPoints || parsed.Xs.size() != size_t(parsed.PtCount))
        Fail("more points than the bound");
      std::vector<vyk::TDocxVmlSub> subs;
      vyk::SplitVmlSubpaths(parsed, subs);
      for (const vyk::TDocxVmlSub& sub : subs)
        if (sub.FirstPt + sub.PtCount > parsed.PtCount) Fail("a subpath past the points");
    }
    std::vector<float> dashes;
    vyk::VmlDashArray(vyk::VmlChildAttr(shape.get(), u"v:stroke", u"dashstyle"), dashes);
    if (dashes.size() > vyk::kVmlMaxDashValues) Fail("more dash values than the bound");
    vyk::TCSSStyleSet style;
    style.Parse(u"width:120px;height:80px;flip:x");
    CheckSvg(vyk::VmlPathSvg(shape.get(), style));
    CheckSvg(vyk::VmlConnectorSvg(shape.get(), style));
    CheckSvg(vyk::VmlLineEndsSvg(shape.get(), {3, 4}, {110, 70}, 1, 1));
    CheckSvg(vyk::VmlArrowLineSvg(shape.get(), {3, 4}, {110, 70}, 1, 1));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "raised: %s\n", e.what());
    std::abort();
  }
  return 0;
}
