// Corpus documents with running headers and footers, on paper: every package of the
// corpus's docx folder whose main part references a header or footer converts to a PDF
// whose sheet is its first section's (pdfinfo, within a point), and whose every page
// shows the text of the header and footer Word prints there (pdftotext page by page):
// a section's first-page band on its first page only, and only when the section asks
// for one (w:titlePg); even bands on even pages when the settings ask for them; a
// section without a band of its own takes the previous section's. What a page shows is
// read from the package's own parts here (the sections of word/document.xml, their
// relationships, the header and footer parts, word/settings.xml), not written down.
// A band's text shows once a page, though the markup writes a section's bands twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/CorpusRoad.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htxml/XMLNode.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using platform::String;
using vyk::THtXMLNode;

constexpr int32_t kShards = 3;

// A4 in points: the page rule's sheet when the first section gives no size.
constexpr double kA4Width = 595.28, kA4Height = 841.89;

// Files whose sheet is further from the first section's size than a point, and why.
struct TSizeSlack {
  const char* File;
  double Slack;
  const char* Reason;
};
constexpr TSizeSlack kSizeSlack[] = {
    {"docx_anchor_header_after_anchor.docx", 1.1,
     "11899 by 16838 twips (594.95 pt across) with paper code 9 is within 2 px of A4, so it is written as the "
     "named A4 sheet, whose PDF page box is in whole points (596 by 842)"},
};

// Files whose pages are known to lack some of their bands, and why. Their misses are
// counted, not failed, and the test fails once they show every band, so that the row goes.
struct TKnownBandFault {
  const char* File;
  const char* Reason;
};
constexpr TKnownBandFault kKnownBandFaults[] = {
    {"integration_stress004.docx",
     "its even header shows only its last words (\"در زندگی\"): the title stands after a right tab stop past the "
     "end of its right-to-left line, where the text layout wraps it (its page numbers now print in abjad from 1)"},
};

const char* KnownBandFault(const std::string& File) {
  for (const TKnownBandFault& k : kKnownBandFaults)
    if (File == k.File) return k.Reason;
  return nullptr;
}

// The text as compared: letter case folded, without blanks, bidirectional marks and
// zero-width characters (pdftotext adds and drops them), private-use characters (a
// symbol font's glyphs), brackets and asterisks (a right-to-left line mirrors them
// or moves them to its other end).
String Squeezed(std::u16string_view Text) {
  String out;
  for (char16_t c : vyk::AnsiLowerCase(Text)) {
    if (c <= u' ' || c == 0xA0 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
        (c >= 0x2066 && c <= 0x2069) || (c >= 0xE000 && c <= 0xF8FF))
      continue;
    if (String(u"()[]{}<>*").find(c) != String::npos) continue;
    out += c;
  }
  return out;
}

// A band's text in pieces: a field, a paragraph or a cell ends a piece, and a field's
// result (a page number, a date) is left out.
using TPieces = std::vector<String>;

bool Shows(const TPieces& Band, const String& Page) {
  for (const String& piece : Band)
    if (Page.find(piece) == String::npos) return false;
  return true;
}

size_t Count(const String& Text, const String& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != String::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

String Joined(const TPieces& Band) {
  String all;
  for (const String& piece : Band) all += piece;
  return all;
}

std::string Utf8(const TPieces& Band) {
  std::string out;
  for (const String& piece : Band) out += (out.empty() ? "" : " | ") + platform::StringToUtf8(piece);
  return out.empty() ? "(nothing)" : out;
}

const THtXMLNode* Child(const THtXMLNode* Node, std::u16string_view Local) {
  for (int32_t i = 0; Node && i < Node->Count(); ++i)
    if (const THtXMLNode* c = Node->GetNode(i); c->LocalName() == Local) return c;
  return nullptr;
}

const THtXMLNode* Find(const THtXMLNode* Node, std::u16string_view Local) {
  if (!Node) return nullptr;
  if (Node->LocalName() == Local) return Node;
  for (int32_t i = 0; i < Node->Count(); ++i)
    if (const THtXMLNode* found = Find(Node->GetNode(i), Local)) return found;
  return nullptr;
}

// An on/off property present and not switched off.
bool On(const THtXMLNode* Property) {
  if (!Property) return false;
  const String v = Property->GetAttribute(u"w:val");
  return v != u"0" && v != u"false" && v != u"off";
}

// A part of the package, none when it is missing.
std::unique_ptr<THtXMLNode> ReadPart(const fs::path& File, const std::string& Name) {
  const std::string xml = RunTool("(unzip -p '" + File.string() + "' '" + Name + "' 2>/dev/null || true)");
  if (xml.find('<') == std::string::npos) return nullptr;
  return THtXMLNode::Create(platform::Utf8ToString(xml));
}

class TBandReader {
 public:
  TPieces Read(const THtXMLNode* Root) {
    Walk(Root);
    End();
    return std::move(FPieces);
  }

 private:
  void End() {
    if (String s = Squeezed(FPiece); !s.empty()) FPieces.push_back(std::move(s));
    FPiece.clear();
  }
  void Walk(const THtXMLNode* Node) {
    const String local = Node->LocalName();
    // What Word does not print: a choice's fallback copy, deleted and moved-away text.
    if (local == u"Fallback" || local == u"del" || local == u"moveFrom") return;
    // Text after a tab (positional ones included) stands in a column of its own, which
    // the page's text may give apart.
    if (local == u"fldSimple" || local == u"tab" || local == u"ptab") {
      End();
      return;
    }
    if (local == u"fldChar") {
      const String type = Node->GetAttribute(u"w:fldCharType");
      if (type == u"begin") ++FFieldDepth;
      if (type == u"end" && FFieldDepth > 0) --FFieldDepth;
      End();
      return;
    }
    if (local == u"t" && FFieldDepth == 0 && (Node->Prefix() == u"w" || Node->Prefix() == u"m")) {
      FPiece += Node->GetValue();
      return;
    }
    for (int32_t i = 0; i < Node->Count(); ++i) Walk(Node->GetNode(i));
    if (local == u"p" || local == u"tc") End();
  }

  TPieces FPieces;
  String FPiece;
  int32_t FFieldDepth = 0;
};

struct TSection {
  bool TitlePage = false;
  double Width = 0, Height = 0;  // points; 0 without w:pgSz
  // "header default", "footer first" ... to the band's text.
  std::map<std::string, TPieces> Bands;
};

struct TPackage {
  bool EvenAndOdd = false;
  // The main part's text: a band's text found there may be on any page.
  String Body;
  std::vector<TSection> Sections;

  // The band of Kind ("header", "footer") and Type a section prints: its own, else the
  // nearest earlier section's; nothing when none has one.
  TPieces Band(size_t Section, const std::string& Kind, const std::string& Type) const {
    for (size_t s = Section + 1; s-- > 0;)
      if (const auto found = Sections[s].Bands.find(Kind + " " + Type); found != Sections[s].Bands.end())
        return found->second;
    return {};
  }
  // The type of band page Page (from 1) of Section prints, First when it is the
  // section's first page.
  std::string TypeOn(size_t Section, bool First, int32_t Page) const {
    if (First && Sections[Section].TitlePage) return "first";
    if (EvenAndOdd && Page % 2 == 0) return "even";
    return "default";
  }
};

void CollectSections(const THtXMLNode* Node, std::vector<const THtXMLNode*>& Out) {
  if (Node->LocalName() == u"sectPr") {
    Out.push_back(Node);
    return;
  }
  for (int32_t i = 0; i < Node->Count(); ++i) CollectSections(Node->GetNode(i), Out);
}

double TwipsToPoints(const THtXMLNode* Node, std::u16string_view Attribute) {
  return Node ? std::atof(platform::StringToUtf8(Node->GetAttribute(Attribute)).c_str()) / 20 : 0;
}

// The package's sections, or none when its main part references no header or footer.
TPackage ReadPackage(const fs::path& File) {
  TPackage package;
  const std::unique_ptr<THtXMLNode> document = ReadPart(File, "word/document.xml");
  if (!document || (!Find(document.get(), u"headerReference") && !Find(document.get(), u"footerReference")))
    return package;
  std::map<String, String> targets;
  if (const auto rels = ReadPart(File, "word/_rels/document.xml.rels"))
    if (const THtXMLNode* list = Find(rels.get(), u"Relationships"))
      for (int32_t i = 0; i < list->Count(); ++i)
        if (const THtXMLNode* r = list->GetNode(i); r->GetAttribute(u"TargetMode") != u"External")
          targets[r->GetAttribute(u"Id")] = r->GetAttribute(u"Target");
  if (const auto settings = ReadPart(File, "word/settings.xml"))
    package.EvenAndOdd = On(Find(settings.get(), u"evenAndOddHeaders"));
  package.Body = Joined(TBandReader().Read(document.get()));
  std::vector<const THtXMLNode*> sections;
  if (const THtXMLNode* body = Find(document.get(), u"body")) CollectSections(body, sections);
  for (const THtXMLNode* s : sections) {
    TSection section;
    section.TitlePage = On(Child(s, u"titlePg"));
    const THtXMLNode* size = Child(s, u"pgSz");
    section.Width = TwipsToPoints(size, u"w:w");
    section.Height = TwipsToPoints(size, u"w:h");
    for (int32_t i = 0; i < s->Count(); ++i) {
      const THtXMLNode* ref = s->GetNode(i);
      const String local = ref->LocalName();
      if (local != u"headerReference" && local != u"footerReference") continue;
      String type = ref->GetAttribute(u"w:type");
      if (type.empty()) type = u"default";
      TPieces text;
      if (const auto at = targets.find(ref->GetAttribute(u"r:id")); at != targets.end()) {
        const String target = at->second;
        const std::string name = platform::StringToUtf8(target.starts_with(u"/") ? target.substr(1) : u"word/" + target);
        if (const auto part = ReadPart(File, name)) text = TBandReader().Read(part.get());
      }
      section.Bands[(local == u"headerReference" ? "header " : "footer ") + platform::StringToUtf8(type)] = text;
    }
    package.Sections.push_back(std::move(section));
  }
  return package;
}

// pdftotext's text of each page.
std::vector<String> PageTexts(const fs::path& Pdf) {
  const std::string all = RunTool("pdftotext -enc UTF-8 '" + Pdf.string() + "' - 2>/dev/null");
  std::vector<String> pages;
  std::istringstream split(all);
  for (std::string page; std::getline(split, page, '\f');) pages.push_back(Squeezed(platform::Utf8ToString(page)));
  return pages;
}

double SizeSlack(const std::string& File) {
  for (const TSizeSlack& s : kSizeSlack)
    if (File == s.File) return s.Slack;
  return 1.0;
}

void CheckPages(const fs::path& File, const TPackage& Package, const fs::path& Folder) {
  const std::string name = File.filename().string();
  SCOPED_TRACE(name);
  const fs::path pdf = Folder / (File.stem().string() + ".pdf");
  ASSERT_TRUE(
      conversion::HtmlToPdfProc(platform::Utf8ToString(File.string()), platform::Utf8ToString(pdf.string())));
  const TSection& first = Package.Sections.front();
  const double width = first.Width > 0 && first.Height > 0 ? first.Width : kA4Width;
  const double height = first.Width > 0 && first.Height > 0 ? first.Height : kA4Height;
  double w = 0, h = 0;
  const std::string size = PdfInfoField(pdf, "Page size");
  ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &w, &h), 2) << size;
  EXPECT_NEAR(w, width, SizeSlack(name));
  EXPECT_NEAR(h, height, SizeSlack(name));

  const std::vector<String> pages = PageTexts(pdf);
  ASSERT_EQ(std::to_string(pages.size()), PdfInfoField(pdf, "Pages"));
  const auto expected = [&](size_t Section, bool First, int32_t Page, const std::string& Kind) {
    return Package.Band(Section, Kind, Package.TypeOn(Section, First, Page));
  };
  const auto showsBands = [&](size_t Section, bool First, int32_t Page, const String& Text) {
    return Shows(expected(Section, First, Page, "header"), Text) && Shows(expected(Section, First, Page, "footer"), Text);
  };
  // Which section a page belongs to is not printed: a page stays in the section of the
  // page before unless its bands are not there and a later section's first page's are.
  size_t section = 0;
  int32_t sectionStart = 1;
  const char* known = KnownBandFault(name);
  int32_t misses = 0;
  for (int32_t page = 1; page <= int32_t(pages.size()); ++page) {
    const String& text = pages[size_t(page) - 1];
    if (page > 1 && !showsBands(section, sectionStart == page, page, text))
      for (size_t later = section + 1; later < Package.Sections.size(); ++later)
        if (showsBands(later, true, page, text)) {
          section = later;
          sectionStart = page;
          break;
        }
    const bool firstPage = sectionStart == page;
    for (const std::string kind : {"header", "footer"}) {
      const TPieces want = expected(section, firstPage, page, kind);
      if (known) {
        misses += Shows(want, text) ? 0 : 1;
        continue;
      }
      EXPECT_TRUE(Shows(want, text)) << "page " << page << " (section " << section + 1 << ") lacks its " << kind
                                     << " " << Package.TypeOn(section, firstPage, page) << ": " << Utf8(want);
      // Once: the markup writes a section's bands more than once.
      const String otherKind = Joined(expected(section, firstPage, page, kind == "header" ? "footer" : "header"));
      for (const String& piece : want) {
        if (Count(Joined(want), piece) == 1 && Count(otherKind, piece) == 0 && Count(Package.Body, piece) == 0) {
          EXPECT_EQ(Count(text, piece), 1u) << "page " << page << " shows its " << kind << " piece "
                                            << platform::StringToUtf8(piece) << " more than once";
        }
      }
      // Nor does it show another band of its section (unless the body holds that text).
      const String own = Joined(want);
      for (const std::string type : {"default", "first", "even"}) {
        const TPieces other = Package.Band(section, kind, type);
        const String band = Joined(other);
        if (other.empty() || own.find(band) != String::npos || Package.Body.find(band) != String::npos) continue;
        EXPECT_FALSE(Shows(other, text)) << "page " << page << " (section " << section + 1 << ") shows the " << type
                                         << " " << kind << " too: " << Utf8(other);
      }
    }
  }
  if (known) {
    std::printf("known fault: %s: %d bands missing (%s)\n", name.c_str(), misses, known);
    EXPECT_GT(misses, 0) << "every band shows now: its row in kKnownBandFaults goes";
  }
}

class DocxRunningBands : public ::testing::TestWithParam<int32_t> {};

TEST_P(DocxRunningBands, EveryPageShowsItsHeaderAndFooterOnTheFirstSectionsSheet) {
  const std::vector<fs::path> files = CorpusFilesIn({"docx"});
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const ::tests::TempDir work;
  int32_t checked = 0;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) {
    const TPackage package = ReadPackage(files[i]);
    if (package.Sections.empty()) continue;
    CheckPages(files[i], package, work.Path());
    ++checked;
  }
  // 29 of the corpus's packages have bands.
  EXPECT_GE(checked, 6);
}

INSTANTIATE_TEST_SUITE_P(Shards, DocxRunningBands, ::testing::Range(0, kShards));

// Named packages are read with the sections and bands they have; every row of the
// slack table names a package with bands.
TEST(DocxRunningBandsPackages, ReadTheirSectionsAndBands) {
  const fs::path corpus = ::tests::CorpusDir() / "docx";
  if (!fs::exists(corpus / "document_Headers.docx")) GTEST_SKIP() << "no corpus at " << corpus;
  const TPackage headers = ReadPackage(corpus / "document_Headers.docx");
  ASSERT_EQ(headers.Sections.size(), 3u);
  for (size_t s = 0; s < 3; ++s)
    EXPECT_EQ(Utf8(headers.Band(s, "header", "default")), "section" + std::to_string(s + 1));
  const TPackage first = ReadPackage(corpus / "document_DiffFirstPageHeadFoot.docx");
  ASSERT_EQ(first.Sections.size(), 1u);
  EXPECT_TRUE(first.Sections[0].TitlePage);
  EXPECT_EQ(first.TypeOn(0, true, 1), "first");
  EXPECT_EQ(first.TypeOn(0, false, 2), "default");
  EXPECT_EQ(Utf8(first.Band(0, "footer", "first")), "thefooterofthefirstpage");
  EXPECT_DOUBLE_EQ(first.Sections[0].Width, 612);
  const TPackage even = ReadPackage(corpus / "integration_stress016.docx");
  EXPECT_TRUE(even.EvenAndOdd);
  EXPECT_EQ(even.TypeOn(0, false, 2), "even");
  EXPECT_TRUE(even.Band(0, "header", "even").empty());
  for (const char* name : {"document_ThreeColHeadFoot.docx", "document_headerFooter.docx"})
    EXPECT_FALSE(ReadPackage(corpus / name).Sections.empty()) << name;
  EXPECT_TRUE(ReadPackage(corpus / "docx_lists.docx").Sections.empty());
  for (const TSizeSlack& s : kSizeSlack) EXPECT_FALSE(ReadPackage(corpus / s.File).Sections.empty()) << s.File;
}

}  // namespace
}  // namespace tarnel::tests
