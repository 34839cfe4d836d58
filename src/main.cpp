#include <QApplication>

#include "app/application.h"
#include "app/form1.h"
#include "app/guarded_application.h"

int main(int argc, char** argv) {
  tessaline::app::GuardedApplication application(argc, argv);
  tessaline::app::ConfigureApplication(application);
  tessaline::app::Form1 form(tessaline::app::OptionsForThisProgram());
  form.show();
  return QApplication::exec();
}
