// The outside effects the main window reaches through replaceable functions: the
// modal tool windows and common dialogs. The program uses the real ones; window
// tests put in their own so that nothing waits for a user.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

#include "ui_common/tool_window.h"

class QWidget;

namespace lumetra {

class IdeLink;
class MainWindowLink;
class MessageService;
class BarHost;
struct Session;

struct MainWindowServices {
  // Opens a tool window modally (the opener in mainwin/tool_windows.cpp).
  std::function<void(ToolWindow, MainWindowLink&)> openTool;
  // The project file the user chose, or an empty text when cancelled.
  std::function<QString(QWidget* parent, const QString& proposed)> chooseProjectFile;
  // Font dialog with fixed-pitch fonts only; nullopt when cancelled.
  std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> chooseFont;
  std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> chooseColour;
  // The project-load panel (modal; runs the scan). false when the scan stopped
  // (a listed file is missing; the message was shown).
  std::function<bool(Session&, MessageService&, IdeLink&, QWidget* parent)> projectLoadScan;
  std::function<void(BarHost&, Session&, QWidget* parent)> barSetup;
  // false: the program has to end (a directory lookup failed; the message was shown).
  std::function<bool(Session&, MessageService&, QWidget* parent)> about;
  // The help window: topic 0 = contents; "search" and "how to use help".
  std::function<void(QWidget* parent, int what)> help;
};

// What the help service is asked for.
inline constexpr int kHelpContents = 0;
inline constexpr int kHelpSearch = 1;
inline constexpr int kHelpHowToUse = 2;

// The real windows and dialogs.
MainWindowServices DefaultMainWindowServices();

}  // namespace lumetra
