#include <QApplication>

#include "app/application.h"
#include "app/form1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tessaline::app::ConfigureApplication(application);
  tessaline::app::Form1 form(tessaline::app::OptionsForThisProgram());
  form.show();
  return QApplication::exec();
}
