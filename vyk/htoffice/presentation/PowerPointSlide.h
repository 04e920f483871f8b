// TPowerPointSlide: one slide or master of a PowerPoint 97-2003 presentation: its
// persist and slide atoms, its master, colour scheme, outline texts, text style levels
// and OfficeArt shapes (one flat list in file order, each member knowing its group). It
// answers its shapes' questions about fonts, colours and texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeText.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/ShapeTextStyles.h"

namespace vyk {

class TPowerPointDocument;
class TOfficeArtShapes;

// RT_SlidePersistAtom ([MS-PPT] 2.3.5).
struct TPptSlidePersistAtom {
  uint32_t PersistRef = 0;
  uint32_t Flags = 0;
  int32_t NumberTexts = 0;
  int32_t SlideId = 0;
  uint32_t Reserved = 0;
};

// RT_SlideAtom ([MS-PPT] 2.5.10).
// SlideFlags: the slide shows its master's objects.
constexpr uint16_t kFollowMasterObjects = 0x0001;
// SlideFlags: the slide's colours are its master's scheme.
constexpr uint16_t kFollowMasterScheme = 0x0002;
// SlideFlags: the slide's background is its master's; its own background shape is kept
// for the user only.
constexpr uint16_t kFollowMasterBackground = 0x0004;
// Headers and footers: the slide number is shown (fHasSlideNumber).
constexpr int32_t kHeadersFootersSlideNumber = 0x0008;
// The placeholder of a master's slide number (PlaceholderEnum MasterSlideNumber).
constexpr uint8_t kPlaceholderMasterSlideNumber = 0x08;
struct TPptSlideAtom {
  uint32_t Geometry = 0;
  uint8_t PlaceholderTypes[8] = {};
  uint32_t MasterId = 0;
  uint32_t NotesId = 0;
  uint16_t Flags = 0;
  uint16_t Unused = 0;
};

// A text of the slide list with its text type ([MS-PPT] 2.13.33).
struct TPptSlideText : TOfficeText {
  int32_t Type = 0;
};

class TPowerPointSlide : public TOfficeObject, public IPptTextStyleSlide, public IOfficeArtPictures {
 public:
  static constexpr int32_t kSchemeColors = 8;
  // An embedded object's storage inflates to no more than this, nor to more than
  // kMaxOleInflateRatio times its stored bytes; a larger one is left out.
  static constexpr uint32_t kMaxOleStorageSize = 64u << 20;
  static constexpr uint32_t kMaxOleInflateRatio = 1024;

  explicit TPowerPointSlide(TPowerPointDocument* ADocument);
  ~TPowerPointSlide() override;

  TPowerPointDocument* Document;
  TPptSlidePersistAtom PersistAtom;
  TPptSlideAtom SlideAtom;
  TPowerPointSlide* Master = nullptr;
  bool HasColorScheme = false;
  // Background, text and lines, shadows, title text, fills, accent, accent and
  // hyperlink, accent and followed hyperlink; red in the low byte.
  uint32_t ColorScheme[kSchemeColors] = {};
  std::vector<TPptSlideText> Texts;
  TStyleTypeLevelArray ParagraphLevels;
  TStyleTypeLevelArray CharacterLevels;
  std::unique_ptr<TOfficeArtShapes> Shapes;
  // Set once ReadSlide has read the container.
  bool Read = false;
  // The slide's own headers and footers flags (RT_HeadersFootersAtom); -1 when it keeps
  // the document's.
  int32_t HeadersFooters = -1;

  bool GetImages() override;
  String GetFontName(int32_t Index) override;
  void MakeTransparent(THtBytes& Data, String& Ext, uint32_t Color) override;
  uint32_t GetColor(int32_t Value) override { return SchemeColor(static_cast<uint32_t>(Value)); }
  // A copy of the text; an empty text without runs for an index outside the list.
  TOfficeText GetText(int32_t Index) override;
  THtOfficeDocument* GetDocument() override;
  // The document's pictures, 0-based.
  THtBytes GetPicture(int32_t Index) override;
  const TOfficeArtPicture* GetOfficeArtPicture(int32_t Index) override;
  // The document's: the slides share them.
  TOfficeArtPictureUrls* PictureUrls() override;
  TOfficeArtDrawnPictures* DrawnPictures() override;
  TPictureVariants* PictureVariants() override;
  // The presentation picture of an embedded object; empty for an object not in the
  // document's table or not stored compressed. Drawn once a document.
  String GetOleObjectHTML(int32_t ObjectId, int32_t AWidth, int32_t AHeight) override;
  // One positioned div: the master's background shapes, its other shapes that the slide
  // does not override, then the slide's own shapes.
  String GetHTML() override;

  // A colour whose top byte 0 to 7 names a scheme colour (0xFE: the low bytes stand).
  uint32_t SchemeColor(uint32_t Value) const;
  // One of the slide's shapes overrides the master shape with that id.
  bool HasShapeForMaster(uint32_t ShapeId) const;
  const TOfficeTextRun* ParaLevelStyle(int32_t TextType, int32_t Level) const;
  const TOfficeTextRun* CharLevelStyle(int32_t TextType, int32_t Level) const;

  // The body of RT_ColorSchemeAtom.
  void ReadColorScheme(platform::TStream& Stream);

  // IPptTextStyleSlide
  TOfficeArtShapes& TextShapes() override { return *Shapes; }
  IPptTextStyleSlide* TextMaster() override { return Master; }
  const TStyleTypeLevelArray& ParagraphStyleLevels() override { return ParagraphLevels; }
  const TStyleTypeLevelArray& CharacterStyleLevels() override { return CharacterLevels; }

 private:
  uint32_t SchemeColorAt(uint32_t Value, int32_t Depth) const;
  String ReadOleObjectHTML(int32_t ObjectId);
};

}  // namespace vyk
