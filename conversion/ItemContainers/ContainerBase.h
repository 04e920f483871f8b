// The common base of the item containers: the counted handler, the stream header
// and the load and save routines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "conversion/ItemContainers/ItemHandler.h"
#include "platform/rtl/String.h"

namespace platform {
class TStream;
}

namespace conversion {

using platform::TStream;

class TIcList;
class TIcTree;
class TIcVector;

enum TIcStreamInfo : uint8_t { siMagic, siVersion, siHeader };

// A set of TIcStreamInfo, one bit each.
class TIcStreamInfos {
 public:
  constexpr TIcStreamInfos() = default;
  constexpr TIcStreamInfos(std::initializer_list<TIcStreamInfo> infos) {
    for (TIcStreamInfo info : infos) FBits = static_cast<uint8_t>(FBits | (1u << info));
  }
  constexpr bool Contains(TIcStreamInfo info) const { return (FBits & (1u << info)) != 0; }
  constexpr uint8_t Bits() const { return FBits; }

 private:
  uint8_t FBits = 0;
};

inline constexpr TIcStreamInfos IcAllStreamInfos{siMagic, siVersion, siHeader};

class TIcContainer : public TIcErrorObject {
 public:
  // Takes a reference on the handler; raises "ItemHandler is nil" without one.
  explicit TIcContainer(TIcItemHandler* ItemHandler);
  ~TIcContainer() override;
  TIcContainer(const TIcContainer&) = delete;
  TIcContainer& operator=(const TIcContainer&) = delete;

  TIcItemHandler* ItemHandler() const { return FItemHandler; }
  void SetItemHandler(TIcItemHandler* Value);
  int32_t Count() const { return FCount; }
  bool IsEmpty() const { return FCount == 0; }
  bool IsNotEmpty() const { return FCount != 0; }

  virtual const char* ClassName() const = 0;
  // Copies from another container of the family; raises for anything else.
  virtual void Assign(const TIcContainer* Source) = 0;

  virtual void Clear() = 0;
  virtual bool Exists(void* PItem, TIcSameItemsFunc SameItems) const = 0;
  virtual bool ExistsBack(void* PItem, TIcSameItemsFunc SameItems) const = 0;
  virtual void Iterate(const TIcIterateItemProc& IterateItem) const = 0;
  virtual void* PItemOf(void* PItem, TIcSameItemsFunc SameItems) const = 0;
  virtual void* PItemOfBack(void* PItem, TIcSameItemsFunc SameItems) const = 0;
  virtual void ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) = 0;
  virtual void WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) = 0;

  bool ExistAll(std::span<void* const> PItems, TIcSameItemsFunc SameItems) const;
  bool ExistsAny(std::span<void* const> PItems, TIcSameItemsFunc SameItems) const;

  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void LoadFromCustomStream(TStream* Stream, TIcStreamInfos StreamInfos, void* Extra = nullptr);
  void SaveToCustomStream(TStream* Stream, TIcStreamInfos StreamInfos, void* Extra = nullptr);
  void LoadFromFile(const platform::String& FileName, TIcStreamInfos StreamInfos = IcAllStreamInfos,
                    void* Extra = nullptr);
  void SaveToFile(const platform::String& FileName, TIcStreamInfos StreamInfos = IcAllStreamInfos,
                  void* Extra = nullptr);

 protected:
  // Bytes of one item.
  size_t ItemBytes() const;
  // Raise unless this container's handler can handle Source's items.
  void CheckHandlersMatch(const TIcContainer& Source) const;
  // "OnReadItem not assigned" check, magic, version and the handler's header.
  void ReadHeader(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra);
  void WriteHeader(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra, const char* Magic);
  [[noreturn]] void CannotAssign(const TIcContainer* Source) const;

  TIcItemHandler* FItemHandler = nullptr;
  int32_t FCount = 0;
};

class TIcLinearContainer : public TIcContainer {
 public:
  using TIcContainer::TIcContainer;

  virtual void* InsertItemFirst() = 0;
  virtual void* InsertItemFirstNoInit() = 0;
  virtual void* InsertItemLast() = 0;
  virtual void* InsertItemLastNoInit() = 0;
  virtual void* PFirstItem() const = 0;
  virtual void* PLastItem() const = 0;

 protected:
  // The list's and the vector's body: the count, then the items in order.
  void ReadLinearContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra);
  void WriteLinearContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra, const char* Magic);
};

}  // namespace conversion
