// The dialog's remembered values: read when the form is created, saved on Convert.
// Both steps lie outside the conversion's exception guard: a settings file that
// exists but cannot be opened escapes as base::EOleStatusError ("Catastrophic
// failure") for the application's exception display.
#include "base/XMLIni.h"
#include "base/xFileUtil.h"
#include "frontend/uTessivo.h"

namespace frontend {

namespace {

constexpr char16_t kSettingsFileName[] = u"Tessivo.xml";
constexpr char16_t kSettingsKey[] = u"ConvertFile";

String SettingsPath(const String& folder) { return base::AddPathDelim(folder) + kSettingsFileName; }

// Opens the dialog's key, creating it in memory when the file lacks it.
void OpenSettingsKey(base::TXMLIni& ini) {
  bool opened = false;
  base::OleCheck(ini.OpenKey(kSettingsKey, true, -1, opened));
}

}  // namespace

void TForm1::LoadSettings() {
  base::TXMLIni ini(SettingsPath(SettingsFolder));
  OpenSettingsKey(ini);
  String value;
  base::OleCheck(ini.ReadString(u"Source", SourceText(), value));
  SetSourceText(value);
  base::OleCheck(ini.ReadString(u"Dest", DestText(), value));
  SetDestText(value);
  base::OleCheck(ini.ReadString(u"Param", ParamsText(), value));
  SetParamsText(value);
  // Freed without a flush: a missing file is not created at start-up.
}

void TForm1::SaveSettings() {
  base::TXMLIni ini(SettingsPath(SettingsFolder));
  OpenSettingsKey(ini);
  base::OleCheck(ini.WriteString(u"Source", SourceText()));
  base::OleCheck(ini.WriteString(u"Dest", DestText()));
  base::OleCheck(ini.WriteString(u"Param", ParamsText()));
  bool written = false;
  // Not looked at: a folder we cannot write to does not stop the conversion.
  base::OleCheck(ini.Flush(written));
}

}  // namespace frontend
