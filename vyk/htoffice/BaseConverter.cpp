#include "vyk/htoffice/BaseConverter.h"

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

const THtClassInfo* TBaseConverterInt::DocumentClass() {
  throw platform::Exception(std::string_view("DocumentClass not implemented"));
}

const THtOfficeDocumentClassInfo& TBaseConverterInt::ReaderClass() {
  const THtClassInfo* c = DocumentClass();
  if (!c || !c->InheritsFrom(&THtOfficeDocument::ClassInfo))
    throw platform::Exception(std::string_view("The converter names no office document class"));
  return *static_cast<const THtOfficeDocumentClassInfo*>(c);
}

String TBaseConverterInt::FiletoHTML(const String& AFileName, const THtPasswordEvent& OnPassword) {
  return ReaderClass().FiletoHTML(AFileName, OnPassword);
}

String TBaseConverterInt::StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent& OnPassword) {
  return ReaderClass().StreamtoHTML(AStream, OnPassword);
}

String TBaseConverterInt::StreamtoText(platform::TStream& AStream, const THtPasswordEvent& OnPassword,
                                       const THtTextCallback& AOnText) {
  return ReaderClass().StreamtoText(AStream, OnPassword, AOnText);
}

}  // namespace vyk
