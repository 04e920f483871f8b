/*
 * Runs the converter test dialog: the fields supply source, destination and parameters, and the
 * Convert button hands them to RunConversion and shows the text that comes back. RunConversion
 * does not touch the form, so it can be called without one. The constructor builds and places the
 * controls, connects their events and only then loads the settings, because loading needs the
 * fields to exist.
 */
#include "frontend/uTessivo.h"

#include <filesystem>

#include "base/xFileUtil.h"
#include "frontend/Kestrova_TLB.h"
#include "frontend/xTypeLib.h"
#include "platform/rtl/Exception.h"
#include "platform/ui/Widgets.h"

namespace frontend {

using namespace platform::ui;

// Reports by its return text alone: kConvertComplete on success, otherwise the converter's own
// error text or the message of a caught exception. The converter comes from the library in
// programFolder when that file exists, else from the registration.
String RunConversion(std::u16string_view programFolder, std::u16string_view source, std::u16string_view destination,
                     std::u16string_view parameters) {
  try {
    const String library = base::AddPathDelim(programFolder) + kConverterDllName;
    ComPtr<IKestrovaX> converter;
    // With the error code argument a failed check does not throw; it counts as no library, and the
    // registered converter is used.
    std::error_code ec;
    // exists() follows a symbolic link to its target.
    if (std::filesystem::exists(platform::StringToUtf8(library), ec)) {
      String errorText;
      auto object = CreateComObjectFromDll(programFolder, kKestrovaProgID, errorText, kConverterDllName);
      // A library that is present but yields no object ends the attempt here; the registered
      // converter is not tried instead.
      if (!object) {
        String message = u"Could not create the converter object from \"" + library + u"\".";
        if (!errorText.empty()) message += u" " + errorText;
        return message;
      }
      converter = AsKestrovaX(object);
    } else {
      converter = CoKestrovaX::Create();
    }
    KestrovaConvert(converter.Get(), source, destination, parameters);
    // A call status that passed is not enough: the converter may still hold an error text, and
    // only an empty one counts as complete.
    if (KestrovaGetLastErrorText(converter.Get()).empty()) return kConvertComplete;
    return KestrovaGetLastErrorText(converter.Get());
  } catch (const platform::Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return platform::Utf8ToString(e.what());
  }
}

// The form must stay the first member: the others take it in their constructors, and members are
// destroyed in reverse order, so it goes last.
struct TForm1::Controls {
  platform::ui::Form form{u"Form1"};
  Edit edParams{form, u"edParams", u"-cjpg"};
  ButtonEdit edSrc{form, u"edSrc", u"c:\\Source.PDF", u"...", 19, 17};
  ButtonEdit edDest{form, u"edDest", u"c:\\Dest.jpg", u"...", 19, 17};
  Button bnTest{form, u"bnTest", u"Convert"};
  Label Label2{form, u"Label2", u"Source"};
  Label Label3{form, u"Label3", u"Dest"};
  Label Label1{form, u"Label1", u"Params"};
  Label Label10{form, u"Label10", u"Please, find the full list of command line parameters"};
  Label Label12{form, u"Label12", u"or"};
  Label Label11{form, u"Label11", u"launch KestrovaX.exe"};
  LinkLabel ElURLLabel1{form, u"ElURLLabel1", u"here"};
};

TForm1::TForm1(std::u16string_view programFolder)
    : SettingsFolder(programFolder), ConverterFolder(programFolder), FControls(std::make_unique<Controls>()) {
  Controls& c = *FControls;
  c.form.SetCaption(u"Kestrova ActiveX test");
  c.form.SetFont(u"MS Sans Serif", 11);
  // The positions below are fixed and rely on this client size: the edit fields end at 56 + 385 =
  // 441 and the button at 368 + 75 = 443, inside the 454 width.
  c.form.SetFixedClientSize(454, 186);
  c.edParams.SetBounds(56, 100, 385, 21);
  c.edSrc.SetBounds(56, 8, 385, 21);
  c.edDest.SetBounds(56, 40, 385, 21);
  c.bnTest.SetBounds(368, 132, 75, 25);
  c.Label2.SetBounds(16, 11, 34, 13);
  c.Label3.SetBounds(26, 42, 22, 13);
  c.Label1.SetBounds(16, 103, 35, 13);
  // Label10, the link and Label12 read as one sentence: the first ends at 56 + 239 = 295, the link
  // starts at 298 and "or" at 322. Label11 continues it on the next row.
  c.Label10.SetBounds(56, 72, 239, 13);
  c.Label10.SetTransparent(true);
  c.Label12.SetBounds(322, 72, 9, 13);
  c.Label12.SetTransparent(true);
  c.Label11.SetBounds(56, 85, 129, 13);
  c.Label11.SetTransparent(true);
  c.ElURLLabel1.SetBounds(298, 69, 27, 19);
  c.form.CenterOnScreen();

  c.edSrc.OnButtonClick = [this] { edSrcSubEditButton0Click(); };
  c.edDest.OnButtonClick = [this] { edDestSubEditButton0Click(); };
  c.bnTest.OnClick = [this] { bnTestClick(); };
  c.ElURLLabel1.OnClick = [this] { ElURLLabel1Click(); };
  // An error while the form is created is shown, and the form still comes up.
  try {
    FormCreate();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

// Defined here, where Controls is a complete type, as the unique_ptr needs for deleting it.
TForm1::~TForm1() = default;

void TForm1::Show() { FControls->form.Show(); }

platform::ui::Form& TForm1::Form() const { return FControls->form; }

void TForm1::FormCreate() { LoadSettings(); }

void TForm1::bnTestClick() {
  // Saving comes before the conversion, so it does not depend on how that ends.
  SaveSettings();
  ShowMessage(RunConversion(ConverterFolder, SourceText(), DestText(), ParamsText()));
}

void TForm1::edSrcSubEditButton0Click() {
  String fileName = SourceText();
  // The dialog receives the current text through fileName, a local copy; the field changes only
  // when the call returns true.
  if (ExecuteOpenDialog(u"Open file to convert", fileName)) SetSourceText(fileName);
}

void TForm1::edDestSubEditButton0Click() {
  String fileName = DestText();
  if (ExecuteSaveDialog(u"Save converted file as", fileName)) SetDestText(fileName);
}

// The browser opens the page; when it cannot be asked to, a message says why.
void TForm1::ElURLLabel1Click() {
  if (ParametersPage.empty()) {
    ShowMessage(kNoParametersPage);
    return;
  }
  // ShellOpen's result is read in the manner of ShellExecute: 32 or less is a failure, 33 and up a
  // success.
  if (base::ShellOpen(ParametersPage, {}, {}, 5 /* show */) <= 32)
    ShowMessage(u"Could not open " + ParametersPage + u": xdg-open, which opens web pages in the browser, was not found.");
}

String TForm1::SourceText() const { return FControls->edSrc.Text(); }
String TForm1::DestText() const { return FControls->edDest.Text(); }
String TForm1::ParamsText() const { return FControls->edParams.Text(); }
void TForm1::SetSourceText(std::u16string_view text) { FControls->edSrc.SetText(text); }
void TForm1::SetDestText(std::u16string_view text) { FControls->edDest.SetText(text); }
void TForm1::SetParamsText(std::u16string_view text) { FControls->edParams.SetText(text); }

}  // namespace frontend
