#include "vyk/htmlpars/HtmlParser.h"

#include <string>

#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NameCache.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htmlpars/StringRec.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

// Names shorter than this share one string through the parser's dictionaries.
constexpr size_t kSharedNameLimit = 16;
// Deliberately small at first: most documents use a few dozen names, the tables grow
// for more, and a parse of a short text should not cost kilobytes of empty slots.
constexpr int64_t kTagListCapacity = 32;
constexpr int64_t kAttrListCapacity = 32;

char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(A[i]) != AsciiLower(B[i])) return false;
  return true;
}


// An attribute name as it can be written back: code units up to the space that lead
// it would be read as blanks, and slashes at either end as a self-closing mark. Empty
// when nothing is left; such an attribute is dropped.
std::u16string_view ValidAttributeName(std::u16string_view Name) {
  size_t b = 0, e = Name.size();
  while (b < e && (Name[b] <= u' ' || Name[b] == u'/')) ++b;
  while (e > b && Name[e - 1] == u'/') --e;
  return Name.substr(b, e - b);
}

bool HasAsciiCapital(std::u16string_view S) {
  for (char16_t c : S)
    if (c >= u'A' && c <= u'Z') return true;
  return false;
}

String IntText(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

// An unquoted value as it is stored: U+0000 reads as U+FFFD there, as it does in text
// and quoted values.
String UnquotedValue(String Value) {
  for (size_t at = Value.find(u'\0'); at != String::npos; at = Value.find(u'\0', at + 1)) Value[at] = 0xFFFD;
  return Value;
}

}  // namespace

THtmlParser::THtmlParser(const String& s, bool AXMLMode)
    : Tokenizer(std::make_unique<THTMLTokenizer>(s, AXMLMode)),
      FXMLMode(AXMLMode),
      FCaseSensitive(AXMLMode),
      IncorrectStack(std::make_unique<THtObjectList>(false)),
      FAttrNames(std::make_unique<THtNameCache>()) {
  Start(s, AXMLMode);
}

THtmlParser::THtmlParser(String&& s, bool AXMLMode)
    : Tokenizer(std::make_unique<THTMLTokenizer>(std::move(s), AXMLMode)),
      FXMLMode(AXMLMode),
      FCaseSensitive(AXMLMode),
      IncorrectStack(std::make_unique<THtObjectList>(false)),
      FAttrNames(std::make_unique<THtNameCache>()) {
  Start(Tokenizer->Parser().Text(), AXMLMode);
}

THtmlParser::THtmlParser(THtBorrowedText s, bool AXMLMode)
    : Tokenizer(std::make_unique<THTMLTokenizer>(s, AXMLMode)),
      FXMLMode(AXMLMode),
      FCaseSensitive(AXMLMode),
      IncorrectStack(std::make_unique<THtObjectList>(false)),
      FAttrNames(std::make_unique<THtNameCache>()) {
  Start(s.Text, AXMLMode);
}

void THtmlParser::Start(std::u16string_view s, bool AXMLMode) {
  // A UTF-8 byte order mark that was read as Windows-1251 text.
  if (s.size() > 3 && s[0] == 0x043F && s[1] == 0x00BB && s[2] == 0x0457) {
    Tokenizer->Parser().Skip(3);
    ChangeEncoding(heUTF8, 0);
  }
  if (s.size() > 1 && s[0] == 0xFEFF) Tokenizer->Parser().Skip(1);
  Tokenizer->XMLMode = AXMLMode;
  TagList = std::make_unique<THtObjectDictionary>(kTagListCapacity, true, THtStringRec::KeyOf);
  AttrList = std::make_unique<THtObjectDictionary>(kAttrListCapacity, true, THtStringRec::KeyOf);
  if (!AXMLMode) TagList->AddObject(new THtStringRec(u"*"));
  Tokenizer->TagList = TagList.get();
}

THtmlParser::~THtmlParser() = default;

int32_t* THtOpenTags::Counter(THtTagInfo Info, std::u16string_view Tag) {
  if (Info.Id != tagUnknown) return &FKnown[Info.Id];
  auto hit = FCounts.find(Tag);
  if (hit == FCounts.end()) hit = FCounts.emplace(String(Tag), 0).first;
  return &hit->second;
}

bool THtOpenTags::MayBeOpen(THtTagInfo Info, std::u16string_view Tag) const {
  if (Info.Id != tagUnknown) return FKnown[Info.Id] > 0;
  const auto hit = FCounts.find(Tag);
  return hit != FCounts.end() && hit->second > 0;
}

void THtmlParser::SetCaseSensitive(bool Value) {
  FCaseSensitive = Value;
  Tokenizer->CaseSensitive = Value;
}

String THtmlParser::LowerName(std::u16string_view Name) const {
  String result(Name);
  if (!FCaseSensitive)
    for (char16_t& c : result) c = AsciiLower(c);
  return result;
}

void THtmlParser::ReplaceRest(String&& Text) { Tokenizer->Parser().Adopt(std::move(Text)); }

bool THtmlParser::NextItem() {
  if (RepeatCurrent) {
    RepeatCurrent = false;
    return true;
  }
  THTMLTokenizer& t = *Tokenizer;
  bool endTag = false;
  FTagStart = t.Parser().PTail();
  const bool plainTag = PlainTagScan && t.ReadPlainTagStart(endTag);
  if (!plainTag) t.NextToken(true);
  if (Attributes && Attributes->Count() > 0) Attributes->Clear();
  Tag.clear();
  TagInfo = {};
  Value.clear();
  TagClosed = false;
  IsCloseTag = false;

  if (plainTag) {
    IsCloseTag = endTag;
    TakeTag();
  } else {
    bool complete = false;
    while (!t.AtEnd && !complete) {
      switch (t.Token.CType) {
        case htString:
          // Text that was only U+0000, which text drops, is no item.
          if (t.Token.Name.empty() && !t.InTag) {
            t.NextToken(true);
            break;
          }
          [[fallthrough]];
        case htScript:
        case htStyle:
        case htComment:
        case htDirective:
        case htCData:
        case htCustom:
          TagType = t.Token.CType;
          // Swapped, not copied: the token's text is read anew by the next token.
          Value.swap(t.Token.Name);
          TagClosed = true;
          // A '<' '/' that led to no name must not make this item an end tag.
          IsCloseTag = false;
          complete = true;
          break;
        case htTagStart:
          // Deliberately reset: in "</<p>" only the second '<' starts the tag.
          IsCloseTag = false;
          FTagStart = t.Parser().Text().data() + t.Token.StartPos;
          if (!t.NextToken(false) || t.AtEnd) return false;
          if (t.Token.CType == htTagClose) {
            IsCloseTag = true;
            if (!t.NextToken(false) || t.AtEnd) return false;
          }
          if (t.Token.CType == htIdent) {
            TakeTag();
            complete = true;
          }
          // Otherwise the token is looked at again.
          break;
        default:
          t.NextToken(true);
          break;
      }
    }
  }
  StartPos = t.Token.StartPos;
  if (t.RawTextStart >= 0) {
    if (!FXMLMode && !IgnoreMetaEncoding && !FEncodingProcessed) MetaCharsetInRawText(t.RawTextStart, t.RawTextEnd);
    t.RawTextStart = t.RawTextEnd = -1;
  }
  return !t.AtEnd;
}

void THtmlParser::TakeTag() {
  THTMLTokenizer& t = *Tokenizer;
  if (const THtStringRec* record = t.Token.NameRecord;
      record && record->PlainTagName && record->Value == t.Token.Name) {
    // A name from the tag list as it is kept: its record knows its lists.
    Tag.assign(record->Value);
    TagInfo = record->TagInfo;
  } else {
    Tag.assign(t.Token.Name);
    if (!FCaseSensitive && HasAsciiCapital(Tag))
      for (char16_t& c : Tag) c = AsciiLower(c);
    // Slashes that end a name would read back as a self-closing mark.
    while (Tag.size() > 1 && Tag.back() == u'/') Tag.pop_back();
    TagInfo = HtTagInfo(Tag);
  }
  TagType = htIdent;
  ReadAttributes();
  // Raw text follows only the start tag of its own element ("<a b=c<title>" is no title),
  // and inside svg a title holds markup, as in the standard's foreign content (script
  // and style stay raw there too).
  if (t.RawTextPending() && (IsCloseTag || !SameTextAscii(Tag, t.PendingRawTag()) ||
                             (OpenTags.MayBeOpen(tagSvg) && !OpenTags.MayBeOpen(tagForeignobject))))
    t.CancelRawText();
  if (!FXMLMode && !IsCloseTag) {
    if (!TagClosed && (TagInfo.Id == tagStyle || TagInfo.Id == tagScript)) ReadRawElement();
    if (!IgnoreMetaEncoding && TagInfo.Id == tagMeta) MetaCharset();
  }
}

// Attributes past the limit are read and dropped: a tag of a million attributes
// costs its reading, not a million stored entries. The first value of a name wins,
// so repeats past the limit would mostly be dropped anyway.
void THtmlParser::KeepAttribute(THtAttribute&& Attribute) {
  if (FReadAttributes.size() < static_cast<size_t>(kHtMaxAttributesPerElement))
    FReadAttributes.push_back(std::move(Attribute));
}

void THtmlParser::ReadAttributes() {
  FReadAttributes.clear();
  ReadAttributeTokens();
  // WHATWG HTML, 13.2.5: an end tag's attributes are read as a start tag's are (a '>'
  // in a quoted value does not end the tag) and then dropped.
  if (IsCloseTag) FReadAttributes.clear();
  if (FReadAttributes.empty()) return;
  if (!Attributes) Attributes = std::make_unique<THtAttributes>(FCaseSensitive);
  Attributes->AssignRead(FReadAttributes, THtRepeatedNames::FirstValueWins);
}

const String& THtmlParser::AttributeName(std::u16string_view Raw) {
  std::u16string_view name = ValidAttributeName(Raw);
  if (!FCaseSensitive && HasAsciiCapital(name) && name.find(u'{') == std::u16string_view::npos) {
    FAttrname.assign(name);
    for (char16_t& c : FAttrname) c = AsciiLower(c);
    name = FAttrname;
  }
  // Names of attributes that will be dropped are not kept in the shared names.
  if (name.empty() || name.size() >= kSharedNameLimit ||
      FReadAttributes.size() >= static_cast<size_t>(kHtMaxAttributesPerElement)) {
    if (name.data() != FAttrname.data()) FAttrname.assign(name);
    return FAttrname;
  }
  return FAttrNames->Intern(*AttrList, name);
}

// Mirrors the token loop below token by token for names, '=', quoted and plain values,
// blanks, '/' and '>'; anything else (a '<', a value glued to more tokens, the end of
// the text, a raw script or style after the '>') is left to the token loop from the
// start of the token or attribute where it was met.
bool THtmlParser::ScanPlainAttributes() {
  THTMLTokenizer& t = *Tokenizer;
  TStringParser& sp = t.Parser();
  const char16_t* const end = sp.PEnd();
  const uint8_t* const inTag = HtCharClassTable[1];
  const auto classOf = [inTag](char16_t c) { return c < 256 ? inTag[c] : uint8_t(ccOther); };
  const auto handOver = [&sp](const char16_t* At) {
    sp.MoveTo(At);
    return false;
  };
  // Inside a tag a token read without strings steps over the quotes before it.
  const auto skipQuotes = [end](const char16_t* p) {
    while (p < end && (*p == u'"' || *p == u'\'')) ++p;
    return p;
  };
  const auto skipBlankTokens = [&](const char16_t* p) {
    while (p < end && classOf(*p) == ccBlank)
      while (p < end && *p <= u' ') ++p;
    return p;
  };
  // The end of an identifier token from its first code unit on.
  const auto identEnd = [end, inTag](const char16_t* p) {
    for (++p; p < end; ++p) {
      const char16_t c = *p;
      if (c == u'/') {
        if (p + 1 < end && p[1] == u'>') break;
      } else if (c == 0 || (c < 256 && inTag[c] > ccName)) {
        break;
      }
    }
    return p;
  };
  const char16_t* q = sp.PTail();
  for (;;) {
    const char16_t* const tokenStart = q;
    q = skipQuotes(q);
    if (q >= end) return handOver(tokenStart);
    switch (classOf(*q)) {
      case ccBlank:
        while (q < end && *q <= u' ') ++q;
        continue;
      case ccSlash:
        TagClosed = true;
        t.ClearLastTag();
        ++q;
        continue;
      case ccEq:
        ++q;
        continue;
      case ccGreater:
        if (t.RawTextFollows()) return handOver(tokenStart);
        // The token starts where its quotes start.
        sp.MoveTo(tokenStart);
        t.Token.StartPos = sp.Pos() - 1;
        sp.MoveTo(q + 1);
        t.Token.EndPos = sp.Pos() - 1;
        t.Token.CType = htTagEnd;
        t.Token.Name.clear();
        t.InTag = false;
        return true;
      case ccLess:
      case ccQuote:
        return handOver(tokenStart);
      default:
        break;
    }
    const char16_t* const nameEnd = identEnd(q);
    // The tokens after the name up to '=', or the one looked at next (at, its quotes
    // included).
    const char16_t* p = nameEnd;
    const char16_t* at;
    for (;;) {
      at = p;
      p = skipQuotes(p);
      if (p >= end) return handOver(tokenStart);
      if (classOf(*p) != ccBlank) break;
      while (p < end && *p <= u' ') ++p;
    }
    if (*p == u'<') return handOver(tokenStart);
    const String& name = AttributeName(std::u16string_view(q, static_cast<size_t>(nameEnd - q)));
    if (*p != u'=') {
      if (!name.empty()) KeepAttribute(THtAttribute{name, name, true});
      q = at;
      continue;
    }
    const char16_t* v = skipBlankTokens(p + 1);
    if (v >= end || *v == u'<') return handOver(tokenStart);
    const uint8_t valueClass = classOf(*v);
    // The token loop raises here in XML mode.
    if ((FXMLMode && valueClass != ccQuote) || valueClass == ccSlash) return handOver(tokenStart);
    if (valueClass == ccQuote) {
      sp.MoveTo(v);
      String value;
      t.ReadQuotedTo(value);
      q = sp.PTail();
      if (q >= end) return handOver(tokenStart);
      if (!name.empty()) KeepAttribute(THtAttribute{name, std::move(value), false});
      continue;
    }
    if (valueClass == ccEq || valueClass == ccGreater) {
      // No value: nothing is stored, and that token is looked at next.
      q = v;
      continue;
    }
    const char16_t* const valueEnd = identEnd(v);
    const char16_t* const after = skipQuotes(valueEnd);
    if (after >= end) return handOver(tokenStart);
    const uint8_t afterClass = classOf(*after);
    // Anything but a blank or '>' is glued to the value.
    if (afterClass != ccBlank && afterClass != ccGreater) return handOver(tokenStart);
    if (!name.empty()) KeepAttribute(THtAttribute{name, UnquotedValue(String(v, valueEnd)), false});
    q = valueEnd;
  }
}

void THtmlParser::ReadAttributeTokens() {
  THTMLTokenizer& t = *Tokenizer;
  if (PlainTagScan && ScanPlainAttributes()) return;
  t.NextToken(false);
  while (!t.AtEnd) {
    switch (t.Token.CType) {
      case htIdent: {
        FAttrname = AttributeName(t.Token.Name);
        do {
          t.NextToken(false);
        } while (!t.AtEnd && (t.Token.CType == htSpace || t.Token.CType == htComment || t.Token.CType == htDirective));
        if (!t.AtEnd && t.Token.CType == htEq) {
          ReadAttributeValue();
        } else if (!FAttrname.empty()) {
          KeepAttribute({FAttrname, FAttrname, true});
        }
        break;
      }
      case htTagStart:
        // A '<' inside a tag ends it; it is read again as the next item's start.
        t.Parser().Back();
        return;
      case htTagEnd:
        return;
      case htTagClose:
        TagClosed = true;
        t.NextToken(false);
        break;
      case htScript:
      case htStyle:
        // A '>' after a value that only named the element ("<a b=c<style>") ends the
        // tag; the text after it reads on normally, from just after the '>'.
        if (Tag != (t.Token.CType == htScript ? u"script" : u"style")) {
          t.Parser().MoveTo(t.Parser().Text().data() + t.Token.StartPos + 1);
          return;
        }
        // The tokenizer read the element's raw text after its '>'.
        Value.swap(t.Token.Name);
        TagType = t.Token.CType;
        TagClosed = true;
        return;
      default:
        t.NextToken(false);
        break;
    }
  }
}

// The cursor token is the '=' after FAttrname.
void THtmlParser::ReadAttributeValue() {
  THTMLTokenizer& t = *Tokenizer;
  auto skipping = [&](auto&& Skip) {
    while (!t.AtEnd && Skip(t.Token.CType)) t.NextToken(true);
  };
  t.NextToken(true);
  skipping([](THTMLTokenType c) { return c == htSpace || c == htComment; });
  if (FXMLMode && (t.AtEnd || t.Token.CType != htString)) {
    TStringParser& sp = t.Parser();
    throw EHtmlParserException(platform::FormatString(u"Attribute %s value expected but %s found. Line %s position %s",
                                                      {FAttrname, t.AtEnd ? String() : t.Token.Name,
                                                       IntText(sp.Line()), IntText(sp.Pos())}));
  }
  if (!t.AtEnd && t.Token.CType == htTagClose) {
    FAttrvalue.assign(1, u'/');
    t.NextToken(false);
  } else {
    FAttrvalue.clear();
    skipping([](THTMLTokenType c) { return c == htSpace || c == htComment || c == htDirective; });
  }
  if (t.AtEnd || (t.Token.CType != htIdent && t.Token.CType != htString)) return;
  if (FAttrvalue.empty()) FAttrvalue.swap(t.Token.Name);
  else FAttrvalue += t.Token.Name;
  if (t.Token.CType == htString) {
    t.NextToken(false);
  } else {
    // An unquoted value: glue on what follows up to a blank or the tag's end.
    for (;;) {
      t.NextToken(false);
      if (t.AtEnd) break;
      const THTMLTokenType c = t.Token.CType;
      if (c == htSpace || c == htTagEnd || c == htScript || c == htStyle) break;
      if (c == htTagClose) FAttrvalue += u'/';
      else if (c == htEq) FAttrvalue += u'=';
      else if (c == htTagStart) FAttrvalue += u'<';
      else FAttrvalue += t.Token.Name;
    }
  }
  // The first occurrence of a name wins (THtRepeatedNames::FirstValueWins).
  if (!FAttrname.empty()) KeepAttribute({FAttrname, UnquotedValue(std::move(FAttrvalue)), false});
}

// A script or style start tag whose raw text the tokenizer did not capture: the
// text runs up to the element's end tag.
void THtmlParser::ReadRawElement() {
  THTMLTokenizer& t = *Tokenizer;
  TagClosed = true;
  // Deliberately typed as the raw element it now is, so the tree keeps its text.
  TagType = Tag == u"script" ? htScript : htStyle;
  for (;;) {
    t.NextToken(true);
    if (t.AtEnd) break;
    if (SameTextAscii(t.Token.Name, Tag)) break;
    const THTMLTokenType c = t.Token.CType;
    if (c == htString || c == htStyle || c == htCData) Value += t.Token.Name;
  }
  while (!t.AtEnd && t.Token.CType != htTagEnd) t.NextToken(true);
  // The body as the tokenizer keeps a raw one, so that it reads back the same.
  Value = TagType == htScript ? HtScriptBodyText(Value) : HtStyleBodyText(Value);
}

}  // namespace vyk
