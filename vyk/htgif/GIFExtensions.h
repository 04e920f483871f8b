// GIF extension blocks (introducer 0x21, a label, a body): graphic control, plain
// text, comment and application extensions, the looping extension among the
// latter, and the registries that find the class of an extension by its label and
// then by its application identifier.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htgif/GIFParts.h"

namespace vyk {

class TGIFExtension;
struct TGIFExtensionClassInfo;
using TGIFExtensionClass = const TGIFExtensionClassInfo*;

// A class reference of the extension family with its virtual constructor and its
// class operation FindSubExtension. Declared with GIF_EXTENSION_CLASS in the class
// and defined with GIF_EXTENSION_CLASS_IMPL in one source file.
struct TGIFExtensionClassInfo {
  const char* ClassName;
  TGIFExtension* (*Create)(THtGIFFrame* Frame);
  // The class that reads the extension whose label was just read from the stream.
  TGIFExtensionClass (*FindSubExtension)(TGIFExtensionClass Self, platform::TStream& Stream);
};

#define GIF_EXTENSION_CLASS()                              \
 public:                                                   \
  static const ::vyk::TGIFExtensionClassInfo ClassInfo;    \
  ::vyk::TGIFExtensionClass ClassType() const override { return &ClassInfo; }

enum TFrameDisposalMethod : uint8_t { fdmUnspecified = 0, fdmNoDisposal = 1, fdmBackground = 2, fdmPreviousFrame = 3 };

struct TGIFGCERec {
  uint8_t BlockSize = 4;
  uint8_t PackedFields = 0;
  uint16_t DelayTime = 0;
  uint8_t TransparentColorIndex = 0;
  uint8_t Terminator = 0;
};

struct TGIFPlainTextExtensionRec {
  uint8_t BlockSize = 12;
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t CellWidth = 0;
  uint8_t CellHeight = 0;
  uint8_t TextFGColorIndex = 0;
  uint8_t TextBGColorIndex = 0;
};

// 8 identifier bytes, then 3 authentication bytes.
using TGIFApplicationRec = std::array<uint8_t, 11>;
TGIFApplicationRec GIFApplicationRec(const char (&Text)[12]);

// The extensions of one frame, in file order.
class TGIFExtensionList : public THtGIFPartList {
 public:
  explicit TGIFExtensionList(THtGIFFrame* AFrame) : FFrame(AFrame) {}

  THtGifImage* Image() const override;
  THtGIFFrame* Frame() const { return FFrame; }
  // Appends the extensions that follow in the stream (the list is not cleared).
  void LoadFromStream(platform::TStream& Stream) override;
  void Assign(TGIFExtensionList& Source);
  TGIFExtension* Extensions(int32_t Index) const;

 private:
  THtGIFFrame* FFrame;
};

class TGIFExtension : public THtGIFPart {
 public:
  static const TGIFExtensionClassInfo ClassInfo;
  virtual TGIFExtensionClass ClassType() const { return &ClassInfo; }

  // Joins the frame's extension list; freeing the extension leaves it.
  explicit TGIFExtension(THtGIFFrame* AFrame);
  ~TGIFExtension() override;

  THtGIFVersion Version() const override { return gv89a; }
  virtual uint8_t ExtensionType() const = 0;
  void SaveToStream(platform::TStream& Stream) override;
  void LoadFromStream(platform::TStream& Stream) override;
  void Assign(TGIFExtension& Source);

  THtGIFFrame* Frame() const { return FFrame; }

  // The label registry: a later registration of a label wins.
  static void RegisterExtension(uint8_t Label, TGIFExtensionClass Class);
  // Takes every registration of the class out of both registries.
  static void UnregisterExtension(TGIFExtensionClass Class);
  // The class for the extension whose label follows; the stream stays where it was.
  static TGIFExtensionClass FindExtension(platform::TStream& Stream);

 protected:
  virtual void SaveBody(platform::TStream& Stream) = 0;
  virtual void LoadBody(platform::TStream& Stream) = 0;
  // The active colour table of the frame, or none.
  TGIFColorTable* ActiveColorTable() const;

  THtGIFFrame* FFrame;
};

class TGIFGraphicControlExtension : public TGIFExtension {
  GIF_EXTENSION_CLASS()
 public:
  explicit TGIFGraphicControlExtension(THtGIFFrame* AFrame);
  ~TGIFGraphicControlExtension() override;

  uint8_t ExtensionType() const override { return 0xF9; }

  uint16_t Delay() const { return FGCExtension.DelayTime; }
  void SetDelay(uint16_t Value) { FGCExtension.DelayTime = Value; }
  bool Transparent() const { return (FGCExtension.PackedFields & 0x01) != 0; }
  void SetTransparent(bool Value);
  int32_t TransparentColorIndex() const { return FGCExtension.TransparentColorIndex; }
  void SetTransparentColorIndex(int32_t Value);
  uint32_t TransparentColor() const;
  void SetTransparentColor(uint32_t Color);
  bool UserInput() const { return (FGCExtension.PackedFields & 0x02) != 0; }
  void SetUserInput(bool Value);
  TFrameDisposalMethod Disposal() const {
    return static_cast<TFrameDisposalMethod>((FGCExtension.PackedFields >> 2) & 7);
  }
  void SetDisposal(TFrameDisposalMethod Value);
  // The index as stored, without the colour table's rules.
  uint8_t RawTransparentColorIndex() const { return FGCExtension.TransparentColorIndex; }
  void SetRawTransparentColorIndex(uint8_t Value) { FGCExtension.TransparentColorIndex = Value; }
  void SetRawTransparent(bool Value) {
    FGCExtension.PackedFields = Value ? (FGCExtension.PackedFields | 0x01) : (FGCExtension.PackedFields & 0xFE);
  }

 protected:
  void SaveBody(platform::TStream& Stream) override;
  void LoadBody(platform::TStream& Stream) override;

 private:
  TGIFGCERec FGCExtension;
};

// The lines of a text kept in sub-blocks, one character per byte.
using TGIFTextLines = std::vector<platform::String>;

class TGIFTextExtension : public TGIFExtension {
  GIF_EXTENSION_CLASS()
 public:
  explicit TGIFTextExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {}

  uint8_t ExtensionType() const override { return 0x01; }

  int32_t Left() const { return FPlainTextExtension.Left; }
  void SetLeft(int32_t Value) { FPlainTextExtension.Left = static_cast<uint16_t>(Value); }
  int32_t Top() const { return FPlainTextExtension.Top; }
  void SetTop(int32_t Value) { FPlainTextExtension.Top = static_cast<uint16_t>(Value); }
  int32_t GridWidth() const { return FPlainTextExtension.Width; }
  void SetGridWidth(int32_t Value) { FPlainTextExtension.Width = static_cast<uint16_t>(Value); }
  int32_t GridHeight() const { return FPlainTextExtension.Height; }
  void SetGridHeight(int32_t Value) { FPlainTextExtension.Height = static_cast<uint16_t>(Value); }
  int32_t CharWidth() const { return FPlainTextExtension.CellWidth; }
  void SetCharWidth(int32_t Value) { FPlainTextExtension.CellWidth = static_cast<uint8_t>(Value); }
  int32_t CharHeight() const { return FPlainTextExtension.CellHeight; }
  void SetCharHeight(int32_t Value) { FPlainTextExtension.CellHeight = static_cast<uint8_t>(Value); }
  int32_t ForegroundColorIndex() const { return FPlainTextExtension.TextFGColorIndex; }
  void SetForegroundColorIndex(int32_t Value) { FPlainTextExtension.TextFGColorIndex = static_cast<uint8_t>(Value); }
  int32_t BackgroundColorIndex() const { return FPlainTextExtension.TextBGColorIndex; }
  void SetBackgroundColorIndex(int32_t Value) { FPlainTextExtension.TextBGColorIndex = static_cast<uint8_t>(Value); }
  uint32_t ForegroundColor() const;
  uint32_t BackgroundColor() const;
  const TGIFTextLines& Text() const { return FText; }
  void SetText(const TGIFTextLines& Value) { FText = Value; }

 protected:
  void SaveBody(platform::TStream& Stream) override;
  void LoadBody(platform::TStream& Stream) override;

 private:
  TGIFTextLines FText;
  TGIFPlainTextExtensionRec FPlainTextExtension;
};

class TGIFCommentExtension : public TGIFExtension {
  GIF_EXTENSION_CLASS()
 public:
  explicit TGIFCommentExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {}

  uint8_t ExtensionType() const override { return 0xFE; }
  const TGIFTextLines& Text() const { return FText; }
  void SetText(const TGIFTextLines& Value) { FText = Value; }

 protected:
  void SaveBody(platform::TStream& Stream) override;
  void LoadBody(platform::TStream& Stream) override;

 private:
  TGIFTextLines FText;
};

// An application extension. Found as itself only for a first block shorter than
// 10 bytes, which its loading refuses.
class TGIFApplicationExtension : public TGIFExtension {
  GIF_EXTENSION_CLASS()
 public:
  TGIFApplicationExtension(THtGIFFrame* AFrame, const TGIFApplicationRec& Ident);
  explicit TGIFApplicationExtension(THtGIFFrame* AFrame) : TGIFApplicationExtension(AFrame, {}) {}

  uint8_t ExtensionType() const override { return 0xFF; }
  platform::String Identifier() const;
  void SetIdentifier(std::u16string_view Value);
  platform::String Authentication() const;
  void SetAuthentication(std::u16string_view Value);
  const TGIFApplicationRec& Ident() const { return FIdent; }

  // The application registry: a later registration of an identifier wins.
  static void RegisterExtension(const TGIFApplicationRec& Ident, TGIFExtensionClass Class);

 protected:
  void SaveBody(platform::TStream& Stream) override;
  void LoadBody(platform::TStream& Stream) override;
  virtual void SaveData(platform::TStream&) {}
  virtual void LoadData(platform::TStream&) {}

  TGIFApplicationRec FIdent;
};

// One data sub-block kept as it was read.
class TGIFBlock : public TObject {
 public:
  explicit TGIFBlock(uint8_t ASize) : FSize(ASize), FData(ASize, 0) {}

  uint8_t Size() const { return FSize; }
  const std::vector<uint8_t>& Data() const { return FData; }
  void SaveToStream(platform::TStream& Stream) const;
  void LoadFromStream(platform::TStream& Stream);

 private:
  uint8_t FSize;
  std::vector<uint8_t> FData;
};

// An application extension of an unregistered identifier, its blocks kept raw.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
  GIF_EXTENSION_CLASS()
 public:
  explicit TGIFUnknownAppExtension(THtGIFFrame* AFrame) : TGIFApplicationExtension(AFrame, {}) {}

  const THtObjectList& Blocks() const { return FBlocks; }
  TGIFBlock* Block(int32_t Index) const { return static_cast<TGIFBlock*>(FBlocks.Get(Index)); }

 protected:
  void SaveData(platform::TStream& Stream) override;
  void LoadData(platform::TStream& Stream) override;

 private:
  THtObjectList FBlocks{true};
};

// The looping extension of animations ("NETSCAPE2.0", also "ANIMEXTS1.0").
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
  GIF_EXTENSION_CLASS()
 public:
  explicit TGIFAppExtNSLoop(THtGIFFrame* AFrame);

  // 0 plays without end.
  uint16_t Loops() const { return FLoops; }
  void SetLoops(uint16_t Value) { FLoops = Value; }
  uint32_t BufferSize() const { return FBufferSize; }
  void SetBufferSize(uint32_t Value) { FBufferSize = Value; }

 protected:
  void SaveData(platform::TStream& Stream) override;
  void LoadData(platform::TStream& Stream) override;

 private:
  uint16_t FLoops = 0;
  uint32_t FBufferSize = 0;
};

// Frees the two registries (module shut-down).
void FinalizeHtGif();

}  // namespace vyk
