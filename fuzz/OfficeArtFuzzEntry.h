// The fuzz entry of the OfficeArt records and PowerPoint text, shared by the libFuzzer
// target and the test that replays its corpus. Answers the first broken invariant, empty
// when none: whatever the bytes, the readers raise nothing (the font collection's
// refusal of a damaged entry aside), end inside the input, and keep no more properties,
// complex data, runs, text or shapes than the input's bytes could hold.
//
// Input: one byte choosing the reader (low two bits), then its bytes:
//   0: the body of a shape container (TOfficeArtShape.ReadRecords, with an owner that
//      answers every text index), then the completion of its text styles, then the
//      shape drawn as HTML as a PowerPoint and as a Word shape (fills, outlines,
//      pictures of an owner that has three, geometry, WordArt);
//   1: the body of a client text box;
//   2: a 16-bit text length, then the body of a style text property atom;
//   3: an environment body (TPPTTextInfoContainer.ReadEnvironment), then the same bytes
//      walked for drawings, each read into a shape tree, then read as a blip store
//      whose delay stream is the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtDrawing.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/officeart/PptText.h"
#include "vyk/htoffice/officeart/ShapeTextStyles.h"

namespace fuzz {

inline constexpr size_t kOfficeArtFuzzMaxLength = 256 * 1024;

// Answers a short text with runs for every index, a colour and a font for any, and
// three pictures: a PNG, an empty one and a metafile of junk bytes.
class TOfficeArtFuzzOwner : public vyk::TOfficeObject, public vyk::IOfficeArtPictures {
 public:
  std::vector<vyk::TOfficeArtPicture> Pictures{
      {{0x89, 'P', 'N', 'G'}, u"PNG", 0, 0}, {{}, u"JPEG", 0, 0}, {{1, 0, 9, 0, 0, 0}, u"WMF", 100, 100}};
  const vyk::TOfficeArtPicture* GetOfficeArtPicture(int32_t Index) override {
    return Index >= 0 && Index < 3 ? &Pictures[static_cast<size_t>(Index)] : nullptr;
  }
  vyk::TOfficeText GetText(int32_t Index) override {
    vyk::TOfficeText t;
    if (Index % 2 == 0) t.Text = u"owner";
    t.ParagraphRuns.resize(1);
    return t;
  }
  uint32_t GetColor(int32_t Index) override { return static_cast<uint32_t>(Index) * 0x010101u; }
  platform::String GetFontName(int32_t) override { return u"Fuzz'Font\""; }
};

// A slide whose master is itself: the chain must stop.
class TOfficeArtFuzzSlide : public vyk::IPptTextStyleSlide {
 public:
  vyk::TOfficeArtShapes Shapes{false};
  vyk::TStyleTypeLevelArray Levels;
  vyk::TOfficeArtShapes& TextShapes() override { return Shapes; }
  vyk::IPptTextStyleSlide* TextMaster() override { return this; }
  const vyk::TStyleTypeLevelArray& ParagraphStyleLevels() override { return Levels; }
  const vyk::TStyleTypeLevelArray& CharacterStyleLevels() override { return Levels; }
};

inline std::string CheckOfficeArtShape(const vyk::TOfficeArtShape& Shape, size_t Size) {
  size_t complex = 0;
  for (const vyk::TOfficeArtProperty& p : Shape.Properties) complex += p.ComplexData.size();
  if (Shape.Properties.size() > Size / 6 + 1) return "more properties than bytes";
  if (complex > Size) return "complex data larger than the input";
  // The owner's text has 5 characters; runs take 6 bytes or more each, plus the owner's one.
  if (Shape.Text.size() > Size + 5) return "text longer than the input";
  if (Shape.ParagraphRuns.size() > Size / 6 + 4) return "more paragraph runs than bytes";
  if (Shape.CharacterRuns.size() > Size / 4 + 4) return "more character runs than bytes";
  if (Shape.MasterTextPropRuns.size() > Size / 6) return "more master runs than bytes";
  return {};
}

inline std::string OfficeArtForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size == 0) return {};
  const uint8_t mode = Data[0] & 3;
  const size_t size = std::min(Size - 1, kOfficeArtFuzzMaxLength);
  platform::TMemoryStream input(std::vector<uint8_t>(Data + 1, Data + 1 + size));
  const int64_t end = static_cast<int64_t>(size);
  TOfficeArtFuzzOwner owner;
  try {
    if (mode == 3) {
      vyk::TPPTTextInfoContainer info;
      try {
        info.ReadEnvironment(input, end);
      } catch (const vyk::EHtOfficeFileCorrupted&) {
      }
      if (info.Fonts.size() > size / 8) return "more fonts than records";
      for (const auto& levels : {&info.ParagraphLevels, &info.CharacterLevels}) {
        if (levels->size() > vyk::kPptMaxTextType + 1) return "a text type past the format's";
        for (const auto& type : *levels)
          if (type.size() > vyk::kPptMaxLevels) return "a level past the format's";
      }
      input.Seek(0, platform::SeekOrigin::Beginning);
      int32_t shapes = 0;
      vyk::FindOfficeArtDrawings(input, end, [&](const vyk::TOfficeArtRecordHeader& H) {
        vyk::TOfficeArtShapes drawing;
        vyk::ReadOfficeArtDrawing(input, H.End, &owner, vyk::TOfficeArtOwnerKind::okPowerPoint, drawing);
        shapes += drawing.Count();
      });
      if (static_cast<size_t>(shapes) > size / 8) return "more shapes than records";
      input.Seek(0, platform::SeekOrigin::Beginning);
      platform::TMemoryStream delay(std::vector<uint8_t>(Data + 1, Data + 1 + size));
      std::vector<vyk::TOfficeArtPicture> pictures;
      vyk::ReadOfficeArtBlipStore(input, end, &delay, pictures);
      // An entry takes a header and its 36 bytes at least.
      if (pictures.size() > size / 44) return "more pictures than store entries";
      for (const vyk::TOfficeArtPicture& picture : pictures)
        if (picture.Data.size() > size * static_cast<size_t>(vyk::kMaxBlipInflateRatio) + 4096)
          return "a picture larger than its inflate ratio allows";
    } else {
      vyk::TOfficeArtShape shape(&owner, vyk::TOfficeArtOwnerKind::okPowerPoint);
      if (mode == 0) {
        shape.ReadRecords(input, end);
        shape.IsWordArt();
        shape.IsBehindText();
        shape.VPositionAnchor();
        shape.SetRelativePosition(1, 2, 3, 4);
        for (const vyk::TOfficeArtProperty& p : shape.Properties) shape.ResolveColor(p.Value, &owner);
        vyk::TextBoxFrameCss(&shape, 1, 100, 30);
        TOfficeArtFuzzSlide slide;
        slide.Shapes.Add(&shape);
        vyk::ResolveShapeTextStyles(slide);
        int32_t counter = 0;
        shape.AsHTML(&owner, &counter, u"position:absolute;");
        shape.OwnerKind = vyk::TOfficeArtOwnerKind::okWord;
        shape.WordTextBox = 1;
        shape.AsHTML(&owner, &counter, u"position: absolute;");
      } else if (mode == 1) {
        shape.ReadClientTextbox(input, end);
      } else {
        uint16_t length = 0;
        vyk::ReadU16(input, length);
        shape.ReadParagraphRuns(input, end, length);
        shape.ReadCharRuns(input, end, length);
      }
      if (const std::string fault = CheckOfficeArtShape(shape, size); !fault.empty()) return fault;
    }
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  if (input.Position() > end) return "read past the input";
  return {};
}

}  // namespace fuzz
