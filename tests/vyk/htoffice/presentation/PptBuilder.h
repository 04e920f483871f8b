// Small PowerPoint 97-2003 files for the reader's tests: a document container with its
// atom, optional fonts, a master list and a slide list, the master and slide containers
// after it, then a persist directory, a user edit and the current user stream, packed
// into a compound file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"

namespace tests::office {

struct TPptSlideSpec {
  int32_t SlideId = 256;
  uint32_t MasterId = 0;
  // Body records of the slide container after its slide atom (a drawing, a scheme).
  TOfficeArtBytes Records;
  // Slide-list records after the persist atom (text headers, texts, styles).
  TOfficeArtBytes ListRecords;
  uint16_t ContainerType = 0x03EE;
  // The slide atom's flags: master objects, scheme and background followed, as
  // PowerPoint writes them.
  uint16_t SlideFlags = 7;
};

class TPptBuilder {
 public:
  int32_t Width = 5760;
  int32_t Height = 4320;
  uint16_t FirstSlideNumber = 1;
  std::vector<std::u16string> Fonts;
  // Further records of the environment after the fonts (the document's text styles).
  TOfficeArtBytes EnvironmentRecords;
  // Further records of the document container before the slide lists (headers and
  // footers).
  TOfficeArtBytes DocumentRecords;
  std::vector<TPptSlideSpec> Masters;
  std::vector<TPptSlideSpec> Slides;
  // A slide list of another instance (notes) holding one persist atom.
  bool NotesList = false;
  // Stream names go inside "PP97_DUALSTORAGE"; the top level keeps a current user
  // stream without the atom when TopLevelJunkUser is set.
  bool DualStorage = false;
  bool TopLevelJunkUser = false;
  bool TopLevelUser = false;

  static constexpr int32_t kDocumentRef = 1;

  // The main stream; EditOffset receives the offset of the user edit.
  std::vector<uint8_t> MainStream(uint32_t& EditOffset) const {
    TOfficeArtBytes doc;
    TOfficeArtBytes atom;
    // Slide and notes sizes, the zoom ratio, the notes and handout masters, the first
    // slide number, the size type and four flag bytes: 40 bytes.
    atom.I32(Width).I32(Height).I32(0).I32(0).I32(1).I32(1).U32(0).U32(0).U16(FirstSlideNumber).U16(0).U32(0);
    doc.Atom(0x03E9, atom);
    if (!Fonts.empty() || EnvironmentRecords.Size()) {
      TOfficeArtBytes fonts;
      for (const std::u16string& name : Fonts) {
        TOfficeArtBytes entry;
        for (size_t i = 0; i < 32; ++i) entry.U16(i < name.size() ? name[i] : 0);
        entry.U32(0);
        fonts.Atom(0x0FB7, entry);
      }
      TOfficeArtBytes environment;
      if (!Fonts.empty()) environment.Container(0x07D5, fonts);
      environment.Append(EnvironmentRecords);
      doc.Container(0x03F2, environment);
    }
    int32_t ref = kDocumentRef + 1;
    const auto list = [&ref](const std::vector<TPptSlideSpec>& Specs, uint16_t Instance) {
      TOfficeArtBytes body;
      for (const TPptSlideSpec& s : Specs) {
        body.Atom(0x03F3, B().U32(static_cast<uint32_t>(ref++)).U32(0).I32(0).I32(s.SlideId).U32(0));
        body.Append(s.ListRecords);
      }
      return B().Record(0x0FF0, Instance, 0xF, body);
    };
    doc.Append(DocumentRecords);
    doc.Append(list(Masters, 1));
    doc.Append(list(Slides, 0));
    if (NotesList) doc.Record(0x0FF0, 2, 0xF, B().Atom(0x03F3, B().U32(99).U32(0).I32(0).I32(900).U32(0)));
    TOfficeArtBytes stream;
    stream.Container(0x03E8, doc);
    std::vector<uint32_t> offsets{0};
    for (const auto* specs : {&Masters, &Slides})
      for (const TPptSlideSpec& s : *specs) {
        offsets.push_back(static_cast<uint32_t>(stream.Size()));
        TOfficeArtBytes body;
        body.Atom(0x03EF, B().U32(0).U32(0).U32(0).U32(s.MasterId).U32(0).U16(s.SlideFlags).U16(0));
        body.Append(s.Records);
        stream.Container(s.ContainerType, body);
      }
    const uint32_t directory = static_cast<uint32_t>(stream.Size());
    TOfficeArtBytes dir;
    dir.U32(static_cast<uint32_t>(offsets.size()) << 20 | kDocumentRef);
    for (uint32_t o : offsets) dir.U32(o);
    stream.Atom(0x1772, dir);
    EditOffset = static_cast<uint32_t>(stream.Size());
    stream.Atom(0x0FF5, UserEdit(0, directory, kDocumentRef));
    return stream.Bytes;
  }

  static TOfficeArtBytes UserEdit(uint32_t Previous, uint32_t Directory, uint32_t DocumentRef) {
    return B().U32(0).U16(0).U8(0).U8(3).U32(Previous).U32(Directory).U32(DocumentRef).U32(10).U16(0).U16(0);
  }

  static std::vector<uint8_t> CurrentUser(uint32_t EditOffset) {
    return B().Atom(0x0FF6, B().U32(20).U32(0xE391C05F).U32(EditOffset).U16(0).U16(0x3F4).U8(3).U8(0).U16(0)).Bytes;
  }

  std::vector<uint8_t> Build() const {
    uint32_t edit = 0;
    std::vector<uint8_t> main = MainStream(edit);
    return Pack(std::move(main), edit);
  }

  // Inner, when given, is the storage's main stream (the top level's is Main).
  std::vector<uint8_t> Pack(std::vector<uint8_t> Main, uint32_t EditOffset, std::vector<uint8_t> Inner = {}) const {
    TCompoundFileBuilder cfb;
    cfb.Cutoff = 0;  // every stream in regular sectors
    if (DualStorage) {
      if (TopLevelJunkUser) cfb.Add(u"Current User", std::vector<uint8_t>(16, 0));
      if (TopLevelUser) {
        cfb.Add(u"Current User", CurrentUser(EditOffset));
        cfb.Add(u"PowerPoint Document", Main);
      }
      const int32_t storage = cfb.AddStorage(u"PP97_DUALSTORAGE");
      cfb.Add(u"Current User", CurrentUser(EditOffset), true, storage);
      cfb.Add(u"PowerPoint Document", Inner.empty() ? Main : Inner, true, storage);
    } else {
      cfb.Add(u"Current User", CurrentUser(EditOffset));
      cfb.Add(u"PowerPoint Document", std::move(Main));
    }
    return cfb.Build();
  }
};

}  // namespace tests::office
