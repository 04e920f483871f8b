/*
 * Reduces HTML fragments to a fixed set of elements, attributes and style declarations, or to
 * their bare text. Filter parses one fragment and, for each tag, has it written with filtered
 * attributes, shown as escaped text, or left out with or without its content. FDropping remembers
 * between calls which element is being dropped, because its end tag may come in a later fragment.
 * One filter object must therefore be given the fragments in document order.
 */
#include "vyk/htoffice/rtf/RTFHtmlFilter.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using platform::String;

namespace {

// Tags are lowered before they are looked up, so entries in these lists must be in lower case.
constexpr std::u16string_view kKeptElements[] = {
    u"a",       u"abbr",   u"address",    u"article", u"aside",  u"b",      u"bdi",     u"bdo",   u"big",
    u"blockquote", u"br",  u"caption",    u"center",  u"cite",   u"code",   u"col",     u"colgroup",
    u"dd",      u"del",    u"dfn",        u"div",     u"dl",     u"dt",     u"em",      u"figcaption",
    u"figure",  u"font",   u"footer",     u"h1",      u"h2",     u"h3",     u"h4",      u"h5",    u"h6",
    u"header",  u"hr",     u"i",          u"img",     u"ins",    u"kbd",    u"li",      u"main",  u"mark",
    u"nav",     u"ol",     u"p",          u"pre",     u"q",      u"s",      u"samp",    u"section",
    u"small",   u"span",   u"strike",     u"strong",  u"sub",    u"sup",    u"table",   u"tbody", u"td",
    u"tfoot",   u"th",     u"thead",      u"time",    u"tr",     u"tt",     u"u",       u"ul",    u"var",
    u"wbr"};
// Elements whose content goes with them.
constexpr std::u16string_view kDroppedWithContent[] = {
    u"script",   u"style",  u"iframe", u"object",   u"applet", u"noscript", u"noembed", u"noframes",
    u"template", u"title",  u"textarea", u"select", u"svg",    u"math",   u"xmp",      u"frameset",
    u"audio",    u"video",  u"canvas", u"plaintext", u"listing"};
// Tags that vanish and leave their content.
constexpr std::u16string_view kDroppedTags[] = {u"html",  u"head",   u"body",  u"meta",  u"link",     u"base",
                                                u"form",  u"input",  u"button", u"label", u"fieldset", u"legend",
                                                u"option", u"optgroup", u"source", u"track", u"param", u"basefont",
                                                u"embed", u"frame"};
// href, src and style are absent because WriteKeptTag treats them by rules of their own. Listed
// here, href or src would pass with escaping alone on elements other than a and img.
constexpr std::u16string_view kKeptAttributes[] = {
    u"align", u"alt",   u"bgcolor", u"border", u"cellpadding", u"cellspacing", u"class", u"color",
    u"cols",  u"colspan", u"dir",   u"face",   u"height",      u"lang",        u"nowrap", u"rows",
    u"rowspan", u"size", u"span",   u"start",  u"title",       u"type",        u"valign", u"width"};
// Counted in UTF-16 units; a longer style is dropped whole, not cut.
constexpr int32_t kMaxFilteredStyleLength = 4096;

template <size_t N>
bool IsOneOf(std::u16string_view Text, const std::u16string_view (&List)[N]) {
  // The comparison is exact, so callers pass lowered text.
  return std::ranges::find(List, Text) != std::end(List);
}

char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

// ASCII letters only, so that the text keeps its length and offsets.
String Lowered(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

// A declaration value that can fetch nothing and run nothing: no url(), image(),
// expression() or other function but the colour ones, no escapes, no at-rules.
bool IsSafeStyleValue(std::u16string_view Value) {
  const String v = Lowered(Value);
  for (size_t i = 0; i < v.size(); ++i) {
    const char16_t c = v[i];
    // Double quotes are refused as well, so a font-family value in double quotes is dropped while
    // one in single quotes passes. The last test covers tabs and line breaks.
    if (c == u'\\' || c == u'@' || c == u'<' || c == u'>' || c == u'"' || c == u'{' || c == u'}' || c < u' ') return false;
    // Only the opening of a comment is refused; the slash in "12px/14px" passes.
    if (c == u'/' && i + 1 < v.size() && v[i + 1] == u'*') return false;
    if (c != u'(') continue;
    // Walks back from the parenthesis over letters and hyphens to find the function's name. In
    // "1px solid rgb(0,0,0)" it stops at the blank and finds "rgb". A parenthesis with no name
    // before it gives an empty name and is refused too.
    size_t start = i;
    while (start > 0 && ((v[start - 1] >= u'a' && v[start - 1] <= u'z') || v[start - 1] == u'-')) --start;
    const std::u16string_view name = std::u16string_view(v).substr(start, i - start);
    if (name != u"rgb" && name != u"rgba" && name != u"hsl" && name != u"hsla") return false;
  }
  return true;
}

// Keeps the declarations that pass and joins them anew. "color:red;width:url(x);;top:" gives
// "color:red": the second value calls a function that is not allowed, the third piece has no colon
// and the last has no value.
String FilteredStyle(std::u16string_view Style) {
  String out;
  if (Style.size() > kMaxFilteredStyleLength) return out;
  while (!Style.empty()) {
    // Without a semicolon the whole remainder is the last declaration, and Style becomes empty to
    // end the loop.
    const size_t semicolon = Style.find(u';');
    const std::u16string_view declaration = Style.substr(0, semicolon);
    Style = semicolon == std::u16string_view::npos ? std::u16string_view() : Style.substr(semicolon + 1);
    const size_t colon = declaration.find(u':');
    if (colon == std::u16string_view::npos) continue;
    const String name = Lowered(HtTrim(declaration.substr(0, colon)));
    const String value = HtTrim(declaration.substr(colon + 1));
    bool plainName = !name.empty();
    // Letters and hyphens only; a digit, an underscore or a blank inside the name drops the
    // declaration.
    for (char16_t c : name)
      if (!((c >= u'a' && c <= u'z') || c == u'-')) plainName = false;
    if (!plainName || value.empty() || !IsSafeStyleValue(value)) continue;
    if (!out.empty()) out += u';';
    out += name;
    out += u':';
    out += value;
  }
  return out;
}

// Trimmed and lowered first, so blanks before the scheme or capitals in it make no difference.
bool IsDataImage(std::u16string_view Src) { return Lowered(HtTrim(Src)).starts_with(u"data:image/"); }

void WriteKeptTag(const THtmlParser& P, const String& Tag, TFastString& Out) {
  if (P.IsCloseTag) {
    // These elements have no content, so a close tag for them is left out.
    if (Tag != u"br" && Tag != u"img" && Tag != u"hr" && Tag != u"wbr" && Tag != u"col")
      Out.Add(u"</").Add(Tag).AddChar(u'>');
    return;
  }
  if (Tag == u"img") {
    // An img without attributes gets an empty source here and is left out whole, like one whose
    // source is not a data image.
    const String src = P.Attributes ? P.Attributes->GetAttribute(u"src") : String();
    if (!IsDataImage(src)) return;
  }
  Out.AddChar(u'<').Add(Tag);
  if (P.Attributes)
    for (int32_t i = 0; i < P.Attributes->Count(); ++i) {
      const String name = Lowered(P.Attributes->GetName(i));
      const String& value = P.Attributes->GetValue(i);
      String kept;
      if (name == u"style")
        kept = HtEscapeHTML(FilteredStyle(value));
      else if (name == u"href" && Tag == u"a")
        kept = SafeHref(value);
      else if (name == u"src" && Tag == u"img")
        kept = HtEscapeHTML(value);
      else if (IsOneOf(name, kKeptAttributes))
        kept = HtEscapeHTML(value);
      else
        continue;
      // A style whose declarations were all refused leaves no empty attribute behind. An empty alt
      // is kept, as it marks an image as having no text equivalent.
      if (kept.empty() && name != u"alt") continue;
      Out.AddChar(u' ').Add(name).Add(u"=\"").Add(kept).AddChar(u'"');
    }
  // Only the elements without content keep the "/>" form. Others are written as plain opening
  // tags, which is how HTML reads them with or without the slash.
  Out.Add(P.TagClosed && (Tag == u"br" || Tag == u"img" || Tag == u"hr" || Tag == u"wbr" || Tag == u"col") ? u"/>"
                                                                                                            : u">");
}

// A tag outside the lists, shown as the text it was.
void WriteEscapedTag(const THtmlParser& P, const String& Tag, TFastString& Out) {
  // Put together unescaped, since the whole text is encoded once at the end; escaping the values
  // here as well would encode them twice.
  String text = P.IsCloseTag ? u"</" : u"<";
  text += Tag;
  if (P.Attributes)
    for (int32_t i = 0; i < P.Attributes->Count(); ++i) {
      text += u' ';
      text += P.Attributes->GetName(i);
      text += u"=\"";
      text += P.Attributes->GetValue(i);
      text += u'"';
    }
  text += P.TagClosed && !P.IsCloseTag ? u"/>" : u">";
  Out.Add(HtEncodeEntities(text));
}

}  // namespace

String TRTFHtmlFilter::Filter(const String& Fragment, THtmlFilterOutput Output) {
  // Has the same length as Fragment, so positions found in it also hold in the original text.
  const String lower = Lowered(Fragment);
  std::u16string_view rest = Fragment;
  if (!FDropping.empty()) {
    // The dropped element's content runs on from an earlier group.
    const size_t end = lower.find(u"</" + FDropping);
    // No end tag yet: the whole fragment belongs to the dropped element, and FDropping stays set
    // for the next call.
    if (end == String::npos) return {};
    const size_t close = lower.find(u'>', end);
    // With "script" being dropped, "x</script>b" has its end tag at 1 and the bracket at 9, which
    // leaves "b". An end tag without a bracket leaves nothing.
    rest = close == String::npos ? std::u16string_view() : rest.substr(close + 1);
    FDropping.clear();
  }
  const String text(rest);
  // The remaining text is a tail of the fragment, so the tail of equal length is its lowered form.
  const std::u16string_view restLower = std::u16string_view(lower).substr(lower.size() - text.size());
  THtmlParser parser(THtBorrowedText{text});
  parser.IgnoreMetaEncoding = true;
  TFastString out(1024);
  while (parser.NextItem()) {
    if (parser.TagType == htScript || parser.TagType == htStyle) {
      // A script or style whose end tag is not in this group drops what follows too.
      const String tag = parser.TagType == htScript ? u"script" : u"style";
      // The last opening tag decides. In "<script>a</script><script>b" it stands at 18 with no end
      // tag after it, so dropping begins.
      const size_t start = restLower.rfind(u"<" + tag);
      if (start != String::npos && restLower.find(u"</" + tag, start) == String::npos) FDropping = tag;
      continue;
    }
    if (parser.TagType == htComment || parser.TagType == htDirective || parser.TagType == htCData ||
        parser.TagType == htCustom)
      continue;
    if (parser.Tag.empty()) {
      // Text inside a dropped element; the tags there are passed over further down.
      if (!FDropping.empty()) continue;
      // Text-only output is not markup, so the text goes out without entity encoding.
      if (Output == THtmlFilterOutput::TextOnly)
        out.Add(parser.Value);
      else
        out.Add(HtEncodeEntities(parser.Value));
      continue;
    }
    const String tag = Lowered(parser.Tag);
    if (!FDropping.empty()) {
      // The end tag that stops the dropping is itself not written.
      if (parser.IsCloseTag && tag == FDropping) FDropping.clear();
      continue;
    }
    if (IsOneOf(tag, kDroppedWithContent)) {
      // A stray end tag or a self-closed tag has no content to wait for, so it is left out without
      // starting a drop.
      if (!parser.IsCloseTag && !parser.TagClosed) FDropping = tag;
      continue;
    }
    // Comes after the dropping tests, so that text-only output also loses the content of elements
    // such as title and select.
    if (Output == THtmlFilterOutput::TextOnly) continue;
    // Tags with a namespace prefix, such as o:p, vanish and leave their content. Without this test
    // they would be shown as escaped text.
    if (tag.find(u':') != String::npos || IsOneOf(tag, kDroppedTags)) continue;
    if (IsOneOf(tag, kKeptElements))
      WriteKeptTag(parser, tag, out);
    else
      WriteEscapedTag(parser, tag, out);
  }
  return out.AsString();
}

}  // namespace vyk
