/*
 * Builds error texts: the what() string of a raised object that is no exception, and messages
 * filled in one pass that never rescans inserted arguments.
 */
#include "vyk/htscriptparse/ScriptException.h"

namespace vyk {

THtRaisedObject::THtRaisedObject(TObject* AObject, const String& AClassName)
    : Object(AObject), FWhat("A raised " + platform::StringToUtf8(AClassName) + " is no exception") {}

String FormatScriptMessage(std::u16string_view Fmt, const std::u16string_view* Args, size_t Count) {
  String out;
  out.reserve(Fmt.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < Fmt.size(); ++i) {
    // A percent sign before any other character, or at the end, is copied unchanged.
    if (Fmt[i] == u'%' && i + 1 < Fmt.size() && (Fmt[i + 1] == u's' || Fmt[i + 1] == u'd')) {
      if (next < Count) out += Args[next++];
      ++i;
    } else if (Fmt[i] == u'%' && i + 1 < Fmt.size() && Fmt[i + 1] == u'%') {
      out += u'%';
      ++i;
    } else {
      out += Fmt[i];
    }
  }
  return out;
}

}  // namespace vyk
