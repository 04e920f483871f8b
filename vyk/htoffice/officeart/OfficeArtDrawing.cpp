/*
 * Reads nested drawing records from a stream into a tree of shapes, and walks a record stream to
 * find the drawings in it. Each loop reads a record header, handles the types it knows and then
 * skips to the record's end, so unknown records and partly read bodies cost nothing. One reader
 * serves a whole call, which lets its shape count span all nested groups. A shape list takes over
 * the shapes added to it.
 */
#include "vyk/htoffice/officeart/OfficeArtDrawing.h"

#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"

namespace vyk {

namespace {

constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;

struct TDrawingReader {
  platform::TStream& Stream;
  TOfficeObject* Owner;
  TOfficeArtOwnerKind Kind;
  int32_t Shapes = 0;

  TOfficeArtShape* ReadShape(const TOfficeArtRecordHeader& H, TOfficeArtShape* Parent, TOfficeArtShapes& Into) {
    // Past the limit no shape is made; the caller gets null and skips the record.
    if (++Shapes > kOfficeArtMaxDrawingShapes) return nullptr;
    auto shape = std::make_unique<TOfficeArtShape>(Owner, Kind);
    shape->Parent = Parent;
    shape->ReadRecords(Stream, H.End);
    TOfficeArtShape* read = shape.get();
    Into.Add(shape.release());
    return read;
  }

  // The members of a group container; the first shape container is the group itself.
  void ReadGroup(const TOfficeArtRecordHeader& Group, TOfficeArtShape* Parent, TOfficeArtShapes& Into, int32_t Depth) {
    TOfficeArtShape* group = nullptr;
    TOfficeArtRecordHeader h;
    while (Stream.Position() < Group.End) {
      if (!ReadOfficeArtRecordHeader(Stream, Group.End, h)) break;
      if (h.RecType == kSpContainer && !group) {
        group = ReadShape(h, Parent, Into);
        // Children exists from here on, so every later member can be added without a check.
        if (group) group->Children = std::make_unique<TOfficeArtShapes>();
      } else if (h.RecType == kSpContainer) {
        ReadShape(h, group, *group->Children);
      } else if (h.RecType == kSpgrContainer && Depth < kOfficeArtMaxDepth) {
        // A group without its own shape record keeps its members where it stands.
        ReadGroup(h, group ? group : Parent, group ? *group->Children : Into, Depth + 1);
      }
      SkipToEnd(Stream, h.End);
    }
  }
};

}  // namespace

void ReadOfficeArtDrawing(platform::TStream& Stream, int64_t End, TOfficeObject* Owner, TOfficeArtOwnerKind Kind,
                          TOfficeArtShapes& Shapes) {
  TDrawingReader reader{Stream, Owner, Kind};
  TOfficeArtRecordHeader h;
  while (Stream.Position() < End) {
    if (!ReadOfficeArtRecordHeader(Stream, End, h)) break;
    if (h.RecType == kSpgrContainer) {
      // The top group's own shape is the drawing's frame: its members stand at the top.
      TOfficeArtShapes top;
      reader.ReadGroup(h, nullptr, top, 1);
      for (int32_t i = 0; i < top.Count(); ++i) {
        TOfficeArtShape* frame = top.GetShape(i);
        if (!frame->Children) continue;
        for (int32_t j = 0; j < frame->Children->Count(); ++j) {
          TOfficeArtShape* member = frame->Children->GetShape(j);
          // The frame dies with the local list at the end of this block, so the member must not
          // point back to it.
          member->Parent = nullptr;
          Shapes.Add(member);
        }
        // Shapes holds the members now. Giving up ownership before clearing keeps them from being
        // deleted here and again with Shapes.
        frame->Children->SetOwnsObjects(false);
        frame->Children->Clear();
      }
    } else if (h.RecType == kSpContainer) {
      reader.ReadShape(h, nullptr, Shapes);
    }
    SkipToEnd(Stream, h.End);
  }
}

void FindOfficeArtDrawings(platform::TStream& Stream, int64_t End, const TOfficeArtDrawingFound& Found) {
  struct TWalk {
    platform::TStream& Stream;
    const TOfficeArtDrawingFound& Found;
    void Run(int64_t End, int32_t Depth) {
      TOfficeArtRecordHeader h;
      while (Stream.Position() < End) {
        if (!ReadOfficeArtRecordHeader(Stream, End, h)) break;
        // A drawing is handed over whole and not searched for further drawings inside it.
        if (h.RecType == kDgContainer)
          Found(h);
        else if (h.IsContainer() && Depth < kOfficeArtMaxDepth)
          Run(h.End, Depth + 1);
        SkipToEnd(Stream, h.End);
      }
    }
  };
  TWalk{Stream, Found}.Run(End, 0);
}

}  // namespace vyk
