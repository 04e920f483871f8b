// The list labels of corpus files beside LibreOffice's (the PDF texts that
// scripts/generate/doc_peer_texts.sh wrote): the "num" labels of our list items in
// document order against the numbers that start LibreOffice's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

namespace fs = std::filesystem;

void CollectLabels(const vyk::THtNode* Node, std::vector<std::string>& Labels) {
  if (Node->Tag() == u"li") {
    const platform::String num = Node->GetAttribute(u"num");
    if (!num.empty()) Labels.push_back(platform::StringToUtf8(num));
  }
  for (int32_t i = 0; i < Node->Count(); ++i) CollectLabels(Node->GetNode(i), Labels);
}

// Decimal labels such as "2.2.1." at the start of a line.
std::vector<std::string> PeerLabels(const std::string& Text) {
  std::vector<std::string> labels;
  std::istringstream lines(Text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t i = 0;
    while (i < line.size()) {
      size_t digits = i;
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits == i || digits >= line.size() || line[digits] != '.') break;
      i = digits + 1;
    }
    if (i > 0) labels.push_back(line.substr(0, i));
  }
  return labels;
}

TEST(WordListPeer, LabelsFollowLibreOffice) {
  const fs::path dir = CorpusDir() / "doc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  struct TCase {
    const char* Name;
    // LibreOffice's text follows the page layout: an item indented left of the margin
    // comes out first, so only the labels themselves are compared.
    bool AnyOrder;
    size_t Count;
  };
  for (const TCase& c : {TCase{"Lists", false, 12}, TCase{"simple-list", false, 3},
                         TCase{"ListEntryNoListTable", false, 0}, TCase{"lists-margins", true, 4}}) {
    SCOPED_TRACE(c.Name);
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((dir / (std::string("document_") + c.Name + ".doc")).string()));
    ASSERT_TRUE(doc.FBodyNode);
    std::vector<std::string> ours;
    CollectLabels(doc.FBodyNode, ours);
    std::vector<std::string> peer =
        PeerLabels(ReadFileText(DataDir() / "office" / "word" / "peers" / (std::string("document_") + c.Name + ".pdf.txt")));
    if (c.AnyOrder) {
      std::sort(ours.begin(), ours.end());
      std::sort(peer.begin(), peer.end());
    }
    EXPECT_EQ(ours.size(), c.Count);
    EXPECT_EQ(ours, peer);
  }
}

}  // namespace
}  // namespace tests::word
