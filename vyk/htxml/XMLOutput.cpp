// Writing a THtXMLNode tree as XML text: compact and indented, as UTF-16 text or as
// UTF-8 bytes, and to files.
#include "vyk/htxml/XMLOutput.h"

#include <array>

#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htutils/TextFiles.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Serializes a node tree into a growing buffer, as UTF-16 or UTF-8, compact or indented. The
// node's writer methods create the buffer, add any prologue and run a recursive writer, which
// emits start tag, attributes, content, children and end tag in that order. The recursive writers
// pass text through a two-step escape: HtXMLEncodeLength tells whether anything has to change, and
// HtEncodeXML builds a new string only if so. Both steps consult the table built here at compile
// time, so measuring and escaping must be changed together.
constexpr std::array<uint8_t, 256> MakeEncodeTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c)
    if (c != 0x09 && c != 0x0A && c != 0x0D) table[c] = kHtXMLDropped;
  // An entry is the length of the reference minus the one code unit it replaces: "&amp;" has 5
  // units, so '&' adds 4. It must match the text HtEncodeXML writes.
  table['&'] = 4;
  table['"'] = 5;
  table['<'] = 3;
  table['>'] = 3;
  table[0xA0] = 5;
  return table;
}

constexpr std::array<uint8_t, 256> kEncodeTable = MakeEncodeTable();

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

const THtXMLNode* ChildAt(const THtXMLNode* N, int32_t Index) {
  return static_cast<const THtXMLNode*>(N->ChildNodeList()->GetNode(Index));
}

// Decides whether an end tag gets its own line. Comments, processing instructions and CDATA
// sections do not count, as their types differ from htIdent.
bool HasElementChild(const THtXMLNode* N) {
  for (int32_t i = 0; i < N->Count(); ++i)
    if (ChildAt(N, i)->TagType == htIdent) return true;
  return false;
}

// "--" may not appear inside an XML comment, nor may the comment end with '-':
// a space goes between such hyphens so that the output stays well-formed.
String CommentText(const String& S) {
  if (S.find(u"--") == String::npos && (S.empty() || S.back() != u'-')) return S;
  String result;
  result.reserve(S.size() + 4);
  for (size_t i = 0; i < S.size(); ++i) {
    result += S[i];
    // Looking at the input rather than the result handles runs of hyphens: "a--" becomes "a- - ",
    // with one space between the two and one after the last.
    if (S[i] == u'-' && (i + 1 == S.size() || S[i + 1] == u'-')) result += u' ';
  }
  return result;
}

// Comments, processing instructions and CDATA sections; false for other types.
bool WriteSpecial(const THtXMLNode* N, TFastString& FS) {
  switch (N->TagType) {
    case htComment:
      FS.Add(u"<!--").Add(CommentText(N->Content())).Add(u"-->");
      return true;
    case htDirective:
      FS.Add(u"<?").Add(N->Content()).Add(u"?>");
      return true;
    case htCData:
      FS.Add(u"<![CDATA[").Add(N->Content()).Add(u"]]>");
      return true;
    default:
      return false;
  }
}

bool WriteSpecialUTF8(const THtXMLNode* N, TFastRawString& FS) {
  switch (N->TagType) {
    case htComment:
      FS.Add("<!--").AddUTF8(CommentText(N->Content())).Add("-->");
      return true;
    case htDirective:
      FS.Add("<?").AddUTF8(N->Content()).Add("?>");
      return true;
    case htCData:
      FS.Add("<![CDATA[").AddUTF8(N->Content()).Add("]]>");
      return true;
    default:
      return false;
  }
}

// An answer of -1 also takes the escaping branch, because something has to be dropped. HtEncodeXML
// then measures once more, since -1 is its request to do so.
void WriteEscaped(const String& Text, TFastString& FS) {
  const int32_t extra = HtXMLEncodeLength(Text);
  if (extra == 0)
    FS.Add(Text);
  else
    FS.Add(HtEncodeXML(Text, extra));
}

void WriteEscapedUTF8(const String& Text, TFastRawString& FS) {
  const int32_t extra = HtXMLEncodeLength(Text);
  if (extra == 0)
    FS.AddUTF8(Text);
  else
    FS.AddUTF8(HtEncodeXML(Text, extra));
}

// Two spaces per level: Depth 2 gives CR, LF and four spaces.
void LineBreak(int32_t Depth, TFastString& FS) {
  FS.Add2Char(u'\r', u'\n');
  FS.AddSpaces(2 * Depth);
}

void LineBreakUTF8(int32_t Depth, TFastRawString& FS) {
  FS.Add2Char('\r', '\n');
  FS.AddSpaces(2 * Depth);
}

void WriteCompact(const THtXMLNode* N, TFastString& FS) {
  if (WriteSpecial(N, FS)) return;
  // Tests that a list exists, not that it holds anything: an element with an empty list gets
  // separate start and end tags below, not the short form.
  const bool hasList = N->ChildNodeList() != nullptr;
  // Whitespace between child elements is layout, not content.
  const bool writeContent = !N->Content().empty() && !(hasList && HtIsBlank(N->Content()));
  if (N->Tag().empty()) {
    if (writeContent) WriteEscaped(N->Content(), FS);
    return;
  }
  FS.AddChar(u'<').Add(N->Tag());
  if (N->Attributes()) N->Attributes()->FastAsString(FS);
  if (!hasList && N->Content().empty()) {
    FS.Add2Char(u'/', u'>');
    return;
  }
  FS.AddChar(u'>');
  if (writeContent) WriteEscaped(N->Content(), FS);
  for (int32_t i = 0; i < N->Count(); ++i) WriteCompact(ChildAt(N, i), FS);
  FS.Add2Char(u'<', u'/').Add(N->Tag()).AddChar(u'>');
}

void WriteIndented(const THtXMLNode* N, int32_t Depth, TFastString& FS) {
  if (N->Tag().empty()) {
    if (!WriteSpecial(N, FS)) WriteEscaped(N->Content(), FS);
    return;
  }
  // Children find their parent set and start on a new line; the node that FormattedCode starts
  // from has its parent cleared and does not.
  if (N->Parent()) LineBreak(Depth, FS);
  FS.AddChar(u'<').Add(N->Tag());
  if (N->Attributes()) N->Attributes()->FastAsString(FS);
  if (!N->ChildNodeList() && N->Content().empty()) {
    FS.Add2Char(u'/', u'>');
    return;
  }
  FS.AddChar(u'>');
  if (!HtIsBlank(N->Content())) WriteEscaped(N->Content(), FS);
  for (int32_t i = 0; i < N->Count(); ++i) WriteIndented(ChildAt(N, i), Depth + 1, FS);
  // An element without element children keeps its end tag right behind its content, so no line
  // break is added to its text.
  if (HasElementChild(N)) LineBreak(Depth, FS);
  FS.Add2Char(u'<', u'/').Add(N->Tag()).AddChar(u'>');
}

void WriteUTF8(const THtXMLNode* N, int32_t Depth, bool Indent, TFastRawString& FS) {
  if (N->Tag().empty()) {
    if (!WriteSpecialUTF8(N, FS)) WriteEscapedUTF8(N->Content(), FS);
    return;
  }
  // There is no parent test here, so the starting node also gets a line break when indenting.
  if (Indent) LineBreakUTF8(Depth, FS);
  FS.AddChar('<').AddUTF8(N->Tag());
  if (N->Attributes()) N->Attributes()->FastAsUTF8String(FS);
  if (!N->ChildNodeList() && N->Content().empty()) {
    FS.Add2Char('/', '>');
    return;
  }
  FS.AddChar('>');
  if (!N->Content().empty()) WriteEscapedUTF8(N->Content(), FS);
  for (int32_t i = 0; i < N->Count(); ++i) WriteUTF8(ChildAt(N, i), Depth + 1, Indent, FS);
  if (Indent && HasElementChild(N)) LineBreakUTF8(Depth, FS);
  FS.Add2Char('<', '/').AddUTF8(N->Tag()).AddChar('>');
}

void WriteProcessingInstructions(const std::vector<String>* PIs, TFastString& FS) {
  if (!PIs) return;
  for (const String& pi : *PIs) FS.Add2Char(u'<', u'?').Add(pi).Add(u"?>\r\n");
}

}  // namespace

int32_t HtXMLEncodeLength(std::u16string_view S) {
  int32_t extra = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c < 256) {
      const uint8_t entry = kEncodeTable[c];
      // One dropped unit settles the answer, so the rest of S is not measured.
      if (entry == kHtXMLDropped) return -1;
      extra += entry;
    } else if (IsHighSurrogate(c) && i + 1 < S.size() && IsLowSurrogate(S[i + 1])) {
      // A pair takes 2 units and its reference 10 ("&#x", six digits, ";"), so 8 are added. The
      // second half is skipped so that it is not looked at again.
      extra += 8;
      ++i;
    } else if (c == 0xFFFE || c == 0xFFFF) {
      return -1;
    }
  }
  return extra;
}

String HtEncodeXML(const String& S, int32_t ExtraLen) {
  if (S.empty()) return S;
  if (ExtraLen == -1) ExtraLen = HtXMLEncodeLength(S);
  // A caller that passes 0 gets S back unescaped, so 0 is valid only as a measured result.
  if (ExtraLen == 0) return S;
  String result;
  // ExtraLen is still -1 here when something is dropped; the reserve then covers just S.size() and
  // the string grows as needed.
  result.reserve(S.size() + static_cast<size_t>(ExtraLen > 0 ? ExtraLen : 0));
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    switch (c) {
      case u'&':
        result += u"&amp;";
        continue;
      case u'<':
        result += u"&lt;";
        continue;
      case u'>':
        result += u"&gt;";
        continue;
      case u'"':
        result += u"&quot;";
        continue;
      case 0xA0:
        result += u"&#160;";
        continue;
      case 0xFFFE:
      case 0xFFFF:
        continue;
      default:
        break;
    }
    if (c < 256 && kEncodeTable[c] == kHtXMLDropped) continue;
    if (IsHighSurrogate(c) && i + 1 < S.size() && IsLowSurrogate(S[i + 1])) {
      // For example, D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600, written as
      // "&#x01F600;".
      const uint32_t code = (static_cast<uint32_t>(c) - 0xD800) * 0x400 + (S[i + 1] - 0xDC00) + 0x10000;
      result += u"&#x";
      // Starting at shift 20 yields exactly six digits, leading zeros included, which the fixed
      // count of 8 in HtXMLEncodeLength relies on.
      for (int shift = 20; shift >= 0; shift -= 4) result += kHex[(code >> shift) & 0xF];
      result += u';';
      ++i;
      continue;
    }
    result += c;
  }
  return result;
}

// --- THtXMLNode writers ---

String THtXMLNode::Code() const {
  TFastString fs;
  WriteProcessingInstructions(FProcessingInstructions.get(), fs);
  WriteCompact(this, fs);
  return fs.AsString();
}

String THtXMLNode::FormattedCode() {
  TFastString fs;
  WriteProcessingInstructions(FProcessingInstructions.get(), fs);
  // Without a parent the node itself gets no leading line break.
  THtNode* parent = FParent;
  // The node is changed for the duration of the call, which is why this method is not const; both
  // the normal and the exception path put the parent back.
  FParent = nullptr;
  try {
    WriteIndented(this, 0, fs);
  } catch (...) {
    FParent = parent;
    throw;
  }
  FParent = parent;
  return fs.AsString();
}

String THtXMLNode::InnerCode() const {
  if (FTag.empty()) return String();
  TFastString fs;
  fs.Add(FContent);
  for (int32_t i = 0; i < Count(); ++i) WriteCompact(ChildAt(this, i), fs);
  return fs.AsString();
}

std::string THtXMLNode::UTF8Code(bool AddHeader) const {
  TFastRawString fs;
  if (AddHeader) fs.Add(HtXMLUTF8Header).AddChar('\n');
  WriteUTF8(this, 0, false, fs);
  return fs.AsString();
}

std::string THtXMLNode::UTF8FormattedCode(bool AddHeader) const {
  TFastRawString fs;
  // No line feed follows the header, unlike in UTF8Code, because the indented writer begins with a
  // line break of its own.
  if (AddHeader) fs.Add(HtXMLUTF8Header);
  WriteUTF8(this, 0, true, fs);
  return fs.AsString();
}

void THtXMLNode::SaveToFileANSI(const String& FileName) const {
  HtSaveRawToFile(platform::StringToAnsi(Code()), FileName);
}

void THtXMLNode::SaveToFileUTF8(const String& FileName) const {
  // The UTF-8 byte order mark has to come first in the file, ahead of the XML declaration.
  HtSaveRawToFile("\xEF\xBB\xBF" + UTF8Code(true), FileName);
}

void THtXMLNode::SaveToFileUTF8Format(const String& FileName) const {
  HtSaveRawToFile("\xEF\xBB\xBF" + UTF8FormattedCode(true), FileName);
}

}  // namespace vyk
