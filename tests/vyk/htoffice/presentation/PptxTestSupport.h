// Helpers of the presentation tests: the namespaces of the part XML and relationship
// parts written by hand.
#pragma once

#include <string>

namespace tests::office {

inline const std::string kPptxNs =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// One relationship of an officeDocument relationship Type.
inline std::string PptxRel(const std::string& Id, const std::string& Type, const std::string& Target,
                           const std::string& Extra = "") {
  return "<Relationship Id=\"" + Id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         Type + "\" Target=\"" + Target + "\"" + Extra + "/>";
}

inline std::string PptxRels(const std::string& Body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + Body +
         "</Relationships>";
}

}  // namespace tests::office
