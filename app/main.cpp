// Start-up and shut-down: the application object, the one window, the
// message loop.
#include "Unit1.h"
#include "application.h"

int main(int argc, char* argv[]) {
  vcl::TApplication application(argc, argv);
  application.SetExceptionText(ErrorDisplayText);
  application.CreateForm(Form1);
  return application.Run();
}
