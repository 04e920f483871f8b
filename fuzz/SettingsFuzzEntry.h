// Fuzz entries of the settings file: the forgiving XML reader with its writer, and the
// settings store on top of them. Header-only, shared by the libFuzzer targets and the
// tests that replay the corpora.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/ComStatus.h"
#include "base/XMLIni.h"
#include "base/xXML.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"

namespace fuzz {

namespace detail {

// Reads every value of every node the way the store and the wrappers do.
inline void TouchSubtree(base::TxmlNode* node, int depth = 0) {
  node->GetValue();
  node->AttrText();
  if (depth < 8) node->Path();  // quadratic in the depth, as paths are short
  node->OutDentValue();
  if (base::TStrAttrHash* attrs = node->Attributes()) {
    // Lookups by name are linear: a few names per node keep the work linear too.
    for (int i = 0; i < attrs->Count() && i < 16; ++i) {
      const std::string name = attrs->GetItem(i).Name;
      node->GetValues(name);
      node->GetValueBool(name);
      node->GetValueInt(name);
      node->GetValueDouble(name);
      node->GetValueDate(name);
      node->GetEnumValue(name, "a,b;c", 7);
      node->GetOrdValue(name, "True,False", 3);
    }
  }
  std::vector<platform::String> list;
  node->ReadList(list);
  for (int i = 0; i < node->Count(); ++i) TouchSubtree(node->GetNodes(i), depth + 1);
}

inline std::string ReadWriteRead(std::string_view bytes, std::string& written) {
  base::TxmlParser parser;
  parser.LoadFromText(bytes);
  std::unique_ptr<base::TxmlNode> root(parser.ReleaseRoot());
  if (!root->Check()) return "tree not intact after reading";
  TouchSubtree(root.get());
  written = root->SaveToText({}, base::kDefaultWriteOptions);
  std::vector<std::string> lines;
  root->SaveToStrings(lines, 0, base::wxoWriteSelf);
  root->SaveToText("utf-8", base::wxoWriteSelf | base::wxoWriteEmptyAttributes);
  return {};
}

}  // namespace detail

// Reads the bytes as a settings file, touches every value, writes the tree and reads
// the text written again. Answers the first broken rule, empty when none.
inline std::string XmlRoundTripForFuzzing(const uint8_t* Data, size_t Size) {
  try {
    std::string first, second;
    std::string fault = detail::ReadWriteRead(std::string_view(reinterpret_cast<const char*>(Data), Size), first);
    if (fault.empty()) fault = detail::ReadWriteRead(first, second);
    return fault;
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  } catch (...) {
    return "raised a non-standard exception";
  }
}

namespace detail {

// Key paths and value names of the tree as the store would be asked for them.
inline void CollectKeys(const base::TxmlNode* node, const std::string& path, int depth,
                        std::vector<std::string>& keys, std::vector<std::string>& names) {
  if (keys.size() >= 64 || depth > 8) return;
  for (int i = 0; i < node->Count() && keys.size() < 64; ++i) {
    base::TxmlNode* child = node->GetNodes(i);
    const std::string childPath = path.empty() ? child->Name() : path + "\\" + child->Name();
    keys.push_back(childPath);
    if (child->HasAttrList()) {
      for (int k = 0; k < child->Attributes()->Count() && names.size() < 64; ++k)
        names.push_back(child->Attributes()->GetItem(k).Name);
    }
    CollectKeys(child, childPath, depth + 1, keys, names);
  }
}

inline bool IsStatus(base::HRESULT hr) { return hr == base::S_OK || hr == base::E_UNEXPECTED; }

}  // namespace detail

// Opens a settings store over a file holding the bytes and reads every key and value
// the file has with every reader; writes some back, flushes and reloads. Every
// operation must answer a status. FileName is a scratch file the entry may overwrite.
inline std::string IniForFuzzing(const uint8_t* Data, size_t Size, const platform::String& FileName) {
  using platform::String;
  {
    std::ofstream out(platform::StringToUtf8(FileName), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    if (!out) return {};  // no scratch file: nothing to test
  }
  try {
    base::TXMLIni ini(FileName);
    base::IXMLNodePtr rootNode;
    if (!detail::IsStatus(ini.GetRoot(rootNode))) return "GetRoot answered no status";
    std::vector<std::string> keys, names;
    base::TxmlParser parser;
    {
      std::ifstream in(platform::StringToUtf8(FileName), std::ios::binary);
      parser.LoadFromStream(in);
    }
    detail::CollectKeys(parser.Root(), {}, 0, keys, names);
    keys.push_back("ConvertFile");
    keys.push_back("\\");
    keys.push_back("");
    names.insert(names.end(), {"Source", "Dest", "Param", ""});
    int step = 0;
    for (const std::string& key8 : keys) {
      const String key = platform::AnsiToString(key8);
      bool ok = false;
      int32_t n = 0;
      String text;
      base::TRect rect;
      base::TPoint point;
      auto check = [&](base::HRESULT hr, const char* what) -> std::string {
        return detail::IsStatus(hr) ? std::string() : std::string(what) + " answered no status";
      };
      std::string fault = check(ini.OpenKey(key, false, -1, ok), "OpenKey");
      if (fault.empty()) fault = check(ini.FindKey(key, ok), "FindKey");
      if (fault.empty()) fault = check(ini.OpenKey(key, u"Name=x\r\nSource=y", false, ok), "OpenKey attrs");
      if (fault.empty()) fault = check(ini.OpenKey(key, true, 0, ok), "OpenKey index");
      if (fault.empty()) fault = check(ini.OpenKey(key, true, -1, ok), "OpenKey create");
      if (fault.empty()) fault = check(ini.SectionCount(n), "SectionCount");
      for (const std::string& name8 : names) {
        if (!fault.empty()) break;
        const String name = platform::AnsiToString(name8);
        bool flag = false;
        fault = check(ini.ReadString(name, u"d", text), "ReadString");
        if (fault.empty()) fault = check(ini.ReadInteger(name, 5, n), "ReadInteger");
        if (fault.empty()) fault = check(ini.ReadBool(name, true, flag), "ReadBool");
        if (fault.empty()) fault = check(ini.ReadRect(name, base::TRect{1, 2, 3, 4}, rect), "ReadRect");
        if (fault.empty()) fault = check(ini.ReadPoint(name, base::TPoint{5, 6}, point), "ReadPoint");
        if (fault.empty()) fault = check(ini.ReadList(name, text), "ReadList");
        if (fault.empty()) fault = check(ini.ReadOrdValue(name, u"True,False;x", 9, n), "ReadOrdValue");
      }
      if (!fault.empty()) return fault;
      // Every few keys, write back what was read, in the store's own forms.
      if (++step % 4 == 0) {
        for (const std::string& name8 : names) {
          const String name = platform::AnsiToString(name8);
          if (!detail::IsStatus(ini.WriteString(name, text)) || !detail::IsStatus(ini.WriteRect(name, rect)) ||
              !detail::IsStatus(ini.WritePoint(name, point)) || !detail::IsStatus(ini.WriteInteger(name, n)) ||
              !detail::IsStatus(ini.WriteBool(name, ok)) ||
              !detail::IsStatus(ini.WriteList(name, text + u"\r\nline\n\rx", 2)) ||
              !detail::IsStatus(ini.WriteOrdValues(name, u"a,b", 1)))
            return "a write answered no status";
        }
      }
      if (step % 7 == 0) {
        base::IXMLNodePtr moved;
        if (!detail::IsStatus(ini.MoveKey(key, u"Moved\\" + key, moved))) return "MoveKey answered no status";
      }
      if (step % 5 == 0 && !detail::IsStatus(ini.SectionClear())) return "SectionClear answered no status";
      if (step % 9 == 0 && !detail::IsStatus(ini.SectionDelete())) return "SectionDelete answered no status";
    }
    bool ok = false;
    if (!detail::IsStatus(ini.Check(ok))) return "Check answered no status";
    if (!ok) return "tree not intact";
    if (!detail::IsStatus(ini.Flush(ok))) return "Flush answered no status";
    if (!detail::IsStatus(ini.Reload())) return "Reload answered no status";
    if (!detail::IsStatus(ini.Check(ok)) || !ok) return "tree not intact after reload";

    // The same bytes through a stream, flushed back behind what was read.
    std::stringstream stream(std::string(reinterpret_cast<const char*>(Data), Size));
    base::TXMLIni streamed(stream);
    String text;
    if (!detail::IsStatus(streamed.OpenKey(u"ConvertFile", true, -1, ok)) ||
        !detail::IsStatus(streamed.ReadString(u"Source", u"d", text)) ||
        !detail::IsStatus(streamed.WriteString(u"Source", text + u"&<>\"")) || !detail::IsStatus(streamed.Flush(ok)))
      return "a stream store operation answered no status";
    return {};
  } catch (const std::exception& e) {
    // Only the constructor may raise, for a file that cannot be opened.
    return std::string("raised: ") + e.what();
  } catch (...) {
    return "raised a non-standard exception";
  }
}

}  // namespace fuzz
