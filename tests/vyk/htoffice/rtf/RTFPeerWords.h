// The words of a text as the RTF peer comparisons count them, and the peer texts of
// LibreOffice (scripts/generate/rtf_peer_texts.sh) with their source files.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tests::rtf {

// Words of UTF-8 text: runs of ASCII letters and digits and of non-ASCII characters
// other than the no-break space, U+2000 to U+2FFF and private use, ASCII folded to
// lower case.
inline std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < Text.size();) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if (c < 0x80) {
      if (std::isalnum(c))
        word += static_cast<char>(std::tolower(c));
      else
        flush();
      ++i;
      continue;
    }
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    length = std::min(length, Text.size() - i);
    const std::string unit = Text.substr(i, length);
    i += length;
    // U+2000 to U+2FFF: punctuation, arrows, shapes and the list bullets among them;
    // U+E000 to U+F8FF: private use, where symbol fonts keep their marks.
    const auto second = unit.size() == 3 ? static_cast<unsigned char>(unit[1]) : 0;
    const bool privateUse = unit.size() == 3 && (unit[0] == '\xEE' || (unit[0] == '\xEF' && second <= 0xA3));
    const bool punctuation = unit == "\xC2\xA0" || (unit.size() == 3 && unit[0] == '\xE2') || privateUse;
    if (punctuation)
      flush();
    else
      word += unit;
  }
  flush();
  return words;
}

// The least share of LibreOffice's words a file gives in order.
inline constexpr double kMinPeerShare = 0.97;

// A file known to give less, with the share it reaches meanwhile and why.
struct TKnownDifference {
  const char* File;
  double Share;
  const char* Reason;
};

inline double MinPeerShare(std::span<const TKnownDifference> Known, const std::string& File) {
  for (const TKnownDifference& k : Known)
    if (File == k.File) return k.Share;
  return kMinPeerShare;
}

// LibreOffice's text of each file, by file name order.
inline std::vector<std::filesystem::path> RtfPeerTexts() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path peers = DataDir() / "office" / "rtf" / "peers";
  for (const auto& e : std::filesystem::directory_iterator(peers))
    if (e.path().extension() == ".txt" && e.path().filename() != "page-sizes.txt" &&
        e.path().filename() != "page-counts.txt")
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The RTF file a peer text was made from: a fixture or a corpus file.
inline std::filesystem::path RtfSourceOf(const std::filesystem::path& Peer) {
  const std::string name = Peer.stem().string() + ".rtf";
  const std::filesystem::path fixture = DataDir() / "office" / "rtf" / "libreoffice" / name;
  return std::filesystem::exists(fixture) ? fixture : CorpusDir() / "rtf" / name;
}

}  // namespace tests::rtf
