// The Word reader's text beside LibreOffice's (scripts/generate/doc_peer_texts.sh): the
// share of LibreOffice's words that the reader's text mode gives in the same order (the
// longest common subsequence of the two word lists). doc-peer-word-order.txt holds the
// figure of every corpus file LibreOffice reads; TESSIVO_WRITE_MANIFEST=1 rewrites it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <unordered_map>

#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

namespace fs = std::filesystem;

// The files whose figure must reach 97%: Word 6/95 (one Russian, one French with 206
// pieces), Word 97-2003 in three code pages, fast-saved files with many pieces, tables,
// headers and footers. Files whose peer text adds list labels, footnote numbers or field
// results the text does not hold are left out.
const char* const kSample[] = {
    "document_Word95.doc",         "document_Word6_sections2.doc",    "document_Bug50955.doc",
    "hpsf_TestInvertedClassID.doc", "document_57843.doc",              "document_Bug49933.doc",
    "document_52420.doc",          "document_Bug49820.doc",           "document_header_image.doc",
    "document_ob_is.doc",          "document_Bug33519.doc",           "document_Bug46817.doc",
    "document_Bug51834.doc",       "document_Bug53380_1.doc",         "document_Bug50936_2.doc",
    "document_53446.doc",          "document_parentinvguid.doc",      "document_saved-by-table.doc",
    "document_FloatingPictures.doc", "document_HeaderFooterProblematic.doc", "document_simple-table.doc",
    "document_simple.doc",         "document_test.doc",
};
constexpr double kMinShare = 0.97;

bool IsWordChar(char16_t C) {
  if (C < 0x80) return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
  if (C < 0xC0 || C == 0xD7 || C == 0xF7) return false;
  // Punctuation, symbols, private-use (symbol fonts) and specials part words.
  return !(C >= 0x2000 && C <= 0x2BFF) && !(C >= 0x3000 && C <= 0x303F) && !(C >= 0xE000 && C <= 0xF8FF) &&
         C != 0xFEFF && C != 0xFFFD;
}

char16_t Lower(char16_t C) {
  if ((C >= u'A' && C <= u'Z') || (C >= 0xC0 && C <= 0xDE) || (C >= 0x410 && C <= 0x42F)) return C + 0x20;
  if (C >= 0x400 && C <= 0x40F) return C + 0x50;
  return C;
}

// Words as ids of one shared dictionary.
std::vector<int32_t> Words(const std::u16string& Text, std::unordered_map<std::u16string, int32_t>& Ids) {
  std::vector<int32_t> words;
  std::u16string word;
  auto flush = [&] {
    if (word.empty()) return;
    words.push_back(Ids.emplace(word, static_cast<int32_t>(Ids.size())).first->second);
    word.clear();
  };
  for (char16_t c : Text) {
    if (IsWordChar(c))
      word.push_back(Lower(c));
    else
      flush();
  }
  flush();
  return words;
}

// The length of the longest common subsequence, bit-parallel over B.
size_t CommonSubsequence(const std::vector<int32_t>& A, const std::vector<int32_t>& B) {
  const size_t m = B.size();
  if (m == 0 || A.empty()) return 0;
  const size_t blocks = (m + 63) / 64;
  std::vector<std::vector<uint32_t>> positions(static_cast<size_t>(*std::max_element(B.begin(), B.end())) + 1);
  for (size_t j = 0; j < m; ++j) positions[static_cast<size_t>(B[j])].push_back(static_cast<uint32_t>(j));
  std::vector<uint64_t> v(blocks, ~uint64_t{0});
  std::vector<uint64_t> match(blocks, 0);
  for (const int32_t a : A) {
    if (static_cast<size_t>(a) >= positions.size() || positions[static_cast<size_t>(a)].empty()) continue;
    const auto& at = positions[static_cast<size_t>(a)];
    for (uint32_t j : at) match[j / 64] |= uint64_t{1} << (j % 64);
    uint64_t carry = 0;
    for (size_t k = 0; k < blocks; ++k) {
      const uint64_t u = v[k] & match[k];
      const uint64_t sum = v[k] + u + carry;
      carry = (sum < v[k] || (carry && sum == v[k])) ? 1 : 0;
      v[k] = sum | (v[k] & ~match[k]);
    }
    for (uint32_t j : at) match[j / 64] = 0;
  }
  size_t ones = 0;
  for (size_t k = 0; k < blocks; ++k) {
    uint64_t bits = v[k];
    if (k + 1 == blocks && m % 64) bits &= (uint64_t{1} << (m % 64)) - 1;
    ones += static_cast<size_t>(__builtin_popcountll(bits));
  }
  return m - ones;
}

TEST(WordPeerText, CommonSubsequenceOfWords) {
  std::unordered_map<std::u16string, int32_t> ids;
  const auto a = Words(u"The quick, brown FOX\u2019s den: jumps over", ids);
  const auto b = Words(u"the brown fox s jumps high over", ids);
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(CommonSubsequence(a, b), 6u);
  EXPECT_EQ(CommonSubsequence(b, a), 6u);
  // Across the 64-bit blocks.
  std::u16string longer;
  for (int i = 0; i < 300; ++i) longer += u"w" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
  const auto c = Words(longer, ids);
  const auto d = Words(longer + u"extra", ids);
  EXPECT_EQ(CommonSubsequence(c, d), 300u);
  EXPECT_EQ(CommonSubsequence(d, c), 300u);
  EXPECT_EQ(CommonSubsequence(Words(u"\u0416\u0430\u0440\u0430", ids), Words(u"\u0436\u0410\u0420\u0410", ids)), 1u);
}

TEST(WordPeerText, TheReadersWordsFollowLibreOfficesInOrder) {
  const fs::path corpus = CorpusDir() / "doc";
  const fs::path peers = DataDir() / "office" / "word" / "peers";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(peers))
    // Names may hold dots of their own: only the PDF texts end in ".pdf.txt".
    if (e.path().extension() == ".txt" && !e.path().filename().string().ends_with(".pdf.txt") &&
        e.path().filename() != "pages.txt")
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::ostringstream rows;
  std::unordered_map<std::string, double> shares;
  for (const fs::path& peer : files) {
    const std::string name = peer.stem().string() + ".doc";
    SCOPED_TRACE(name);
    vyk::TWordDocument doc;
    doc.SetTextMode(true);
    std::u16string ours;
    try {
      doc.LoadFromFile(platform::Utf8ToString((corpus / name).string()));
      ours = doc.AsText(nullptr);
    } catch (const platform::EInOutError& e) {
      // Encrypted, damaged or too large: the corpus test holds these.
      rows << name << "\trefused\n";
      continue;
    }
    std::unordered_map<std::u16string, int32_t> ids;
    const std::vector<int32_t> theirs = Words(platform::Utf8ToString(ReadFileText(peer)), ids);
    const std::vector<int32_t> mine = Words(ours, ids);
    const size_t common = CommonSubsequence(mine, theirs);
    const double share = theirs.empty() ? 1.0 : static_cast<double>(common) / static_cast<double>(theirs.size());
    shares[name] = share;
    rows << name << "\t" << mine.size() << " words\t" << theirs.size() << " peer words\t" << common << " in order\t"
         << std::fixed << std::setprecision(1) << 100 * share << "%\n";
  }
  const fs::path figures = DataDir() / "office" / "word" / "doc-peer-word-order.txt";
  if (std::getenv("TESSIVO_WRITE_MANIFEST") && std::string(std::getenv("TESSIVO_WRITE_MANIFEST")) == "1")
    std::ofstream(figures) << rows.str();
  EXPECT_EQ(rows.str(), ReadFileText(figures));
  for (const char* name : kSample) {
    ASSERT_TRUE(shares.count(name)) << name;
    EXPECT_GE(shares[name], kMinShare) << name;
  }
}

// The table documents' HTML, cells and all, beside LibreOffice's text.
TEST(WordPeerText, TheTableDocumentsHtmlKeepsLibreOfficesWords) {
  const fs::path corpus = CorpusDir() / "doc";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
  const char* const tables[] = {
      "document_simple-table.doc", "document_saved-by-table.doc",
      "document_au.edu.utas.www___data_assets_word_doc_0003_154335_International-Travel-Approval-Request-Form.doc",
      "document_ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc"};
  for (const char* name : tables) {
    SCOPED_TRACE(name);
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((corpus / name).string()));
    doc.GetHTML();
    ASSERT_NE(doc.FBodyNode, nullptr);
    const std::string stem = fs::path(name).replace_extension().string();
    std::unordered_map<std::u16string, int32_t> ids;
    const std::vector<int32_t> theirs =
        Words(platform::Utf8ToString(ReadFileText(DataDir() / "office" / "word" / "peers" / (stem + ".txt"))), ids);
    // Text nodes apart, as the elements of rows and cells show them.
    std::u16string text;
    for (vyk::THtNode* node = doc.FBodyNode; node && (node == doc.FBodyNode || node->HasAsParent(doc.FBodyNode));
         node = node->NextNode())
      if (node->Tag().empty()) text += node->Content() + u" ";
    const std::vector<int32_t> mine = Words(text, ids);
    ASSERT_FALSE(theirs.empty());
    EXPECT_GE(static_cast<double>(CommonSubsequence(mine, theirs)) / static_cast<double>(theirs.size()), 0.95)
        << platform::StringToUtf8(text).substr(0, 2000);
  }
}

}  // namespace
}  // namespace tests::word
