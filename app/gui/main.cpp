// lumetra: the desktop program. Builds the main window, which runs the start-up.
#include <QApplication>

#include "core/ide_link.h"
#include "core/session.h"
#include "core/ui/form_lumetra.h"
#include "platform/gui/qt_message_service.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("lumetra");
  const lumetra::StartupOptions options =
      lumetra::StartupOptions::Parse(QApplication::arguments());

  lumetra::Session session;
  session.environmentSwitch = options.environmentSwitch;
  lumetra::QtMessageService messages;
  std::unique_ptr<lumetra::IdeLink> ide = lumetra::MakeIdeLink(session);
  lumetra::formLumetra window(session, messages, *ide, lumetra::DefaultMainWindowServices());
  messages.SetParent(&window);
  if (!window.Form_Load(options)) return 1;
  ide->SetOwnWindow(static_cast<unsigned long>(window.winId()));
  return app.exec();
}
