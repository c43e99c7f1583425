// The help file's context numbers. The three roles of the code manager use the
// numbers stored help files link to; the others are ours. Every number here has a
// topic in LUMTR96.HLP (a test checks it).
#pragma once

namespace lumetra::help {

constexpr int kContents = 1;
constexpr int kHowToUseHelp = 2;
constexpr int kGettingStarted = 3;
constexpr int kTraceFile = 4;
constexpr int kSettingsFiles = 5;

constexpr int kMainWindow = 1000;  // formLumetra
constexpr int kFileMenu = 1010;
constexpr int kOperationsMenu = 1011;
constexpr int kUserMenu = 1012;
constexpr int kSetupMenu = 1013;
constexpr int kHelpMenu = 1014;
constexpr int kTraceGrid = 1020;  // grdTrace
constexpr int kStatusBar = 1021;
constexpr int kToolBar = 1022;
constexpr int kButtonBar = 1023;
constexpr int kBalloonHelp = 1024;

// The code manager formAddCode in its three roles.
constexpr int kTraceCodeManager = 1192;
constexpr int kErrorCodeManager = 1057;
constexpr int kLineNumberManager = 1082;

constexpr int kWatchVariables = 1200;    // formColumns
constexpr int kExceptions = 1210;        // formExceptions
constexpr int kHeadings = 1220;          // formHeadings
constexpr int kBackup = 1230;            // formBackup, backing up and restoring
constexpr int kBackupDirectory = 1231;   // formBackupDirectory
constexpr int kReports = 1240;           // formReports
constexpr int kSourcePrinter = 1250;     // formSource
constexpr int kReformat = 1260;          // formReformat
constexpr int kSearch = 1270;            // formSearch
constexpr int kProceduresByTime = 1280;  // formProceduresByTime
constexpr int kDuplicates = 1290;        // formDuplicates
constexpr int kMoveDuplicates = 1291;    // formZipMove
constexpr int kRenameDuplicates = 1292;  // formRename
constexpr int kPrintDuplicates = 1293;   // formPrintDuplicates
constexpr int kBarSetup = 1300;          // formBarSetup
constexpr int kAbout = 1310;             // formAbout
constexpr int kScanPanel = 1320;         // formScanPanel
// Visual Basic 5 and 6 projects: the kinds of project, the 32-bit modules.
constexpr int kVisualBasicVersions = 1330;

// The trace exports: formExportTrace, the File menu's "Export Trace...".
constexpr int kExportTrace = 1350;

// The commands 0..19 of the main window each have a topic of their own.
constexpr int kCommandBase = 1100;
constexpr int CommandTopic(int command) { return kCommandBase + command; }
constexpr int kCommandCount = 20;

// Every context number above, for checks of the help file.
constexpr int kAllWindowTopics[] = {
    kContents,       kHowToUseHelp,     kGettingStarted,   kTraceFile,         kSettingsFiles,
    kMainWindow,     kFileMenu,         kOperationsMenu,   kUserMenu,          kSetupMenu,
    kHelpMenu,       kTraceGrid,        kStatusBar,        kToolBar,           kButtonBar,
    kBalloonHelp,    kTraceCodeManager, kErrorCodeManager, kLineNumberManager, kWatchVariables,
    kExceptions,     kHeadings,         kBackup,           kBackupDirectory,   kReports,
    kSourcePrinter,  kReformat,         kSearch,           kProceduresByTime,  kDuplicates,
    kMoveDuplicates, kRenameDuplicates, kPrintDuplicates,  kBarSetup,          kAbout,
    kScanPanel};

}  // namespace lumetra::help
