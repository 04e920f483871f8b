// Small XLSX packages for the reader's tests: a workbook of named sheets with their
// worksheet XML, shared strings and style part.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ZipWriter.h"

namespace tests::sheets {

inline const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook of sheets named by Names, sheet i in xl/worksheets/sheet<i+1>.xml.
struct TBook {
  std::vector<std::string> Names;
  std::vector<std::string> SheetData = {};
  std::string SharedStrings = {};
  std::string Styles = "<styleSheet xmlns=\"" + kMain + "\"/>";
  std::vector<TZipTestEntry> Extra = {};
  // Between the sheet elements.
  std::string Between = {};
  // More attributes of sheet i's element (' state="hidden"').
  std::vector<std::string> SheetAttributes = {};

  std::vector<TZipTestEntry> Entries() const {
    std::string sheets, rels;
    for (size_t i = 0; i < Names.size(); ++i) {
      const std::string id = "rId" + std::to_string(i + 1);
      sheets += Between + "<sheet name=\"" + Names[i] + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id +
                "\"" + (i < SheetAttributes.size() ? SheetAttributes[i] : std::string()) + "/>";
      rels += "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet" +
              std::to_string(i + 1) + ".xml\"/>";
    }
    std::vector<TZipTestEntry> out = {
        {"xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelNs + "\"><sheets>" + sheets + Between +
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
             "</Relationships>"},
    };
    if (!Styles.empty()) out.push_back({"xl/styles.xml", Styles});
    if (!SharedStrings.empty()) out.push_back({"xl/sharedStrings.xml", SharedStrings});
    for (size_t i = 0; i < SheetData.size(); ++i)
      out.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", SheetData[i]});
    out.insert(out.end(), Extra.begin(), Extra.end());
    return out;
  }
};

inline std::string Worksheet(const std::string& Body) { return "<worksheet xmlns=\"" + kMain + "\">" + Body + "</worksheet>"; }

inline std::string Sst(const std::string& Items, const std::string& Count = "") {
  return "<sst xmlns=\"" + kMain + "\"" + (Count.empty() ? "" : " uniqueCount=\"" + Count + "\"") + ">" + Items +
         "</sst>";
}

}  // namespace tests::sheets
