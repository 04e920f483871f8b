// One VML element read on its own, of the element class the test names, in a small
// document: the line and path writers need only its attributes and children.
#pragma once

#include <memory>
#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {

template <class T>
struct TVmlElement {
  std::unique_ptr<vyk::TDOCXDocument> Doc = LoadDocx(DocxBytes(DocumentPart(Para("a"))), false);
  std::unique_ptr<T> Node;
  explicit TVmlElement(const std::string& Xml) {
    Node = vyk::THtXMLNode::CreateWithTag<T>(platform::Utf8ToString(Xml), Doc.get());
  }
};

}  // namespace tests::office
