// TPDFFontStream: a font's embedded program (FontFile, FontFile2, FontFile3), parsed
// once and kept with its stream so that fonts sharing the stream share the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vyk {

class TCFFFont;
class TOTFFont;
class TPDFFont;
class TPDFStreamObject;

enum TPDFFontProgramKind : uint8_t { fpSfnt = 0, fpBareCFF = 1, fpType1 = 2 };

class TPDFFontStream {
 public:
  // Parses the program at once; then the stream's decoded bytes are let go. A program
  // that cannot be read leaves both fonts empty (the text draws in a fallback family).
  TPDFFontStream(TPDFStreamObject* AStream, TPDFFontProgramKind AKind);
  ~TPDFFontStream();
  TPDFFontStream(const TPDFFontStream&) = delete;
  TPDFFontStream& operator=(const TPDFFontStream&) = delete;

  bool Loaded() const { return OTFFont || CFFFont; }
  // The parsed program goes (a document written page by page lets it go once its web
  // fonts are written); EnsureLoaded parses it again from the stream when another font
  // comes to draw with it. A program that could not be read stays unread.
  void Release();
  void EnsureLoaded();
  bool Released() const { return FReleased; }

  TPDFStreamObject* Stream;
  TPDFFontProgramKind Kind;
  std::unique_ptr<TOTFFont> OTFFont;
  std::unique_ptr<TCFFFont> CFFFont;
  // The fonts drawn with this program, in loading order (owned by the document).
  std::vector<TPDFFont*> FFonts;
  // How many of FFonts have had their web font written by BuildNewWebFonts.
  size_t WebFontsWritten = 0;

 private:
  void Load();
  bool FReleased = false;
};

}  // namespace vyk
