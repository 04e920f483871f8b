// The program's dialog: source, destination and parameters in, one conversion
// through the Kestrova converter, the result in a message box.
#pragma once

#include <memory>

#include "platform/rtl/String.h"

namespace platform::ui {
class Form;
class Edit;
class ButtonEdit;
class Button;
class Label;
class LinkLabel;
}  // namespace platform::ui

namespace frontend {

using platform::String;

inline constexpr char16_t kConverterDllName[] = u"Kestrova.64.dll";
inline constexpr char16_t kConvertComplete[] = u"Convert complete!";
// The converter maker's page listing the converter's command-line parameters. The
// converter is not part of this system and its maker's address is not known here:
// empty, the link says so instead of opening a page that does not exist.
inline constexpr char16_t kParametersPage[] = u"";
inline constexpr char16_t kNoParametersPage[] =
    u"No address is known for the list of the converter's command line parameters: the converter is not part of "
    u"this program.";

// One conversion as the Convert button runs it, without any window: creates the
// converter (from the library in programFolder when it is there, else through the
// registration), converts, and answers the text to show. Ordinary errors become
// their message; anything else passes on.
String RunConversion(std::u16string_view programFolder, std::u16string_view source, std::u16string_view destination,
                     std::u16string_view parameters);

class TForm1 {
 public:
  // programFolder holds the settings file and the converter's library; the
  // program passes its own folder. Builds the controls and fires FormCreate
  // (an error there is shown in the message box).
  explicit TForm1(std::u16string_view programFolder);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void Show();
  platform::ui::Form& Form() const;

  // Event handlers.
  void FormCreate();
  void bnTestClick();
  void edSrcSubEditButton0Click();
  void edDestSubEditButton0Click();
  void ElURLLabel1Click();

  String SourceText() const;
  String DestText() const;
  String ParamsText() const;
  void SetSourceText(std::u16string_view text);
  void SetDestText(std::u16string_view text);
  void SetParamsText(std::u16string_view text);

  // Where "Tessivo.xml" lives and where the converter's library is looked for.
  String SettingsFolder;
  String ConverterFolder;
  // What the link opens.
  String ParametersPage = kParametersPage;

 private:
  void LoadSettings();
  void SaveSettings();

  struct Controls;
  std::unique_ptr<Controls> FControls;
};

}  // namespace frontend
