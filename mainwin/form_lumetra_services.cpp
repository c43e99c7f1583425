/*
 * Fills a MainWindowServices with the real windows and Qt dialogs. A tool window is reached
 * through a table indexed by its ToolWindow value, so one function serves them all. The dialog
 * wrappers turn Qt's signs of a cancel into an empty text or nullopt, and small lambdas fit
 * functions whose parameters differ from those of the service.
 */
#include "mainwin/form_lumetra_services.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <iterator>

#include "mainwin/form_about.h"
#include "mainwin/form_bar_setup.h"
#include "mainwin/form_scan_panel.h"
#include "mainwin/tool_windows.h"
#include "platform/gui/help_window.h"

namespace lumetra {

namespace {

// "(VB3 *.mak) (VB4 *.vbp)": project files whatever the case of their extension
// (files copied from DOS disks are often in capitals).
constexpr const char* kProjectFilter = "(VB3 *.mak) (VB4 *.vbp) (*.[mM][aA][kK] *.[vV][bB][pP])";

// The opener of each tool window, in the order of ToolWindow.
constexpr void (*kToolOpeners[])(MainWindowLink&) = {
    ShowCodeManager,      ShowWatchVariables, ShowExceptions,    ShowHeadings,
    ShowBackup,           ShowExportTrace,    ShowDuplicates,    ShowProcedureSearch,
    ShowProceduresByTime, ShowReports,        ShowSourcePrinter, ShowReformat};
// This checks the number of openers, not their order: two swapped entries still compile and open
// each other's window. It also relies on Reformat staying the last value of ToolWindow.
static_assert(std::size(kToolOpeners) == static_cast<std::size_t>(ToolWindow::Reformat) + 1,
              "one opener for every tool window");

void OpenTool(ToolWindow tool, MainWindowLink& link) {
  kToolOpeners[static_cast<std::size_t>(tool)](link);
}

QString ChooseProjectFile(QWidget* parent, const QString& proposed) {
  return QFileDialog::getOpenFileName(parent, QString(), proposed, kProjectFilter, nullptr,
                                      QFileDialog::ReadOnly);
}

std::optional<QFont> ChooseFont(QWidget* parent, const QFont& current) {
  bool ok = false;
  // On cancel getFont still returns a usable font, the one passed in, so only ok tells a cancel
  // from a choice.
  const QFont font =
      QFontDialog::getFont(&ok, current, parent, QString(), QFontDialog::MonospacedFonts);
  if (!ok) return std::nullopt;
  return font;
}

std::optional<QColor> ChooseColour(QWidget* parent, const QColor& current) {
  const QColor colour = QColorDialog::getColor(current, parent);
  // Qt reports a cancelled colour dialog as an invalid colour.
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

}  // namespace

MainWindowServices DefaultMainWindowServices() {
  MainWindowServices services;
  services.openTool = OpenTool;
  services.chooseProjectFile = ChooseProjectFile;
  services.chooseFont = ChooseFont;
  services.chooseColour = ChooseColour;
  services.projectLoadScan = [](Session& session, MessageService& messages, IdeLink& ide,
                                QWidget* parent) {
    return RunProjectLoadScan(session, messages, &ide, parent);
  };
  services.barSetup = [](BarHost& host, Session&, QWidget* parent) { ShowBarSetup(host, parent); };
  services.about = ShowAbout;
  // A topic other than search or how-to-use falls through to the contents page.
  services.help = [](QWidget*, int what) {
    HelpWindow& help = HelpWindow::Instance();
    if (what == kHelpSearch)
      help.ShowSearch();
    else if (what == kHelpHowToUse)
      help.ShowHowToUseHelp();
    else
      help.ShowContents();
  };
  return services;
}

}  // namespace lumetra
