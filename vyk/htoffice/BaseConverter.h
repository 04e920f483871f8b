// TBaseConverterInt: the converter object of a reader, registered under its file type.
// It holds no state: each request goes to the class operation of the same name of the
// reader class DocumentClass answers, which creates its own reader.
#pragma once

#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

class THtOfficeDocumentClassInfo;

class TBaseConverterInt : public IHtDocumentConverter {
 public:
  String FiletoHTML(const String& AFileName, const THtPasswordEvent& OnPassword) override;
  String StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent& OnPassword) override;
  String StreamtoText(platform::TStream& AStream, const THtPasswordEvent& OnPassword,
                      const THtTextCallback& AOnText) override;
  // Raises "DocumentClass not implemented" unless a subclass names its reader class.
  const THtClassInfo* DocumentClass() override;

 private:
  // DocumentClass as an office document class; raises when it names none.
  const THtOfficeDocumentClassInfo& ReaderClass();
};

}  // namespace vyk
