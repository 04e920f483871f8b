// One VML element read on its own, of the element class the test names, in a small
// document: the line and path writers need only its attributes and children.
#pragma once

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {

// One element parsed on its own, with a small document passed as its owner. Doc is declared before
// Node, so it is built first and destroyed last. Keep that order, since Node is created with a raw
// pointer to Doc.
template <class T>
struct TVmlElement {
  std::unique_ptr<vyk::TDOCXDocument> Doc = LoadDocx(DocxBytes(DocumentPart(Para("a"))), false);
  std::unique_ptr<T> Node;
  explicit TVmlElement(const std::string& Xml) {
    Node = vyk::THtXMLNode::CreateWithTag<T>(platform::Utf8ToString(Xml), Doc.get());
  }
};

// Begins with a space so that LoadVml can insert it straight after an element name.
inline constexpr const char* kVNs =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

// A loaded document with the HTML it gave at load time. Node writes from the live tree in Doc,
// while Html is a stored string that does not follow later changes to the tree.
struct TVmlDoc {
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  std::string Html;

  // The HTML of the Index-th node of class T, written again.
  template <class T>
  std::string Node(size_t Index = 0) const {
    // Counts only nodes of class T, because the cast is tested before the increment. For Index 1
    // the first match compares 0 with 1 and fails, and the second compares 1 with 1 and is taken.
    size_t seen = 0;
    vyk::THtNode* node = vyk::DocxFindBelow(Doc->DocumentXml.get(), [&](vyk::THtNode* N) {
      return dynamic_cast<T*>(N) != nullptr && seen++ == Index;
    });
    // A readable marker makes a failed search show up in the test's string comparison instead of
    // crashing on a null node.
    if (!node) return "(none)";
    vyk::TFastString out;
    // The static cast holds because the search accepted this node only after a dynamic cast to T
    // succeeded.
    static_cast<T*>(node)->AsHTML(out);
    return platform::StringToUtf8(out.AsString());
  }
};

// What rId7 points at. Target is relative to the word folder while External is false; when it is
// true the target is written unchanged and no part is stored for it. The default Bytes are just
// three letters, so a test that needs a decodable picture must supply its own.
struct TVmlOptions {
  bool Embed = true;
  std::string Target = "media/image1.png";
  std::string Bytes = "PNG";
  bool External = false;
};

// Body's paragraphs in a document of one section with 1-inch margins; rId7 is a picture.
inline TVmlDoc LoadVml(const std::string& Body, const TVmlOptions& Options = {}) {
  // The section properties come after Body, as the last child of w:body. Sizes are in twips, 1440
  // to the inch: a page of 12240 with two margins of 1440 leaves 9360, or 6.5 inches, for text.
  std::string main = DocumentPart(Body +
                                  "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                                  "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>");
  // "<w:document" is 11 characters long, so the VML namespaces land right after the element name,
  // ahead of those DocumentPart wrote. Without them the v:, o: and w10: prefixes used in Body
  // would be undeclared.
  main.insert(main.find("<w:document") + 11, kVNs);
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
      " Target=\"" + Options.Target + "\"" + (Options.External ? " TargetMode=\"External\"" : "") +
      "/></Relationships>";
  std::vector<TZipTestEntry> parts = {{"word/_rels/document.xml.rels", rels}};
  // An external target gets no part in the package; its relationship alone names it.
  if (!Options.External) parts.push_back({"word/" + Options.Target, Options.Bytes});
  TVmlDoc d;
  d.Doc = std::make_unique<vyk::TDOCXDocument>();
  // The options are set before the load and before GetHTML, so both steps run with them.
  d.Doc->EmbedImages = Options.Embed;
  d.Doc->ImageUrlPrefix = u"host:";
  d.Doc->LoadFromBytes(DocxBytes(main, parts));
  d.Html = platform::StringToUtf8(d.Doc->GetHTML());
  return d;
}

inline std::string Pict(const std::string& Vml) { return "<w:p><w:r><w:pict>" + Vml + "</w:pict></w:r></w:p>"; }

inline bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// Every element Tag (its text with its children) of the body, headers and footers of the
// real documents and the fixtures, with the file it came from.
inline void ForEachCorpusVmlElement(const std::string& Tag,
                                    const std::function<void(const std::string& File, const std::string& Xml)>& Each) {
  namespace fs = std::filesystem;
  // The opening is left without its ">" so that elements with attributes match too.
  const std::string open = "<" + Tag, close = "</" + Tag + ">";
  for (const fs::path& folder : {CorpusDir() / "docx", DataDir() / "office" / "docx"}) {
    if (!fs::is_directory(folder)) continue;
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder))
      if (item.path().extension() == ".docx") files.push_back(item.path());
    // Directory iteration has no defined order; sorting makes the visits, and any failure
    // messages, repeatable within each folder.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      vyk::TDOCXDocument doc;
      try {
        doc.LoadFromFile(platform::Utf8ToString(file.string()));
      } catch (const std::exception&) {
        // A file the reader rejects is skipped, so its elements never reach Each.
        continue;
      }
      // Headers and footers are tried by number from 1 to 12 without reading the relationships. A
      // name that gives no bytes leaves an empty text, in which nothing is found.
      std::vector<std::string> names = {"word/document.xml"};
      for (int i = 1; i <= 12; ++i) {
        names.push_back("word/header" + std::to_string(i) + ".xml");
        names.push_back("word/footer" + std::to_string(i) + ".xml");
      }
      for (const std::string& name : names) {
        const vyk::THtBytes bytes = doc.GetImage(platform::Utf8ToString(name));
        const std::string text(bytes.begin(), bytes.end());
        for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
          const size_t after = at + open.size();
          // The character after the name must end it, otherwise searching for v:shape would also
          // pick up v:shapetype.
          if (after >= text.size() || (text[after] != ' ' && text[after] != '>')) continue;
          const size_t gt = text.find('>', at);
          if (gt == std::string::npos) break;
          // For a self-closed element, end is one past its ">". For the others it is where the
          // closing tag starts, which is why the call below adds the length of that tag.
          const size_t end = text[gt - 1] == '/' ? gt + 1 : text.find(close, gt);
          if (end == std::string::npos) break;
          Each(file.filename().string(),
               text[gt - 1] == '/' ? text.substr(at, end - at) : text.substr(at, end + close.size() - at));
        }
      }
    }
  }
}

// The writer's svg well formed and rendered by rsvg-convert into Png; empty when so.
inline std::string SvgProblems(std::string Svg, const std::filesystem::path& Png) {
  // The exact opening is required because the replacement below relies on the text starting with
  // "<svg".
  const std::string open = "<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";
  if (!Svg.starts_with(open)) return "no svg opening: " + Svg;
  // Only the four characters "<svg" are replaced, so the style stays. Inside HTML an svg needs no
  // namespace, but as a file of its own it does, and the width and height give the renderer a
  // canvas.
  Svg.replace(0, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"800\"");
  const std::string xml = tests::metafile::XmlProblems(Svg);
  if (!xml.empty()) return xml + ": " + Svg;
  if (!tests::metafile::RenderSvg(Svg, Png)) return "rsvg-convert failed: " + Svg;
  return {};
}

}  // namespace tests::office
