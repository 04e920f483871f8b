#include "conversion/ItemContainers/ContainerBase.h"

#include <filesystem>

#include "platform/rtl/BinaryStream.h"

namespace conversion {

namespace {

constexpr uint32_t StreamFormatVersion = 1;
constexpr size_t StreamBufferSize = 4096;

std::filesystem::path PathOf(const platform::String& fileName) {
  return std::filesystem::path(platform::StringToUtf8(fileName));
}

}  // namespace

TIcContainer::TIcContainer(TIcItemHandler* ItemHandler) {
  if (ItemHandler == nullptr) Error(u"ItemHandler is nil");
  FItemHandler = ItemHandler;
  FItemHandler->IncRef();
}

TIcContainer::~TIcContainer() {
  // May free a doomed handler, so nothing touches it afterwards.
  if (FItemHandler != nullptr) FItemHandler->DecRef();
}

void TIcContainer::SetItemHandler(TIcItemHandler* Value) {
  if (Value == nullptr) Error(u"ItemHandler is nil");
  if (Value == FItemHandler) return;
  if (FItemHandler != nullptr) {
    // "Container not empty while assigning ItemHandler" lets the new handler take
    // over the items, which is only sound when it lays them out the same way.
    if (FCount > 0 && Value->ItemSize() != FItemHandler->ItemSize())
      Error(u"Container not empty while assigning ItemHandler");
    FItemHandler->DecRef();
  }
  Value->IncRef();
  FItemHandler = Value;
}

bool TIcContainer::ExistAll(std::span<void* const> PItems, TIcSameItemsFunc SameItems) const {
  for (void* item : PItems)
    if (!Exists(item, SameItems)) return false;
  return true;
}

bool TIcContainer::ExistsAny(std::span<void* const> PItems, TIcSameItemsFunc SameItems) const {
  for (void* item : PItems)
    if (Exists(item, SameItems)) return true;
  return false;
}

void TIcContainer::LoadFromStream(TStream* Stream) { LoadFromCustomStream(Stream, IcAllStreamInfos, nullptr); }

void TIcContainer::SaveToStream(TStream* Stream) { SaveToCustomStream(Stream, IcAllStreamInfos, nullptr); }

void TIcContainer::LoadFromCustomStream(TStream* Stream, TIcStreamInfos StreamInfos, void* Extra) {
  if (Stream == nullptr) Error(u"Stream is nil");
  TIcBinaryReader reader(Stream, StreamBufferSize);
  ReadContainer(reader, StreamInfos, Extra);
}

void TIcContainer::SaveToCustomStream(TStream* Stream, TIcStreamInfos StreamInfos, void* Extra) {
  if (Stream == nullptr) Error(u"Stream is nil");
  TIcBinaryWriter writer(Stream, StreamBufferSize);
  WriteContainer(writer, StreamInfos, Extra);
  writer.Flush();
}

void TIcContainer::LoadFromFile(const platform::String& FileName, TIcStreamInfos StreamInfos, void* Extra) {
  platform::TFileStream stream(PathOf(FileName), platform::FileMode::OpenRead);
  LoadFromCustomStream(&stream, StreamInfos, Extra);
}

void TIcContainer::SaveToFile(const platform::String& FileName, TIcStreamInfos StreamInfos, void* Extra) {
  platform::TFileStream stream(PathOf(FileName), platform::FileMode::Create);
  SaveToCustomStream(&stream, StreamInfos, Extra);
}

size_t TIcContainer::ItemBytes() const {
  // A negative size would turn into a huge one; such items take no bytes.
  int32_t size = FItemHandler->ItemSize();
  return size > 0 ? static_cast<size_t>(size) : 0;
}

void TIcContainer::CheckHandlersMatch(const TIcContainer& Source) const {
  // Another handler object is fine as long as it treats the items alike; the copy
  // then runs with this container's handler.
  if (Source.FItemHandler != FItemHandler && !FItemHandler->SameAs(*Source.FItemHandler))
    Error(u"Itemhandlers do not match");
}

void TIcContainer::CannotAssign(const TIcContainer* Source) const {
  platform::String message = u"Cannot assign a ";
  message += Source != nullptr ? platform::AsciiToString(Source->ClassName()) : u"nil";
  message += u" to a ";
  message += platform::AsciiToString(ClassName());
  throw EIcError(std::move(message));
}

void TIcContainer::ReadHeader(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) {
  if (FItemHandler->OnReadItem() == nullptr) Error(u"OnReadItem not assigned");
  // A wrong magic or version is let through: the body decides whether the data fits.
  if (StreamInfos.Contains(siMagic)) {
    char magic[4];
    Reader.Read(magic, 4);
  }
  if (StreamInfos.Contains(siVersion)) Reader.ReadCardinal();
  if (StreamInfos.Contains(siHeader) && FItemHandler->OnReadHeader() != nullptr)
    FItemHandler->OnReadHeader()(this, Reader, Extra);
}

void TIcContainer::WriteHeader(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra, const char* Magic) {
  if (StreamInfos.Contains(siMagic)) Writer.Write(Magic, 4);
  if (StreamInfos.Contains(siVersion)) Writer.WriteCardinal(StreamFormatVersion);
  if (StreamInfos.Contains(siHeader) && FItemHandler->OnWriteHeader() != nullptr)
    FItemHandler->OnWriteHeader()(this, Writer, Extra);
}

void TIcLinearContainer::ReadLinearContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) {
  ReadHeader(Reader, StreamInfos, Extra);
  Clear();
  int32_t count = Reader.ReadInteger();
  TIcReadItemProc readItem = FItemHandler->OnReadItem();
  for (int32_t i = 0; i < count; ++i) readItem(this, Reader, InsertItemLast(), Extra);
}

void TIcLinearContainer::WriteLinearContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra,
                                              const char* Magic) {
  TIcWriteItemProc writeItem = FItemHandler->OnWriteItem();
  if (writeItem == nullptr) Error(u"OnWriteItem not assigned");
  WriteHeader(Writer, StreamInfos, Extra, Magic);
  Writer.WriteInteger(FCount);
  Iterate([&](void* item) { writeItem(this, Writer, item, Extra); });
}

}  // namespace conversion
