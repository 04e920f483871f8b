// Readable dumps of the RTF reader's stages: token streams and paragraph lists.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/rtf/RTFParaWriter.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htoffice/rtf/RTFTokenizer.h"

namespace tests::rtf {

inline std::vector<uint8_t> Bytes(std::string_view Text) { return {Text.begin(), Text.end()}; }

inline std::string Utf8(const platform::String& Text) { return platform::StringToUtf8(Text); }

// Text with control characters and non-ASCII characters as \uXXXX, so that dumps
// stay readable ASCII.
inline std::string Visible(const platform::String& Text) {
  std::string out;
  for (char16_t c : Text) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

inline std::string TokenLine(const vyk::TRTFToken& T) {
  switch (T.Kind) {
    case vyk::rtkGroupOpen:
      return "{";
    case vyk::rtkGroupClose:
      return "}";
    case vyk::rtkText:
      return "text \"" + Visible(T.Text) + "\"";
    case vyk::rtkChar:
      return "char \"" + Visible(T.Text) + "\"";
    case vyk::rtkControlWord:
      return "word " + Utf8(T.Text) + (T.Param == -1 ? std::string() : " " + std::to_string(T.Param));
    case vyk::rtkControlSymbol:
      return "symbol \"" + Visible(T.Text) + "\"";
    case vyk::rtkSemicolon:
      return ";";
  }
  return "?";
}

// One line per token, up to Limit tokens.
inline std::string TokenDump(std::string_view Rtf, size_t Limit = 100000) {
  vyk::TRTFTokenizer tokenizer(Bytes(Rtf));
  std::string out;
  for (size_t n = 0; n < Limit && tokenizer.Next(); ++n) out += TokenLine(tokenizer.FToken) + "\n";
  return out;
}

inline std::string StateLine(const vyk::TRTFState& S) {
  std::string out = "    state";
  if (!S.ParaStyle.AsString().empty()) out += " para{" + Utf8(S.ParaStyle.AsString()) + "}";
  if (!S.CharStyle.AsString().empty()) out += " char{" + Utf8(S.CharStyle.AsString()) + "}";
  if (S.InTable) out += " intable";
  if (S.CellEnd) out += " cellend";
  if (S.RowEnd) out += " rowend";
  if (S.CodePage) out += " cp" + std::to_string(S.CodePage);
  return out + "\n";
}

inline std::string ParaListDump(const char* Name, const vyk::TRTFParaList& Paras) {
  std::string out = std::string(Name) + ": " + std::to_string(Paras.Count()) + " paragraphs\n";
  for (int32_t i = 0; i < Paras.Count(); ++i) {
    const vyk::TRTFPara& p = *Paras.Para(i);
    out += "  " + std::to_string(i) + (p.Raw ? " raw" : "") + (p.IsRowDef ? " rowdef" : "") + " \"" +
           Visible(p.Text) + "\"\n";
    if (p.IsRowDef)
      for (const vyk::TRTFCellProp& c : p.Cells)
        out += "    cell right " + std::to_string(c.Right) + " width " + std::to_string(c.Width) + " type " +
               std::to_string(c.WidthType) + (c.VMerge ? " vmerge" : "") + "\n";
    if (p.State) out += StateLine(*p.State);
  }
  return out;
}

// The body's paragraphs, then title and author when set.
inline std::string ProcessorDump(vyk::TRTFProcessor& P) {
  std::string out = ParaListDump("body", P.FMainDest->Paras);
  const vyk::TRTFDocument& doc = *P.FDocument;
  if (!doc.Title.empty()) out += "title \"" + Visible(doc.Title) + "\"\n";
  if (!doc.Author.empty()) out += "author \"" + Visible(doc.Author) + "\"\n";
  if (!doc.Keywords.empty()) out += "keywords \"" + Visible(doc.Keywords) + "\"\n";
  return out;
}

// Parses the text and ends the last paragraph, as the document does.
inline std::unique_ptr<vyk::TRTFProcessor> Parsed(std::string_view Rtf,
                                                  vyk::TRTFTextMode Mode = vyk::TRTFTextMode::Html) {
  auto p = std::make_unique<vyk::TRTFProcessor>(Bytes(Rtf), Mode);
  p->Parse();
  p->EndPara();
  return p;
}

// The HTML of the body's paragraphs, joined by "|".
inline std::string BodyText(vyk::TRTFProcessor& P) {
  std::string out;
  for (int32_t i = 0; i < P.FMainDest->Paras.Count(); ++i) {
    if (i) out += "|";
    out += Utf8(P.FMainDest->Paras.Para(i)->Text);
  }
  return out;
}

// The body's HTML as the document writes it: lists linked, then the paragraphs.
inline std::string BodyHtml(std::string_view Rtf) {
  const auto p = Parsed(Rtf);
  vyk::LinkRtfLists(*p, *p->FMainDest);
  vyk::TFastString out;
  vyk::WriteRtfParagraphs(*p, *p->FMainDest, out);
  return Utf8(out.AsString());
}

// How often Part occurs in Text, overlaps included.
inline size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

}  // namespace tests::rtf
