// TPowerPointDocument: a PowerPoint 97-2003 presentation ([MS-PPT]), a compound file.
// It finds its streams (inside "PP97_DUALSTORAGE" where the top level holds no current
// user atom), follows the user edits to the persist object directory, reads the
// document container (document atom, environment, OLE object list, slide and master
// lists), then every master and the slides with their text styles. The slides are the
// document's parts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeBinaryDocument.h"
#include "vyk/htoffice/drawing/PictureVariants.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/PptText.h"

namespace platform {
class TMemoryStream;
}  // namespace platform

namespace vyk {

class TPowerPointSlide;
struct TOfficeArtRecordHeader;

// One entry of a persist directory: the stream offsets of the persist ids First,
// First + 1 and so on; an offset outside the main stream is stored as -1.
struct TPPTPersistRec {
  int32_t First = 0;
  std::vector<int32_t> Offsets;
};

class TPowerPointDocument : public THtOfficeBinaryDocument {
  HT_OFFICE_DOCUMENT_CLASS(TPowerPointDocument)

 public:
  static constexpr bool kServesPicturesByName = true;
  static constexpr bool kPartsArePages = true;
  // The user edit chain is followed no further than this many edits.
  static constexpr int32_t kMaxUserEdits = 4096;
  static constexpr size_t kDocumentAtomSize = 40;

  TPowerPointDocument();
  ~TPowerPointDocument() override;

  // The "PowerPoint Document" stream, kept while the slides are read and drawn.
  std::unique_ptr<platform::TMemoryStream> MainStream;
  // The directory index of "PP97_DUALSTORAGE" when the streams are taken from it, else -1.
  int32_t DualStorageIndex = -1;
  // RT_DocumentAtom's body as stored; zeros without one.
  uint8_t DocumentAtom[kDocumentAtomSize] = {};
  std::vector<std::unique_ptr<TPowerPointSlide>> Masters;
  std::vector<std::unique_ptr<TPowerPointSlide>> Slides;
  // Newest edit's entries first.
  std::vector<TPPTPersistRec> PersistDirectory;
  // (object id, persist reference) of every embedded OLE object.
  std::vector<std::pair<int32_t, int32_t>> OleObjects;
  TPPTTextInfoContainer TextInfo;
  // The picture-pattern counter the shapes' renderers share.
  int32_t PatternCounter = 0;
  // The blip store in order: an entry that could not be read holds an empty picture.
  std::vector<TOfficeArtPicture> Pictures;
  // What the slides share, made once: the URLs of the store's pictures and the
  // presentation pictures of embedded objects by object id and picture flag (a master's
  // logo is on every slide).
  TOfficeArtPictureUrls PictureUrls;
  TOfficeArtDrawnPictures DrawnPictures;
  std::map<std::pair<int32_t, bool>, String> OleObjectHtml;
  // The store's pictures drawn with a transparent colour, by name ("3~transparent-ffffff").
  TPictureVariants PictureVariants;

  // Master units, as stored.
  int32_t SlideWidthUnits() const;
  int32_t SlideHeightUnits() const;
  // Pixels: 576 master units to the inch, the stored values divided as unsigned numbers.
  uint32_t SlideWidthPx() const { return static_cast<uint32_t>(SlideWidthUnits()) / 6; }
  uint32_t SlideHeightPx() const { return static_cast<uint32_t>(SlideHeightUnits()) / 6; }

  // The face name of a font, "Arial" for an index outside the font table.
  String GetFontName(int32_t Index) override;
  // Every slide's HTML in order, built once.
  String GetHTML() override;
  String GetStyles() override;
  int32_t GetPartCount() override { return SlideCount(); }
  // An index outside the list raises the list's index error.
  TOfficeObject* GetPart(int32_t Index) override;
  int32_t SlideCount() const { return static_cast<int32_t>(Slides.size()); }
  // The number a slide shows: its place in the slide list plus the first slide number
  // of the document atom; 0 for a slide not in the list.
  int64_t SlideNumber(const TPowerPointSlide* Slide) const;
  // The slides' headers and footers (RT_HeadersFootersAtom flags of the document's slide
  // settings, [MS-PPT] 2.4.15.2); -1 when the document has none.
  int32_t SlideHeadersFooters = -1;
  TPowerPointSlide* GetSlide(int32_t Index) const;
  // The bytes of a 0-based picture of the store (a linked picture's name is its index);
  // none outside it.
  THtBytes GetPicture(int32_t Index) override;
  // A variant of PictureVariants by its name, else the base's picture by index.
  THtBytes GetImage(const String& Name) override;
  const TOfficeArtPicture* OfficeArtPicture(int32_t Index) const;

  // The first directory entry whose range holds the id with an offset inside the main
  // stream; none when there is none.
  const TPPTPersistRec* FindPersistRec(int32_t PersistId) const;
  // The stream offset of a persist id; -1 when the directory has none.
  int32_t PersistOffset(int32_t PersistId) const;

  // A slide or master container and its drawing, from the main stream.
  void ReadSlide(TPowerPointSlide& Slide);

 protected:
  void ParseDocument() override;

 private:
  void DetectDualStorage();
  int32_t StreamIndex(const String& Name) const;
  uint32_t ReadCurrentUser();
  // The edit chain from the newest edit; answers the newest edit's document persist reference.
  uint32_t ReadUserEdits(uint32_t Offset);
  void ReadPersistDirectory(int64_t Length);
  void ReadDocumentContainer(const TOfficeArtRecordHeader& Document);
  void ReadExObjList(const TOfficeArtRecordHeader& List);
  void ReadSlideList(const TOfficeArtRecordHeader& List);
  void ReadSlidesAndStyles();
  void ReadDrawing(const TOfficeArtRecordHeader& Drawing, TPowerPointSlide& Slide);
  // The body of RT_DrawingGroup: the blip store, blips in the main stream or in "Pictures".
  void ReadDrawingGroup(int64_t Length);
  // A picture left out: the document's error event decides whether the reading goes on.
  void PictureRefused(const String& Message);

  bool HtmlBuilt = false;
};

// Raises EHtOfficeFileCorrupted naming the record type expected, the one found and its
// offset in the stream, unless they agree.
void ExpectPptRecord(const TOfficeArtRecordHeader& Header, uint16_t Expected);

class TPPTConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
