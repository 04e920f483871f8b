// TPrivateFontCollection: faces loaded from font bytes for one owner and grouped into
// families by the family name each face carries, as a desktop graphics library's
// private font collection is. Nothing outside the collection sees its faces: they are
// not installed fonts and no other collection finds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::text {
class TFontFace;
}

namespace platform::graphics {

class TFontFamily {
 public:
  explicit TFontFamily(std::u16string AName) : FName(std::move(AName)) {}

  const std::u16string& Name() const { return FName; }
  const std::vector<std::shared_ptr<const text::TFontFace>>& Faces() const { return FFaces; }
  // A face of the style, or a regular face to make it from.
  bool IsStyleAvailable(bool Bold, bool Italic) const;
  // The face for the style and whether it must be made bold or slanted when drawn;
  // none when the style is not available.
  std::shared_ptr<const text::TFontFace> FaceFor(bool Bold, bool Italic, bool& MakeBold, bool& MakeOblique) const;
  // A face that counts as the style given here, whatever weight and slant its file
  // declares (a style sheet's face rule decides what its face is).
  void AddDeclaredFace(std::shared_ptr<const text::TFontFace> Face, bool Bold, bool Italic);

 private:
  friend class TPrivateFontCollection;
  std::u16string FName;
  std::vector<std::shared_ptr<const text::TFontFace>> FFaces;
  // Per face: -1 for the file's own style, else bit 0 bold and bit 1 italic as declared.
  std::vector<int8_t> FDeclared;
};

class TPrivateFontCollection {
 public:
  // False when the face carries no family name. A face added twice is kept once.
  bool AddFace(std::shared_ptr<const text::TFontFace> Face);
  // In the order their first face was added.
  const std::vector<TFontFamily>& Families() const { return FFamilies; }

 private:
  std::vector<TFontFamily> FFamilies;
};

// A face is bold from weight 600 up.
bool FaceIsBold(const text::TFontFace& Face);

}  // namespace platform::graphics
