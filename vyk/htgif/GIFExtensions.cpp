#include "vyk/htgif/GIFExtensions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GIFFrame.h"

namespace vyk {

namespace {

struct TExtensionEntry {
  TGIFExtensionClass Class;
  uint8_t Label;
};
struct TAppExtensionEntry {
  TGIFExtensionClass Class;
  TGIFApplicationRec Ident;
};

// Both registries are made on first use, under one lock, so that first use from
// several threads reading GIF data at once is safe.
std::mutex GRegistryLock;
std::unique_ptr<std::vector<TExtensionEntry>> GExtensionList;
std::unique_ptr<std::vector<TAppExtensionEntry>> GAppExtensionList;

std::vector<TExtensionEntry>& ExtensionList() {
  if (!GExtensionList) {
    GExtensionList = std::make_unique<std::vector<TExtensionEntry>>();
    GExtensionList->push_back({&TGIFTextExtension::ClassInfo, 0x01});
    GExtensionList->push_back({&TGIFGraphicControlExtension::ClassInfo, 0xF9});
    GExtensionList->push_back({&TGIFCommentExtension::ClassInfo, 0xFE});
    GExtensionList->push_back({&TGIFApplicationExtension::ClassInfo, 0xFF});
  }
  return *GExtensionList;
}

std::vector<TAppExtensionEntry>& AppExtensionList() {
  if (!GAppExtensionList) {
    GAppExtensionList = std::make_unique<std::vector<TAppExtensionEntry>>();
    GAppExtensionList->push_back({&TGIFAppExtNSLoop::ClassInfo, GIFApplicationRec("NETSCAPE2.0")});
    GAppExtensionList->push_back({&TGIFAppExtNSLoop::ClassInfo, GIFApplicationRec("ANIMEXTS1.0")});
  }
  return *GAppExtensionList;
}

// Later registrations win: search from the last entry.
TGIFExtensionClass FindExtensionByLabel(uint8_t Label) {
  std::lock_guard lock(GRegistryLock);
  const auto& list = ExtensionList();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Label == Label) return it->Class;
  return nullptr;
}

TGIFExtensionClass FindExtensionByIdent(const TGIFApplicationRec& Ident) {
  std::lock_guard lock(GRegistryLock);
  const auto& list = AppExtensionList();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Ident == Ident) return it->Class;
  return nullptr;
}

TGIFExtensionClass AnswerSelf(TGIFExtensionClass Self, platform::TStream&) {
  return Self;
}

void SkipBytes(platform::TStream& Stream, int64_t Count) {
  if (Count > 0) Stream.Seek(Count, platform::SeekOrigin::Current);
}

// Lines as the runtime's string lists split a text: at CR, LF or CR LF; a final
// line break opens no empty line.
TGIFTextLines SplitLines(const platform::String& Text) {
  TGIFTextLines lines;
  size_t start = 0;
  const size_t n = Text.size();
  while (start < n) {
    size_t end = start;
    while (end < n && Text[end] != u'\r' && Text[end] != u'\n') ++end;
    lines.emplace_back(Text, start, end - start);
    if (end < n && Text[end] == u'\r') ++end;
    if (end < n && Text[end] == u'\n') ++end;
    start = end;
  }
  return lines;
}

void LoadTextBlocks(platform::TStream& Stream, TGIFTextLines& Lines) {
  Lines.clear();
  platform::String text;
  uint8_t length = 0;
  uint8_t block[255];
  while (ReadGIFByte(Stream, length) && length != 0) {
    ReadCheck(Stream, block, length);
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(block[i]));
  }
  Lines = SplitLines(text);
}

// Every line followed by CR LF, each character as its low byte, in blocks of at
// most 255 bytes, then the terminator.
void SaveTextBlocks(platform::TStream& Stream, const TGIFTextLines& Lines) {
  std::vector<uint8_t> bytes;
  for (const platform::String& line : Lines) {
    for (char16_t c : line) bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, bytes.size() - at);
    WriteGIFByte(Stream, static_cast<uint8_t>(n));
    Stream.WriteBuffer(bytes.data() + at, n);
  }
  WriteGIFByte(Stream, 0);
}

TGIFExtensionClass FindApplicationSubExtension(TGIFExtensionClass Self, platform::TStream& Stream);

}  // namespace

TGIFApplicationRec GIFApplicationRec(const char (&Text)[12]) {
  TGIFApplicationRec rec;
  std::memcpy(rec.data(), Text, 11);
  return rec;
}

#define GIF_EXTENSION_CLASS_IMPL(TName, FindSub) \
  const TGIFExtensionClassInfo TName::ClassInfo = {#TName, [](THtGIFFrame* F) -> TGIFExtension* { return new TName(F); }, FindSub}

const TGIFExtensionClassInfo TGIFExtension::ClassInfo = {"TGIFExtension", nullptr, AnswerSelf};
GIF_EXTENSION_CLASS_IMPL(TGIFGraphicControlExtension, AnswerSelf);
GIF_EXTENSION_CLASS_IMPL(TGIFTextExtension, AnswerSelf);
GIF_EXTENSION_CLASS_IMPL(TGIFCommentExtension, AnswerSelf);
GIF_EXTENSION_CLASS_IMPL(TGIFApplicationExtension, FindApplicationSubExtension);
GIF_EXTENSION_CLASS_IMPL(TGIFUnknownAppExtension, AnswerSelf);
GIF_EXTENSION_CLASS_IMPL(TGIFAppExtNSLoop, AnswerSelf);

namespace {

// The identifier block decides: 10 bytes is an old-style block held raw; 11 bytes
// (or more, see below) names the class through the application registry.
TGIFExtensionClass FindApplicationSubExtension(TGIFExtensionClass Self, platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  uint8_t length = 0;
  if (!ReadGIFByte(Stream, length)) return nullptr;
  TGIFApplicationRec ident{};
  if (length == 10) {
    if (Stream.Read(ident.data(), 10) != 10) return nullptr;
    return &TGIFUnknownAppExtension::ClassInfo;
  }
  // Deliberately also for first blocks longer than 11 bytes: their first 11 bytes
  // name the application, and the extension is kept (raw when unregistered) instead
  // of being refused; the bytes after the identifier are dropped on loading.
  if (length >= 11) {
    if (Stream.Read(ident.data(), 11) == 11) {
      TGIFExtensionClass found = FindExtensionByIdent(ident);
      return found ? found : &TGIFUnknownAppExtension::ClassInfo;
    }
  }
  Stream.Seek(start, platform::SeekOrigin::Beginning);
  return Self;
}

}  // namespace

// ---- registries

void TGIFExtension::RegisterExtension(uint8_t Label, TGIFExtensionClass Class) {
  std::lock_guard lock(GRegistryLock);
  ExtensionList().push_back({Class, Label});
}

void TGIFApplicationExtension::RegisterExtension(const TGIFApplicationRec& Ident, TGIFExtensionClass Class) {
  std::lock_guard lock(GRegistryLock);
  AppExtensionList().push_back({Class, Ident});
}

void TGIFExtension::UnregisterExtension(TGIFExtensionClass Class) {
  std::lock_guard lock(GRegistryLock);
  auto& labels = ExtensionList();
  labels.erase(std::remove_if(labels.begin(), labels.end(), [&](const auto& E) { return E.Class == Class; }), labels.end());
  auto& idents = AppExtensionList();
  idents.erase(std::remove_if(idents.begin(), idents.end(), [&](const auto& E) { return E.Class == Class; }), idents.end());
}

void FinalizeHtGif() {
  std::lock_guard lock(GRegistryLock);
  GExtensionList.reset();
  GAppExtensionList.reset();
}

TGIFExtensionClass TGIFExtension::FindExtension(platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  uint8_t label = 0;
  if (!ReadGIFByte(Stream, label)) return nullptr;
  TGIFExtensionClass cls = FindExtensionByLabel(label);
  while (cls) {
    TGIFExtensionClass sub = cls->FindSubExtension(cls, Stream);
    if (sub == cls) break;
    cls = sub;
  }
  Stream.Seek(start, platform::SeekOrigin::Beginning);
  return cls;
}

// ---- TGIFExtensionList

THtGifImage* TGIFExtensionList::Image() const {
  return FFrame->Image();
}

TGIFExtension* TGIFExtensionList::Extensions(int32_t Index) const {
  return static_cast<TGIFExtension*>(Items(Index));
}

void TGIFExtensionList::LoadFromStream(platform::TStream& Stream) {
  for (;;) {
    uint8_t b = 0;
    if (!ReadGIFByte(Stream, b)) return;
    if (b != bsExtensionIntroducer) {
      UnreadGIFByte(Stream);
      return;
    }
    TGIFExtensionClass cls = TGIFExtension::FindExtension(Stream);
    if (!cls || !cls->Create) GIFError("Unknown extension type");
    UnreadGIFByte(Stream);
    TGIFExtension* extension = cls->Create(FFrame);
    try {
      extension->LoadFromStream(Stream);
      Add(extension);
    } catch (...) {
      delete extension;
      throw;
    }
  }
}

void TGIFExtensionList::Assign(TGIFExtensionList& Source) {
  if (&Source == this) return;
  platform::TMemoryStream stream;
  Source.SaveToStream(stream);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  LoadFromStream(stream);
}

// ---- TGIFExtension

TGIFExtension::TGIFExtension(THtGIFFrame* AFrame) : THtGIFPart(AFrame->Image()), FFrame(AFrame) {
  FFrame->Extensions()->Append(this);
}

TGIFExtension::~TGIFExtension() {
  FFrame->Extensions()->Remove(this);
}

TGIFColorTable* TGIFExtension::ActiveColorTable() const {
  return FFrame->ActiveColorTable();
}

void TGIFExtension::SaveToStream(platform::TStream& Stream) {
  WriteGIFByte(Stream, bsExtensionIntroducer);
  WriteGIFByte(Stream, ExtensionType());
  SaveBody(Stream);
}

void TGIFExtension::LoadFromStream(platform::TStream& Stream) {
  uint8_t head[2];
  ReadCheck(Stream, head, 2);
  if (head[0] != bsExtensionIntroducer) GIFError("Bad extension introducer");
  if (head[1] != ExtensionType()) GIFError("Internal error: Extension Instance does not match Extension Label");
  LoadBody(Stream);
}

void TGIFExtension::Assign(TGIFExtension& Source) {
  if (&Source == this) return;
  platform::TMemoryStream stream;
  Source.SaveToStream(stream);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  LoadFromStream(stream);
}

// ---- TGIFGraphicControlExtension

TGIFGraphicControlExtension::TGIFGraphicControlExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {
  if (!AFrame->GraphicControlExtension()) AFrame->SetGraphicControlExtension(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  if (FFrame->GraphicControlExtension() == this) FFrame->SetGraphicControlExtension(nullptr);
}

void TGIFGraphicControlExtension::SaveBody(platform::TStream& Stream) {
  const uint8_t b[6] = {FGCExtension.BlockSize,
                        FGCExtension.PackedFields,
                        static_cast<uint8_t>(FGCExtension.DelayTime),
                        static_cast<uint8_t>(FGCExtension.DelayTime >> 8),
                        FGCExtension.TransparentColorIndex,
                        FGCExtension.Terminator};
  Stream.WriteBuffer(b, 6);
}

// A short read keeps what arrived.
void TGIFGraphicControlExtension::LoadBody(platform::TStream& Stream) {
  uint8_t b[6] = {FGCExtension.BlockSize,
                  FGCExtension.PackedFields,
                  static_cast<uint8_t>(FGCExtension.DelayTime),
                  static_cast<uint8_t>(FGCExtension.DelayTime >> 8),
                  FGCExtension.TransparentColorIndex,
                  FGCExtension.Terminator};
  size_t got = 0;
  while (got < 6) {
    const size_t n = Stream.Read(b + got, 6 - got);
    if (n == 0) break;
    got += n;
  }
  FGCExtension = {b[0], b[1], GIFWord(b + 2), b[4], b[5]};
}

void TGIFGraphicControlExtension::SetTransparent(bool Value) {
  if (Value) {
    FGCExtension.PackedFields |= 0x01;
    SetTransparentColorIndex(FGCExtension.TransparentColorIndex);
  } else {
    FGCExtension.PackedFields &= 0xFE;
  }
}

// An index one past a table that has room adds black for it; any other index
// outside the table becomes 0.
void TGIFGraphicControlExtension::SetTransparentColorIndex(int32_t Value) {
  TGIFColorTable* table = ActiveColorTable();
  const int32_t count = table ? table->Count() : 0;
  if (Value >= count && count > 0) {
    if (Value == count && count < 256)
      table->Add(0);
    else
      Value = 0;
  }
  FGCExtension.TransparentColorIndex = static_cast<uint8_t>(Value);
}

uint32_t TGIFGraphicControlExtension::TransparentColor() const {
  return ActiveColorTable()->Colors(FGCExtension.TransparentColorIndex);
}

void TGIFGraphicControlExtension::SetTransparentColor(uint32_t Color) {
  FGCExtension.TransparentColorIndex = static_cast<uint8_t>(ActiveColorTable()->AddUnique(Color));
}

void TGIFGraphicControlExtension::SetUserInput(bool Value) {
  FGCExtension.PackedFields = Value ? (FGCExtension.PackedFields | 0x02) : (FGCExtension.PackedFields & 0xFD);
}

void TGIFGraphicControlExtension::SetDisposal(TFrameDisposalMethod Value) {
  FGCExtension.PackedFields = static_cast<uint8_t>((FGCExtension.PackedFields & ~0x1C) | ((Value & 7) << 2));
}

// ---- TGIFTextExtension

void TGIFTextExtension::SaveBody(platform::TStream& Stream) {
  const TGIFPlainTextExtensionRec& r = FPlainTextExtension;
  const uint8_t b[13] = {r.BlockSize,
                         static_cast<uint8_t>(r.Left),
                         static_cast<uint8_t>(r.Left >> 8),
                         static_cast<uint8_t>(r.Top),
                         static_cast<uint8_t>(r.Top >> 8),
                         static_cast<uint8_t>(r.Width),
                         static_cast<uint8_t>(r.Width >> 8),
                         static_cast<uint8_t>(r.Height),
                         static_cast<uint8_t>(r.Height >> 8),
                         r.CellWidth,
                         r.CellHeight,
                         r.TextFGColorIndex,
                         r.TextBGColorIndex};
  Stream.WriteBuffer(b, 13);
  SaveTextBlocks(Stream, FText);
}

void TGIFTextExtension::LoadBody(platform::TStream& Stream) {
  uint8_t b[13];
  ReadCheck(Stream, b, 13);
  FPlainTextExtension = {b[0], GIFWord(b + 1), GIFWord(b + 3), GIFWord(b + 5), GIFWord(b + 7), b[9], b[10], b[11], b[12]};
  LoadTextBlocks(Stream, FText);
}

uint32_t TGIFTextExtension::ForegroundColor() const {
  return ActiveColorTable()->Colors(FPlainTextExtension.TextFGColorIndex);
}

uint32_t TGIFTextExtension::BackgroundColor() const {
  return ActiveColorTable()->Colors(FPlainTextExtension.TextBGColorIndex);
}

// ---- TGIFCommentExtension

void TGIFCommentExtension::SaveBody(platform::TStream& Stream) {
  SaveTextBlocks(Stream, FText);
}

void TGIFCommentExtension::LoadBody(platform::TStream& Stream) {
  LoadTextBlocks(Stream, FText);
}

// ---- TGIFApplicationExtension

TGIFApplicationExtension::TGIFApplicationExtension(THtGIFFrame* AFrame, const TGIFApplicationRec& Ident)
    : TGIFExtension(AFrame), FIdent(Ident) {}

platform::String TGIFApplicationExtension::Identifier() const {
  return platform::String(FIdent.begin(), FIdent.begin() + 8);
}

platform::String TGIFApplicationExtension::Authentication() const {
  return platform::String(FIdent.begin() + 8, FIdent.end());
}

void TGIFApplicationExtension::SetIdentifier(std::u16string_view Value) {
  for (size_t i = 0; i < 8; ++i) FIdent[i] = i < Value.size() ? static_cast<uint8_t>(Value[i]) : 0x20;
}

void TGIFApplicationExtension::SetAuthentication(std::u16string_view Value) {
  for (size_t i = 0; i < 3; ++i) FIdent[8 + i] = i < Value.size() ? static_cast<uint8_t>(Value[i]) : 0x20;
}

void TGIFApplicationExtension::SaveBody(platform::TStream& Stream) {
  WriteGIFByte(Stream, 11);
  Stream.WriteBuffer(FIdent.data(), 11);
  SaveData(Stream);
}

void TGIFApplicationExtension::LoadBody(platform::TStream& Stream) {
  uint8_t length = 0;
  ReadGIFByte(Stream, length);
  if (length < 10) GIFError("Unsupported Application Extension block size");
  if (length == 10) {
    ReadCheck(Stream, FIdent.data(), 10);
    FIdent[10] = 0;
  } else {
    ReadCheck(Stream, FIdent.data(), 11);
    SkipBytes(Stream, length - 11);
  }
  LoadData(Stream);
}

// ---- TGIFBlock

void TGIFBlock::SaveToStream(platform::TStream& Stream) const {
  WriteGIFByte(Stream, FSize);
  if (FSize) Stream.WriteBuffer(FData.data(), FSize);
}

void TGIFBlock::LoadFromStream(platform::TStream& Stream) {
  ReadCheck(Stream, FData.data(), FSize);
}

// ---- TGIFUnknownAppExtension

void TGIFUnknownAppExtension::SaveData(platform::TStream& Stream) {
  for (int32_t i = 0; i < FBlocks.Count(); ++i) Block(i)->SaveToStream(Stream);
  WriteGIFByte(Stream, 0);
}

void TGIFUnknownAppExtension::LoadData(platform::TStream& Stream) {
  FBlocks.Clear();
  uint8_t length = 0;
  while (ReadGIFByte(Stream, length) && length != 0) {
    auto block = std::make_unique<TGIFBlock>(length);
    block->LoadFromStream(Stream);
    FBlocks.Add(block.release());
  }
}

// ---- TGIFAppExtNSLoop

TGIFAppExtNSLoop::TGIFAppExtNSLoop(THtGIFFrame* AFrame)
    : TGIFApplicationExtension(AFrame, GIFApplicationRec("NETSCAPE2.0")) {}

void TGIFAppExtNSLoop::SaveData(platform::TStream& Stream) {
  const uint8_t loops[4] = {3, 1, static_cast<uint8_t>(FLoops), static_cast<uint8_t>(FLoops >> 8)};
  Stream.WriteBuffer(loops, 4);
  if (FBufferSize != 0) {
    const uint8_t buffer[6] = {5,
                               2,
                               static_cast<uint8_t>(FBufferSize),
                               static_cast<uint8_t>(FBufferSize >> 8),
                               static_cast<uint8_t>(FBufferSize >> 16),
                               static_cast<uint8_t>(FBufferSize >> 24)};
    Stream.WriteBuffer(buffer, 6);
  }
  WriteGIFByte(Stream, 0);
}

// Sub-block 1 holds the loop count, sub-block 2 the buffer size; others are passed over.
void TGIFAppExtNSLoop::LoadData(platform::TStream& Stream) {
  uint8_t length = 0;
  while (ReadGIFByte(Stream, length) && length != 0) {
    uint8_t id = 0;
    ReadGIFByte(Stream, id);
    switch (id & 7) {
      case 1: {
        if (length < 3) GIFError("Invalid GIF data");
        uint8_t b[2];
        ReadCheck(Stream, b, 2);
        FLoops = GIFWord(b);
        SkipBytes(Stream, length - 3);
        break;
      }
      case 2: {
        if (length < 5) GIFError("Invalid GIF data");
        uint8_t b[4];
        ReadCheck(Stream, b, 4);
        FBufferSize = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                      (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        SkipBytes(Stream, length - 5);
        break;
      }
      default:
        SkipBytes(Stream, length - 1);
    }
  }
}

}  // namespace vyk
