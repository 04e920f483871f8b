// THtPDFAnnotaion (the class name is spelled so): one link rectangle of a PDF page,
// in PDF page space, with the href it leads to, and the action a link annotation
// carries for it.
#pragma once

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class THtPDFWriter;

enum TPDFLinkAction : uint8_t {
  // No action: a script address or one of another scheme not allowed in documents.
  plaNone,
  // A URI action (web, mail, telephone and relative addresses).
  plaURI,
  // A GoTo action to the named destination after "#".
  plaGoTo,
};

class THtPDFAnnotaion : public TObject {
 public:
  THtPDFAnnotaion(const TRectF& ARect, const String& ADestination) : R(ARect), Destination(ADestination) {}

  // What Destination may become. Tabs and line breaks inside the address and leading
  // blanks are ignored when its scheme is read, as browsers do.
  static TPDFLinkAction ActionOf(std::u16string_view Href);
  TPDFLinkAction Action() const { return ActionOf(Destination); }
  // The action dictionary "<</Type /Action ...>>" with a space after it; false (and
  // nothing written) when Destination may not become an action.
  bool WriteAction(THtPDFWriter& Writer) const;

  TRectF R;
  String Destination;
};

}  // namespace vyk
