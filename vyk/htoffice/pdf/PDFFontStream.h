// TPDFFontStream: a font's embedded program (FontFile, FontFile2, FontFile3), parsed
// once and kept with its stream so that fonts sharing the stream share the program.
#pragma once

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

  TPDFStreamObject* Stream;
  TPDFFontProgramKind Kind;
  std::unique_ptr<TOTFFont> OTFFont;
  std::unique_ptr<TCFFFont> CFFFont;
  // The fonts drawn with this program, in loading order (owned by the document).
  std::vector<TPDFFont*> FFonts;

 private:
  void Load();
};

}  // namespace vyk
