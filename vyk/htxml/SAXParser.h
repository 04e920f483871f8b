// THtSAXXMLParser: a forward-only XML reader that hands out events (start tag, end
// tag, text) without building a tree. It scans bytes in a fixed window of the stream
// and decodes only the names, values and texts it hands out, so large package parts
// can be read without holding them whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}

namespace vyk {

using platform::String;

class THtAttributes;
class TFastString;

enum THtSAXEventType { seTagStart = 0, seTagEnd = 1, seText = 2 };

// Called by ExtractText after each run of text; false ends the extraction.
using THtTextCallback = std::function<bool(TObject* Sender, TFastString& AText)>;

class THtSAXXMLParser : public TObject {
 public:
  static constexpr int32_t kWindowSize = 262144;

  // Reads ASourceStream (not owned) forward from its position. UTF-16 input (the
  // mark FE FF, or AEncoding heUTF16) raises EHtXML: the scanner reads single bytes.
  THtSAXXMLParser(platform::TStream* ASourceStream, THtmlEncoding AEncoding);
  // Opens the file for reading and owns the stream.
  static std::unique_ptr<THtSAXXMLParser> CreateFromFile(const String& AFileName, THtmlEncoding AEncoding);
  ~THtSAXXMLParser() override;

  // Reads one event; false when no byte is left.
  bool Next();
  // Called right after an element's start, returns after that element's end.
  void SkipLevel();
  // Appends the plain text of the rest of the stream to FS.
  void ExtractText(TFastString& FS, const THtTextCallback& AOnText = nullptr);
  // The offset of the next unread byte, counted from where reading began.
  int64_t Position() const { return FBufPosition + FBufStart; }
  // The attribute's value, empty when absent.
  String GetAttr(std::u16string_view AttrName) const;

  const String& Tag() const { return FTag; }
  const String& TagNS() const { return FTagNS; }
  THtAttributes* Attributes() const { return FAttributes.get(); }
  const String& Text() const { return FText; }
  THtSAXEventType EventType() const { return FLastEvent; }
  THtmlEncoding Encoding() const { return FEncoding; }
  uint32_t CodePage() const { return FCodePage; }

  // Nesting depth: +1 at every start tag, -1 at every end tag.
  int32_t Level = 0;

 private:
  // Moves the unread bytes to the front and reads behind them; answers the count read.
  int32_t FillBuffer();
  // Whether a byte is at FBufStart + Offset, filling the window as needed.
  bool HasByte(int32_t Offset = 0);
  uint8_t ByteAt(int32_t Offset = 0) const { return FBuf[static_cast<size_t>(FBufStart + Offset)]; }
  // Appends bytes up to (not including) the first one for which Stop answers true,
  // across refills; answers whether such a byte was reached.
  template <class Stop>
  bool Collect(std::string& Out, Stop&& StopAt);
  void SkipBlanks();
  std::string ReadNameBytes();
  // One attribute inside a start tag; stored only when AStore.
  void ReadAttribute(bool AStore);
  // Bytes up to a stop byte with references replaced; the text goes to Out.
  template <class Stop>
  bool ReadDecoded(String& Out, Stop&& StopAt);
  // The cursor stands after the '&'.
  uint32_t ReadEntity();
  void ApplyDeclaration();
  void Decode(std::string_view Bytes, String& Out) const;
  void TextStep(TFastString& FS, bool InHead);
  // The rest of a document type declaration, its internal subset included.
  void SkipDocumentType();

  String FAttrname;
  String FAttrvalue;
  bool FEncodingProcessed = false;
  platform::TStream* FStream;
  std::unique_ptr<platform::TStream> FOwnStream;
  THtmlEncoding FEncoding;
  String FTag;
  String FTagNS;
  std::unique_ptr<THtAttributes> FAttributes;
  // The current tag's attributes in reading order, sorted into FAttributes at its end.
  std::vector<THtAttribute> FReadAttributes;
  String FText;
  std::unique_ptr<uint8_t[]> FBuf;
  int32_t FBufStart = 0;
  int32_t FBufEnd = 0;
  // Deliberately 64-bit: package parts may pass 2 GiB.
  int64_t FBufPosition = 0;
  THtSAXEventType FLastEvent = seTagStart;
  uint32_t FCodePage = 0;
};

}  // namespace vyk
