// lumetra: the desktop program. Builds the main window, which runs the start-up.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Lumetra 96  -  Visual Basic Programmer's Utility");
  window.show();
  return app.exec();
}
