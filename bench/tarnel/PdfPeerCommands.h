// The command lines of the PDF-to-HTML whole-process benchmarks: ours and the peers
// they run beside, by converter number (0 ours, 1 pdftohtml, 2 mutool, 3 pdftocairo).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> PdfToHtmlCommand(int Converter, const std::string& OurProgram,
                                                  const std::filesystem::path& Src,
                                                  const std::filesystem::path& Dst) {
  switch (Converter) {
    case 0:
      return {OurProgram, Src.string(), Dst.string()};
    case 1:
      return {"pdftohtml", "-q", "-s", "-i", Src.string(), Dst.string()};
    case 2:
      return {"mutool", "draw", "-q", "-F", "html", "-o", Dst.string(), Src.string()};
    default:
      return {"pdftocairo", "-svg", Src.string(), Dst.string()};
  }
}

}  // namespace bench
