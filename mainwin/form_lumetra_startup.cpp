// Start-up (single instance, preferences, window position, required files, the
// last project, the first-run welcome), project loading and selection, closing.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "idelink/ide_link.h"
#include "mainwin/form_lumetra.h"
#include "mainwin/single_instance.h"
#include "model/column_table.h"
#include "model/program_directory.h"
#include "model/project_file.h"
#include "model/session.h"
#include "model/settings.h"
#include "model/system_directories.h"
#include "platform/file_system.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/help_window.h"
#include "platform/gui/virtual_grid.h"
#include "platform/profile.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

// Message texts separate their lines with line feed + carriage return.
constexpr const char* kLineBreak = "\n\r";

std::string WelcomeText() {
  const std::string lb = kLineBreak;
  return "Welcome To Lumetra 96." + lb + "To Use Lumetra 96 Follow These Steps:" + lb + lb +
         "1. From The File Menu, Select A Visual Basic Project To Trace." + lb +
         "2. Using The Operations Menu, Add Trace Code To The Project." + lb +
         "3. Switch To Visual Basic And Run The Selected Project." + lb +
         "4. Return To Lumetra 96 And View The Trace File." + lb + lb +
         "Although There Are Many Other Features, Thats" + lb + "All It Takes To Use Lumetra 96.";
}

std::string ImportantNoteText() {
  const std::string lb = kLineBreak;
  return "One Other Important Note Before You Start:" + lb + lb +
         "On Medium To Large Projects, Visual Basic Leaves The Source Files Open While Your "
         "Project Is In The Programming Environment, This Can Cause Lumetra 96 To Appear To Lock "
         "Up When Making Changes To Your Source Files Such As Adding Or Removing Trace Code.  For "
         "This Reason, Lumetra 96 Must Unload Your Project Before Making Changes. This Is Done "
         "Using Sendkeys And Can Cause Really Strange Screen Behavior If You're Not Expecting It." +
         lb + lb +
         "Lumetra 96 Will Automatically Reload Your Project With The New Changes If You Select "
         "Auto Reload From The User Menu.";
}

// The primary screen's width or height in twips, 1440 to the inch. At 96 dots per inch a pixel is
// 15 twips, so 1920 pixels give 28800. Without a screen the result is 9600 by 7200, which is 640
// by 480 pixels at that same scale.
int ScreenTwips(bool width) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return width ? 9600 : 7200;
  const QRect r = screen->geometry();
  const double perPixel = 1440.0 / screen->logicalDotsPerInch();
  return static_cast<int>((width ? r.width() : r.height()) * perPixel);
}

}  // namespace

StartupOptions StartupOptions::Parse(const QStringList& arguments) {
  StartupOptions options;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.compare("ENVIRONMENT", Qt::CaseInsensitive) == 0)
      options.environmentSwitch = true;
    else if (options.projectFile.empty())
      options.projectFile = argument.toStdString();
  }
  return options;
}

// Returns false when this copy must not go on: either a running copy took over, which handedOver_
// records, or TraceStartup failed after telling the user why. The instance check comes first, so a
// copy that hands over shows no window and loads no project.
bool formLumetra::Form_Load(const StartupOptions& options) {
  if (session_.programDirectory.empty()) FindProgramDirectories(session_);
  session_.environmentSwitch = options.environmentSwitch;

  // A second copy hands over to the first unless the user allows several.
  const QString name = SingleInstance::ServerName(session_.programDirectory);
  const fs::path curProj = session_.CurProjIni();
  // Read straight from the file because the preferences are loaded only later, in TraceStartup. A
  // missing file or key counts as 0, a single copy.
  const bool multiple =
      FileExists(curProj) &&
      ValInt(GetPrivateProfileString("User Preferences", "MultipleInstances", "0", curProj)) != 0;
  if (!multiple && SingleInstance::AskRunningCopyToShow(name)) {
    handedOver_ = true;
    return false;
  }
  // Listening starts even when several copies are allowed. The object is a member because it has
  // to outlive this method to receive later requests.
  instance_ = std::make_unique<SingleInstance>();
  instance_->Listen(name);
  connect(instance_.get(), &SingleInstance::ShowRequested, this, [this] {
    showNormal();
    raise();
    activateWindow();
  });

  // Only noted here: TraceStartup applies it after LoadPreferences, so that the remembered project
  // cannot override it. If the path cannot be made absolute, it is kept as typed.
  if (!options.projectFile.empty()) {
    std::error_code ec;
    const fs::path given = fs::absolute(options.projectFile, ec);
    pendingProject_ = ec ? fs::path(options.projectFile) : given;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool started = TraceStartup();
  QApplication::restoreOverrideCursor();
  if (!started) return false;
  if (firstRun_) {
    Say(WelcomeText(), MsgButtons::OK, MsgIcon::Information, SoundType::Default);
    Say(ImportantNoteText(), MsgButtons::OK, MsgIcon::Information, SoundType::Default);
    // A project named on the command line is the user's choice already.
    if (!session_.HasProject()) SelectAProject();
  }
  // From here on closeEvent runs Form_Unload. A start that failed earlier never sets this, so
  // closing then does not write half-loaded settings.
  loaded_ = true;
  return true;
}

// Brings up preferences, bars and window first, then checks what the program needs, and opens the
// project last. The window is therefore already showing when a check fails, and false tells
// Form_Load to give up.
bool formLumetra::TraceStartup() {
  HelpWindow::SetHelpFile(session_.programDirectory / "LUMTR96.HLP");
  InstallHelpKey(this, help::kMainWindow);
  // Form_Load looks at this flag after the start to decide on the welcome messages.
  firstRun_ = !FileExists(session_.CurProjIni());
  LoadPreferences(session_, ScreenTwips(true), ScreenTwips(false));
  // A project named on the command line replaces the last one.
  if (!pendingProject_.empty()) session_.SetProject(pendingProject_);
  Preferences& p = session_.prefs;
  messages_.SetSoundsOn(p.WindowsSounds != 0);
  SetMenuChecks();
  ApplyBars(Bars());
  if (!session_.HasProject()) InstallDefaults();

  // A stored size of 1000 twips or less is no size: the whole screen. So is a first
  // run, whose size defaults to the screen's.
  const bool wholeScreen = p.FormHeight <= 1000 || p.FormWidth < 1000 ||
                           (p.FormWidth >= ScreenTwips(true) && p.FormHeight >= ScreenTwips(false));
  if (wholeScreen) {
    // As a maximised window: a client area of the screen's size at (0, 0) would
    // push the title bar and the frame off the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      setGeometry(screen->availableGeometry());
    showMaximized();
  } else {
    // Saved at another scale or on another screen, the place may lie off this one.
    QRect place(Px(p.FormLeft), Px(p.FormTop), Px(p.FormWidth), Px(p.FormHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      place = KeepOnScreen(place, screen->availableGeometry(), FrameMarginsOf(this));
    setGeometry(place);
    show();
  }

  const std::string fatal = GetSystemDirectories(session_);
  // An empty text means the directories were found; otherwise the text is the message to show.
  if (!fatal.empty()) {
    Say(fatal, MsgButtons::OK, MsgIcon::Critical, SoundType::Fatal);
    return false;
  }
  // The first missing file ends the start, so with both missing only LUMTR96.BAS is named.
  for (const char* required : {"LUMTR96.BAS", "LUMTR96.HLP"}) {
    if (FileExists(session_.programDirectory / required)) continue;
    Say(std::string(required) + " Must Be In " + session_.programDirectory.string(), MsgButtons::OK,
        MsgIcon::Exclamation, SoundType::Warning);
    return false;
  }
  // The result of OpenProject is left aside on purpose of the flow: a project that cannot be
  // opened has been reported and replaced by the defaults, and the program starts without one.
  if (session_.HasProject())
    OpenProject();
  else
    InitializeColumnProperties();
  return true;
}

// Changes only the session's tables. The grid takes them up when InitializeColumnProperties runs,
// which callers do afterwards.
void formLumetra::InstallDefaults() {
  session_.columns = DefaultColumnTable();
  session_.headings = DefaultHeadingsCollection();
}

// Loads session_.ProjectFile: settings or defaults, then columns, then rows, then the scan.
// Failures are gathered as text and reported in one place, after the busy state is off; the
// session is then left with no project and default columns. True means a project is open, even if
// its scan stopped, which only scanFailed_ shows.
bool formLumetra::OpenProject() {
  if (!session_.lastLoadedProject.empty()) ide_.KillVBApplication();
  host_.Busy(true);
  // The old rows go first, so none is shown or read while the project and its columns change.
  grdTrace_->SetRowCount(0);
  ShowLines();
  std::string failure;
  const fs::path project = session_.ProjectFile;
  // An empty or one-character path skips the load without a message; HasProject then decides the
  // result.
  if (project.string().size() > 1) {
    try {
      if (!FileExists(project)) {
        failure = "Cannot Find " + project.string() + ".";
      } else {
        session_.SetProject(project);
        if (FileExists(session_.ProjectIni())) {
          LoadProjectSettings(session_);
        } else {
          // A project without a settings file starts with the present time as its SyncCode and
          // with the default tables.
          session_.SyncCode = DateTimeText(DateTime::Now());
          InstallDefaults();
        }
        // Comes after both branches, so the project file itself decides, whatever the loaded
        // settings held.
        session_.projectKind.vb4Entries = ProjectIsVB4(project);
        dateSuffix_.clear();
        // The columns are set up while the grid is still empty; the rows added next are then
        // decoded against the new table.
        InitializeColumnProperties();
        SetRowCountFromFile();
        // The first record current: the status bar shows its readings.
        if (RowCount() > 0) grdTrace_->SetCurrentCell(0, 0);
        // Reopening the project loaded last skips the scan. Busy is switched off around it because
        // the panel is modal and the user has to work with it.
        if (session_.lastLoadedProject != project && services_.projectLoadScan) {
          host_.Busy(false);
          scanFailed_ = !services_.projectLoadScan(session_, messages_, ide_, this);
          host_.Busy(true);
        }
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  host_.Busy(false);
  if (!failure.empty()) {
    Say(failure, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    session_.SetProject({});
    InstallDefaults();
    InitializeColumnProperties();
    return false;
  }
  // Recorded after the scan, since the test above compares with the previous project. A stopped
  // scan is recorded too.
  if (session_.HasProject()) session_.lastLoadedProject = session_.ProjectFile;
  return session_.HasProject();
}

void formLumetra::SelectAProject() {
  // Overrides stack in Qt, so this arrow covers a wait cursor set by a caller, and the restore
  // below brings that one back.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const QString proposed = QString::fromStdString(session_.ProjectFile.string());
  const QString chosen =
      services_.chooseProjectFile ? services_.chooseProjectFile(this, proposed) : QString();
  QApplication::restoreOverrideCursor();
  if (chosen.isEmpty()) return;
  // The current project's settings are kept before another one replaces them,
  // whichever command chose the new project.
  if (session_.HasProject()) SaveSettings(session_);
  session_.SetProject(chosen.toStdString());
  grdTrace_->SetCaption(chosen);
  // OpenProject sets this only when it runs the scan, so a result left from an earlier project
  // must be cleared first.
  scanFailed_ = false;
  if (!OpenProject()) return;
  // A project with a file missing cannot be backed up or traced whole: the scan
  // has said which file, and nothing more is offered.
  if (scanFailed_) return;
  // With this module already in the project's directory, neither the backup nor the trace code is
  // offered.
  if (FileExists(session_.projectDirectory / "LUMTR96.BAS")) return;
  if (Say("Backup Project Before Adding Trace Code?", MsgButtons::YesNo, MsgIcon::Question,
          SoundType::Question) == MsgAnswer::Yes) {
    // The operation is set before the window opens because the opener is given only the tool and
    // the link to this window.
    session_.CurrentOperation = ToolOperation::Backup;
    if (services_.openTool) services_.openTool(ToolWindow::Backup, *this);
  }
  // Asked whatever the answer about the backup was.
  if (Say("Add Trace Code Now?", MsgButtons::YesNo, MsgIcon::Question, SoundType::Question) ==
      MsgAnswer::Yes) {
    session_.CurrentOperation = ToolOperation::TraceCode;
    session_.AddTraceNow = true;
    if (services_.openTool) services_.openTool(ToolWindow::CodeManager, *this);
  }
}

// True lets the window close; with confirmation switched off the user is not asked.
bool formLumetra::Form_QueryUnload() {
  if (session_.prefs.ConfirmOnExit == 0) return true;
  return Say("Confirm Exit.", MsgButtons::YesNo, MsgIcon::Question, SoundType::Question) ==
         MsgAnswer::Yes;
}

// Gathers the window's state into the preferences, saves once, then closes the other windows.
// Anything that should be kept must be stored before SaveSettings.
void formLumetra::Form_Unload() {
  HelpWindow::CloseHelp();
  StopResourceMonitor();
  HideBalloon();
  hide();
  // The window's place and the bars are part of the preferences.
  if (!isMinimized() && !isMaximized()) {
    // A minimised or maximised window skips this, so the last normal place stays stored.
    const QRect g = geometry();
    session_.prefs.FormLeft = Twips(g.x());
    session_.prefs.FormTop = Twips(g.y());
    session_.prefs.FormWidth = Twips(g.width());
    session_.prefs.FormHeight = Twips(g.height());
  }
  const BarPlacement bars = Bars();
  Preferences& p = session_.prefs;
  p.ToolBar = bars.toolBar.on, p.ToolBarAlignment = bars.toolBar.alignment;
  p.ToolBarTop = bars.toolBar.top;
  p.StatusBar = bars.statusBar.on, p.StatusBarAlignment = bars.statusBar.alignment;
  p.StatusBarTop = bars.statusBar.top;
  p.ButtonBar = bars.buttonBar.on, p.ButtonBarAlignment = bars.buttonBar.alignment;
  p.ButtonBarTop = bars.buttonBar.top;
  p.FixedColumns = static_cast<int16_t>(grdTrace_->FixedColumns());
  SaveSettings(session_);
  // Qt by default ends the program when its last window closes, so one left open would keep it
  // running.
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != this && other->isVisible()) other->close();
}

// Refusing the confirmation ignores the event and the window stays. Once accepted,
// closingConfirmed_ stays set, so a further close request does not ask again.
void formLumetra::closeEvent(QCloseEvent* event) {
  if (!closingConfirmed_ && !Form_QueryUnload()) {
    event->ignore();
    return;
  }
  closingConfirmed_ = true;
  if (loaded_) Form_Unload();
  event->accept();
}

}  // namespace lumetra
