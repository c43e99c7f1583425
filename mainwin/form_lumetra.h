// formLumetra: the main window. It owns the shared session, the trace grid and the
// three bars, runs the start-up, dispatches every command and saves on closing.
// Its parts live in form_lumetra_*.cpp: layout, bars, menus, balloon help, grid,
// icon monitor, start-up and closing, command dispatch.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mainwin/bar_layout.h"
#include "mainwin/form_lumetra_services.h"
#include "mainwin/main_commands.h"
#include "model/tool_operation.h"
#include "model/trace_rows.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/wait_notice.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace lumetra {

class Panel3D;
class VirtualGrid;
class SingleInstance;
class GridRows;

// What the command line asks for: lumetra [ENVIRONMENT] [PROJECTFILE].
struct StartupOptions {
  bool environmentSwitch = false;
  std::string projectFile;  // opened in place of the last project
  static StartupOptions Parse(const QStringList& arguments);
};

class formLumetra : public QMainWindow, public MainWindowLink, public BarHost {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Lumetra 96  -  Visual Basic Programmer's Utility";

  formLumetra(Session& session, MessageService& messages, IdeLink& ide, MainWindowServices services,
              QWidget* parent = nullptr);
  ~formLumetra() override;

  // The start-up sequence. false: this copy is to end now (another copy was shown,
  // or a required file or directory is missing; the message has been shown).
  bool Form_Load(const StartupOptions& options);
  // Form_Load ended this copy because a running copy was asked to show itself.
  bool HandedOver() const { return handedOver_; }

  // MainWindowLink
  Session& session() override { return session_; }
  MessageService& messages() override { return messages_; }
  IdeLink& ide() override { return ide_; }
  QWidget* window() override { return this; }
  void ClearTraceIndicators() override;
  void InitializeColumnProperties() override;
  void RefreshTrace() override;
  void OpenTool(ToolWindow tool) override;

  // BarHost
  BarPlacement Bars() const override;
  void ApplyBars(const BarPlacement& bars) override;
  int32_t InnerHeightTwips() const override;
  int32_t BarHeightTwips(Bar bar) const override;
  int32_t GridHeightTwips() const override;
  void SetGridHeightTwips(int32_t height) override;

  // Commands and the routines other windows and tests reach. ButtonOperations runs
  // the command with that number (see main_commands.h).
  void ButtonOperations(int index);
  void gpbToolButton_Click(int index);
  void panCommand_Click(int index);
  void mnuFile_Click(int index);
  void mnuOperation_Click(int index);
  void mnuUser_Click(int index);
  void mnuSetup_Click(int index);
  void HelpMenu(int index);
  void SelectAProject();
  bool OpenProject();
  void MouseHelp(int index, int positionX, int positionY);
  void MouseHelpTimer_Timer();
  void HideBalloon();
  void MakeSound(SoundType sound);
  MsgAnswer Say(const std::string& text, MsgButtons buttons, MsgIcon icon, SoundType sound);

  // The user went to another window / came back: coming back re-reads the trace
  // file's length and shows new records (the traced program ran meanwhile).
  void UserLeft();
  void UserCameBack();

  // Grid
  void UpdateGrid(long long rowNum);
  void QuickDeleteAColumn();
  // The column removal for grid column `column` (a double click on its heading).
  void QuickDeleteColumn(int column);
  // The trace file changed size, time or identity since it was read (the traced
  // program cut or replaced it): re-read the row count and forget cached rows.
  // Called on activation and before the grid paints. true when it had changed.
  bool CheckTraceFileChanged();
  void grdTrace_ColResized(int resizedCol);
  void SetMouseDownX(int x) { mouseDownX_ = x; }
  long long RowCount() const;
  // Trace records read for the grid and status bar so far.
  long long RecordsRead() const;

  // For tests and the bar setup: the widgets as the other routines reach them.
  VirtualGrid* grdTrace() const { return grdTrace_; }
  Panel3D* panStatus(int index) const { return panStatus_[index]; }
  Panel3D* panCommand(int index) const { return panCommand_[index]; }
  QToolButton* gpbToolButton(int index) const { return gpbToolButton_[index]; }
  QWidget* panToolBar() const { return panToolBar_; }
  Panel3D* panButtonBar() const { return panButtonBar_; }
  Panel3D* panStatusBar() const { return panStatusBar_; }
  QFrame* picHelpMessage() const { return picHelpMessage_; }
  QLabel* labHelpMessage() const { return labHelpMessage_; }
  QTimer* MouseHelpTimer() const { return mouseHelpTimer_; }
  QAction* MenuItem(const QString& menu, int index) const;
  QString GridCaption() const;
  bool CommandRunning() const { return commandRunning_; }
  // Key preview for the search keys (F3 again, Esc stop).
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  bool SearchAgain() const { return searchAgain_; }
  bool StopSearch() const { return stopSearch_; }
  void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);

  // Balloon texts by index: commands 0..19, status panels 21..28.
  static std::string BalloonText(int index);
  // The command a button-bar panel runs (-1: none).
  static int CommandForPanel(int panel);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // form_lumetra.cpp: layout
  void BuildClientArea();
  void Form_Resize();
  void DockBars();
  int Px(int twips) const;
  int Twips(int pixels) const;
  // form_lumetra_bars.cpp
  void BuildToolBar();
  void BuildButtonBar();
  void BuildStatusBar();
  // form_lumetra_menus.cpp
  void BuildMenus();
  void SetMenuChecks();
  // form_lumetra_grid.cpp
  void ShowStatus(const StatusReadings& status);
  void ShowLines();
  void SetRowCountFromFile();
  void ReadDateSuffix();
  void grdTrace_RowColChange();
  void grdTrace_DblClick();
  void ApplyGridFont();
  // form_lumetra_icon.cpp
  void StartResourceMonitor();
  void StopResourceMonitor();
  void DrawResourceIcon();
  // form_lumetra_startup.cpp
  bool TraceStartup();
  bool Form_QueryUnload();
  void Form_Unload();
  void InstallDefaults();
  // form_lumetra_dispatch.cpp: the commands' routines, reached through MainCommands().
  friend const std::array<MainCommand, kMainCommandCount>& MainCommands();
  void ExitCommand();
  void TraceCodeCommand();
  void SearchCommand();
  void ReportsCommand();
  void LineNumbersCommand();
  void BackupCommand();
  void OnlineHelpCommand();
  void ErrorCodeCommand();
  void MouseHelpCommand();
  void PrintSourceCommand();
  void FindDuplicatesCommand();
  void ProceduresByTimeCommand();
  void FormatCommand();
  void ClearTheTrace();
  void WatchVariables();
  void ShowHeadingsCommand();
  void ResetAll();
  void ExceptionEventsCommand();
  void RunProject();
  // Sets CurrentOperation, then opens the window.
  void OpenTool(ToolWindow tool, ToolOperation operation);
  // form_lumetra_search.cpp
  void ProcedureSearch();
  bool WaitForSearchKey();

  Session& session_;
  MessageService& messages_;
  IdeLink& ide_;
  WaitNotice waitNotice_;
  MainWindowServices services_;
  GuiEngineHost host_;
  std::unique_ptr<GridRows> rows_;
  std::unique_ptr<SingleInstance> instance_;

  QWidget* client_ = nullptr;
  QWidget* panToolBar_ = nullptr;
  Panel3D* panButtonBar_ = nullptr;
  Panel3D* panStatusBar_ = nullptr;
  VirtualGrid* grdTrace_ = nullptr;
  std::array<QToolButton*, 20> gpbToolButton_{};
  std::array<int, 20> toolButtonLeft_{};  // twips, scaled by Form_Resize
  std::array<Panel3D*, 18> panCommand_{};
  std::array<int, 18> commandLeft_{}, commandWidth_{};
  std::array<Panel3D*, 9> panStatus_{};  // 1..8
  std::array<int, 9> statusLeft_{}, statusWidth_{};
  QFrame* picHelpMessage_ = nullptr;
  QLabel* labHelpMessage_ = nullptr;
  QTimer* mouseHelpTimer_ = nullptr;
  QTimer* iconTimer_ = nullptr;
  std::vector<std::pair<QString, std::vector<QAction*>>> menus_;

  // Form_Resize's remembered client size (twips); 0 = first call still to come.
  int rememberedWidth_ = 0, rememberedHeight_ = 0;
  bool topmost_ = false;
  bool loaded_ = false;
  bool firstRun_ = false;
  bool handedOver_ = false;
  std::filesystem::path pendingProject_;  // from the command line

  bool commandRunning_ = false;
  bool toolButtonBusy_ = false;
  bool closingConfirmed_ = false;
  bool keyPreview_ = false, searchAgain_ = false, stopSearch_ = false;
  int balloonX_ = -1, balloonY_ = -1, balloonIndex_ = -1;

  std::string dateSuffix_;
  struct TraceFileStamp {
    long long size = -1;
    long long mtimeNs = 0;
    unsigned long long inode = 0;
    bool operator==(const TraceFileStamp&) const = default;
  } traceStamp_;
  TraceFileStamp ReadTraceStamp() const;
  bool checkingTrace_ = false;
  bool scanFailed_ = false;  // the last project-load scan stopped at a missing file
  int mouseDownX_ = 0;
  bool userAway_ = false;
  long long rowsWhenLeft_ = 0;
  QString captionBeforeIcon_;
  int iconCountdown_ = 0;
  int iconGdi_ = -1, iconUser_ = -1;
  long long iconMemory_ = -1;
};

}  // namespace lumetra
