// lumetra: the desktop program. Builds the main window, which runs the start-up.
#include <QApplication>

#include "app/gui/command_line.h"
#include "idelink/ide_link.h"
#include "mainwin/form_lumetra.h"
#include "model/session.h"
#include "platform/gui/qt_message_service.h"

int main(int argc, char** argv) {
  if (const int status = lumetra::AnswerWithoutWindow(argc, argv); status >= 0) return status;
  QApplication app(argc, argv);
  QApplication::setApplicationName("lumetra");
  const lumetra::StartupOptions options = lumetra::StartupOptions::Parse(QApplication::arguments());

  lumetra::Session session;
  session.environmentSwitch = options.environmentSwitch;
  lumetra::QtMessageService messages;
  std::unique_ptr<lumetra::IdeLink> ide = lumetra::MakeIdeLink(session);
  lumetra::formLumetra window(session, messages, *ide, lumetra::DefaultMainWindowServices());
  messages.SetParent(&window);
  // A copy that handed over to a running one ends quietly; a failed start-up
  // (its message shown) ends with status 1.
  // The window stays alive (repaints, Cancel buttons) while the link waits.
  ide->SetEventPump([] { QCoreApplication::processEvents(); });
  if (!window.Form_Load(options)) return window.HandedOver() ? 0 : 1;
  ide->SetOwnWindow(static_cast<unsigned long>(window.winId()));
  return app.exec();
}
