// The program: start-up of every module, the dialog and its message loop, shut-down.
#include <cstdio>
#include <exception>

#include "base/Units.h"
#include "base/xFileUtil.h"
#include "conversion/Units.h"
#include "frontend/Units.h"
#include "frontend/uTessivo.h"
#include "platform/rtl/Startup.h"
#include "platform/ui/Widgets.h"
#include "tarnel/Units.h"
#include "vyk/Units.h"

int main(int argc, char** argv) {
  platform::StartupList startup;
  startup.Add(conversion::StartupUnits());
  startup.Add(vyk::StartupUnits());
  startup.Add(tarnel::StartupUnits());
  startup.Add(base::StartupUnits());
  startup.Add(frontend::StartupUnits());
  // Stays 1 unless the message loop returns its own code.
  int result = 1;
  try {
    startup.Initialize();
    platform::ui::Application application(argc, argv);
    {
      // The inner block destroys the form before the application object it runs under, and both
      // are gone before Finalize.
      frontend::TForm1 Form1(base::ExeDir());
      Form1.Show();
      result = application.Run();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessivo: %s\n", e.what());
    result = 1;
  }
  // Outside the try block, so it runs after a normal end and after a caught exception, even one
  // from Initialize itself.
  startup.Finalize();
  return result;
}
