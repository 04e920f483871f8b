// A memory stream over a text: the text as it was given, and its bytes as UTF-8 after a
// byte-order mark, so that a reader of the bytes that follows the mark gets the same text.
#pragma once

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"

namespace platform {

class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(String text);

  const String& DataString() const { return FText; }

 private:
  String FText;
};

}  // namespace platform
