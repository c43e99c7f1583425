/*
 * Builds the source listing dialog and runs listings to the screen, a disk file or the printer.
 * The constructor creates and connects the widgets, then Form_Load fills them from the project's
 * INI settings, and closing the window writes the settings back once. The print command picks a
 * sink for the destination, and RunListing passes it to ProduceListing with the chosen options and
 * files. Progress and cancelling go through Host, which shares cancel_ with the window. The flags
 * running_ and screenShown_ decide whether a close request ends the dialog, stops the listing or
 * leaves the screen view.
 */
#include "sourcetools_ui/form_source.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>
#include <filesystem>

#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/center_form.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/printer/printer.h"
#include "platform/vb_error.h"
#include "sourcetools/screen_file.h"
#include "sourcetools_ui/screen_view_grid.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/left_out_note.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {
constexpr const char* kModule = "SOURCE.FRM";
// In twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so the window is 632 by 356 pixels.
constexpr int kWidth = 9480, kHeight = 5340;
}  // namespace

// Progress to the status panel's flood; "Cancel" asks the run to stop.
class formSource::Host : public GuiEngineHost {
 public:
  // The flag is taken by reference, so a cancel set by the window while ProduceListing is running
  // is seen at the next CancelRequested call.
  Host(MainWindowLink& link, Panel3D& bar, bool& cancel)
      : GuiEngineHost(link), bar_(bar), cancel_(cancel) {}
  void Progress(int percent) override { bar_.SetFloodPercent(percent); }
  bool CancelRequested() override { return cancel_; }

 private:
  Panel3D& bar_;
  bool& cancel_;
};

// Signals are connected before Form_Load runs, so values set there already reach the toggled
// handlers. Form_Load must stay last because it touches nearly every widget made here.
formSource::formSource(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formSource");
  setModal(true);
  setWindowTitle("Lumetra 96 - Source Code Print");
  ResizeTwips(this, kWidth, kHeight);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");
  SetGeometryTwips(panFrame, 0, 0, kWidth, kHeight);

  panProjectFiles = new QGroupBox("Project Files", panFrame);
  SetGeometryTwips(panProjectFiles, 120, 60, 3000, 4380);
  labAppearance = new QLabel("&File Types", panProjectFiles);
  SetGeometryTwips(labAppearance, 120, 300, 2760, 255);
  cboAppearance = new QComboBox(panProjectFiles);
  SetGeometryTwips(cboAppearance, 120, 570, 2760, 345);
  labAppearance->setBuddy(cboAppearance);
  lstFileList = new QListWidget(panProjectFiles);
  lstFileList->setObjectName("lstFileList");
  lstFileList->setSelectionMode(QAbstractItemView::MultiSelection);
  SetGeometryTwips(lstFileList, 120, 1020, 2760, 2820);
  ckbFileSelect = new QCheckBox("Select &All Files", panProjectFiles);
  SetGeometryTwips(ckbFileSelect, 120, 3960, 2760, 300);

  frmCodePrintOptions = new QGroupBox("Report Options", panFrame);
  SetGeometryTwips(frmCodePrintOptions, 3240, 60, 3000, 2640);
  ckbPrintCode = new QCheckBox("Pr&ocedure Code", frmCodePrintOptions);
  SetGeometryTwips(ckbPrintCode, 120, 300, 2760, 300);
  ckbPrintControls = new QCheckBox("Co&ntrol Properties", frmCodePrintOptions);
  SetGeometryTwips(ckbPrintControls, 120, 600, 2760, 300);
  panLineNumbers = new Panel3D(frmCodePrintOptions);
  SetGeometryTwips(panLineNumbers, 120, 930, 2760, 360);
  ckbLineNumbers = new QCheckBox(" Line Numbers", panLineNumbers);
  SetGeometryTwips(ckbLineNumbers, 60, 30, 2640, 300);
  panPageBreak = new Panel3D(frmCodePrintOptions);
  SetGeometryTwips(panPageBreak, 120, 1380, 2760, 1140);
  labProcedurePageBreak = new QLabel("Page Feed On New:", panPageBreak);
  SetGeometryTwips(labProcedurePageBreak, 60, 30, 2640, 255);
  labControlPageBreak = new QLabel("Page Feed On New:", panPageBreak);
  SetGeometryTwips(labControlPageBreak, 60, 570, 2640, 255);
  // All four page-break buttons share one parent, where Qt would let only one be checked. The two
  // groups keep the procedure choice and the control choice independent.
  auto* procedureGroup = new QButtonGroup(this);
  auto* controlGroup = new QButtonGroup(this);
  const char* procedureCaptions[2] = {"Form", "Procedure"};
  const char* controlCaptions[2] = {"Form", "Control"};
  for (int i = 0; i < 2; ++i) {
    optProcedurePageBreak[i] = new QRadioButton(procedureCaptions[i], panPageBreak);
    SetGeometryTwips(optProcedurePageBreak[i], 60 + i * 1200, 285, 1200, 270);
    procedureGroup->addButton(optProcedurePageBreak[i], i);
    optControlPageBreak[i] = new QRadioButton(controlCaptions[i], panPageBreak);
    SetGeometryTwips(optControlPageBreak[i], 60 + i * 1200, 825, 1200, 270);
    controlGroup->addButton(optControlPageBreak[i], i);
  }

  frmPrintDestination = new QGroupBox("Print Destination", panFrame);
  SetGeometryTwips(frmPrintDestination, 3240, 2760, 3000, 1680);
  const char* destinations[3] = {"&Screen", "&Disk File", "&Printer"};
  auto* destinationGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    optDestination[i] = new QRadioButton(destinations[i], frmPrintDestination);
    SetGeometryTwips(optDestination[i], 120, 300 + i * 300, 1560, 270);
    destinationGroup->addButton(optDestination[i], i);
    // Changing the destination toggles two buttons, one off and one on. Only the one switched on
    // is passed along.
    connect(optDestination[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) optDestination_Click(i, true);
    });
  }
  cmdDiskfileName = new QPushButton("File Name", frmPrintDestination);
  // Buttons in a QDialog are auto-default unless told otherwise, so Enter could press this one by
  // accident.
  cmdDiskfileName->setAutoDefault(false);
  SetGeometryTwips(cmdDiskfileName, 1680, 570, 1200, 390);
  connect(cmdDiskfileName, &QPushButton::clicked, this, [this] { cmdDiskFileName_Click(); });
  ckbWindowsText = new QCheckBox(" Windows-1252 Text", frmPrintDestination);
  SetGeometryTwips(ckbWindowsText, 120, 1260, 2760, 300);
  ckbWindowsText->setToolTip(
      "The disk file in Windows-1252 with CR LF line ends (for Windows) "
      "instead of UTF-8 with LF");
  // Connected to clicked, which setChecked does not emit, so loading the settings does not write
  // back to them.
  connect(ckbWindowsText, &QCheckBox::clicked, this, [this](bool on) {
    settings_.diskEncoding = on ? OutputEncoding::Windows1252 : OutputEncoding::Utf8;
  });

  frmReportAppearance = new QGroupBox("Print Appearance", panFrame);
  SetGeometryTwips(frmReportAppearance, 6360, 60, 3000, 4380);
  const char* kinds[4] = {"Headin&gs", "Su&b Name", "Cod&e", "Commen&ts"};
  for (int k = 0; k < 4; ++k) {
    cmdAppearance[k] = new QPushButton(kinds[k], frmReportAppearance);
    cmdAppearance[k]->setAutoDefault(false);
    // Each kind takes 1020 twips: its button, then its list 375 lower. The fourth list starts at
    // 3705 and ends at 4365, just inside the 4380 of the group box.
    SetGeometryTwips(cmdAppearance[k], 120, 270 + k * 1020, 2760, 345);
    connect(cmdAppearance[k], &QPushButton::clicked, this, [this, k] { cmdAppearance_Click(k); });
    lstAppearance[k] = new QListWidget(frmReportAppearance);
    lstAppearance[k]->setFocusPolicy(Qt::NoFocus);
    lstAppearance[k]->setSelectionMode(QAbstractItemView::NoSelection);
    lstAppearance[k]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstAppearance[k]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetGeometryTwips(lstAppearance[k], 120, 645 + k * 1020, 2760, 660);
  }

  frmCodePrintCommands = new QGroupBox("Commands", panFrame);
  SetGeometryTwips(frmCodePrintCommands, 120, 4500, 6120, 720);
  const char* commands[4] = {"Pr&int", "Set&up", "&Help", "&Close"};
  for (int i = 0; i < 4; ++i) {
    cmdCommands[i] = new QPushButton(commands[i], frmCodePrintCommands);
    cmdCommands[i]->setAutoDefault(false);
    SetGeometryTwips(cmdCommands[i], 120 + i * 1480, 255, 1400, 390);
    connect(cmdCommands[i], &QPushButton::clicked, this, [this, i] { cmdCommands_Click(i); });
  }
  panSourcePrintStatus = new Panel3D("Print Status", panFrame);
  panSourcePrintStatus->setObjectName("panSourcePrintStatus");
  panSourcePrintStatus->SetBevelOuter(Panel3D::Bevel::Inset);
  SetGeometryTwips(panSourcePrintStatus, 6360, 4620, 3000, 540);

  // The screen view: the grid and its menu, hidden until "Pr&int" to the screen.
  grdSourceGrid = new ScreenViewGrid(this);
  grdSourceGrid->hide();
  // Like the grid, the menu bar is a child of the dialog and not of panFrame, so it can be shown
  // while the frame is hidden.
  menuBar_ = new QMenuBar(this);
  mnuSource[0] = menuBar_->addAction("&Close");
  mnuSource[1] = menuBar_->addAction("&Search");
  mnuSource[1]->setVisible(false);
  for (int i = 0; i < 2; ++i)
    connect(mnuSource[i], &QAction::triggered, this, [this, i] { mnuSource_Click(i); });
  menuBar_->hide();

  // activated is emitted only for a choice by the user, so Setup has to call the handler itself
  // after setting the index.
  connect(cboAppearance, qOverload<int>(&QComboBox::activated), this,
          [this](int) { cboAppearance_Click(); });
  connect(ckbFileSelect, &QCheckBox::clicked, this, [this](bool on) { ckbfileSelect_Click(on); });
  // The screen file on disk belongs to the old selection once this fires, so forgetting the digits
  // makes the next screen listing rebuild it.
  connect(lstFileList, &QListWidget::itemSelectionChanged, this,
          [this] { rememberedDigits_.clear(); });
  connect(ckbPrintCode, &QCheckBox::toggled, this, [this] { ApplyChecks(); });
  connect(ckbPrintControls, &QCheckBox::toggled, this, [this] { ApplyChecks(); });

  // Host keeps references to the status panel and cancel_, so the panel must exist by now.
  host_ = std::make_unique<Host>(link, *panSourcePrintStatus, cancel_);
  AddLeftOutEntriesNote(this, panFrame, link.session().ProjectFile);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kSourcePrinter);
  Form_Load();
}

// Covers a window destroyed without passing through done. The child widgets are still alive here,
// since the QWidget base deletes them later, so their values can be read.
formSource::~formSource() { Form_Unload(); }

void formSource::Form_Load() {
  try {
    Setup();
    // A remembered disk file that is gone is dropped, and the next disk listing asks for a name
    // again.
    if (!settings_.diskFile.empty() && !std::filesystem::exists(settings_.diskFile))
      settings_.diskFile.clear();
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "Form_Load (", e.what());
  }
}

// Copies the saved settings into the widgets. The order matters where one handler reads a widget
// that another line sets.
void formSource::Setup() {
  const Session& session = link_.session();
  settings_ = ReadSourcePrintSettings(session.ProjectIni(), session.prefs.GridFontName,
                                      session.prefs.GridFontSize);
  cboAppearance->addItems({"*.bas, *.frm", "*.bas", "*.frm"});
  cboAppearance->setCurrentIndex(settings_.fileType);
  // Must come before the list is filled, because cboAppearance_Click selects each new item
  // according to this box.
  ckbFileSelect->setChecked(settings_.selectAll);
  cboAppearance_Click();
  // Any stored value other than Screen or Disk falls back to the printer.
  const int destination = settings_.destination == "Screen" ? 0
                          : settings_.destination == "Disk" ? 1
                                                            : 2;
  optDestination[destination]->setChecked(true);
  // Called directly as well, so the file name button gets its enabled state even if setChecked
  // changed nothing and emitted no signal.
  optDestination_Click(destination, true);
  ckbPrintCode->setChecked(settings_.options.printCode);
  ckbPrintControls->setChecked(settings_.options.printControls);
  ckbLineNumbers->setChecked(settings_.options.lineNumbers);
  ckbWindowsText->setChecked(settings_.diskEncoding == OutputEncoding::Windows1252);
  // Index 0 breaks on a new form only, index 1 on each procedure or control. CurrentOptions reads
  // index 1 back the same way.
  optProcedurePageBreak[settings_.options.procedureBreaks ? 1 : 0]->setChecked(true);
  optControlPageBreak[settings_.options.controlBreaks ? 1 : 0]->setChecked(true);
  // toggled fires only on a change. If both boxes are saved as off they never change, and the
  // page-break buttons would stay enabled without this call.
  ApplyChecks();
  for (int k = 0; k < 4; ++k) ShowFont(k);
}

void formSource::ShowFont(int k) {
  lstAppearance[k]->clear();
  for (const std::string& text : FontDescription(settings_.fonts.kinds[k]))
    lstAppearance[k]->addItem(QString::fromStdString(text));
}

// ckbPrintCode_Click, ckbPrintControls_Click: each page-break group is usable only
// while its kind of text is printed.
void formSource::ApplyChecks() {
  for (QRadioButton* option : optProcedurePageBreak) option->setEnabled(ckbPrintCode->isChecked());
  for (QRadioButton* option : optControlPageBreak)
    option->setEnabled(ckbPrintControls->isChecked());
}

// Refills the list for the chosen file type. Earlier selections are lost, and the new items all
// follow the select-all box.
void formSource::cboAppearance_Click() {
  lstFileList->clear();
  // currentIndex is -1 when nothing is chosen, which is treated as type 0, both kinds of file.
  const int type = std::max(0, cboAppearance->currentIndex());
  for (const std::string& name : ListingFileNames(link_.session().ProjectFile, type)) {
    // The constructor puts the item into the list at once. setSelected needs that, since the
    // selection is held by the list's view and not by the item.
    auto* item = new QListWidgetItem(QString::fromStdString(name), lstFileList);
    item->setSelected(ckbFileSelect->isChecked());
  }
  rememberedDigits_.clear();
}

void formSource::ckbfileSelect_Click(bool Value) {
  for (int i = 0; i < lstFileList->count(); ++i) lstFileList->item(i)->setSelected(Value);
  // item(0) is null for an empty list, hence the count check.
  if (lstFileList->count() > 0) lstFileList->scrollToItem(lstFileList->item(0));
  rememberedDigits_.clear();
}

void formSource::optDestination_Click(int Index, bool Value) {
  // These strings are what the settings store, and Setup and ProduceListingCommand compare against
  // the same spellings. Change them together.
  static const char* kNames[3] = {"Screen", "Disk", "Printer"};
  settings_.destination = kNames[Index];
  cmdDiskfileName->setEnabled(Index == 1);
}

void formSource::cmdDiskFileName_Click() {
  const QString chosen =
      QFileDialog::getSaveFileName(this, "Disk File", QString::fromStdString(settings_.diskFile),
                                   "*.TXT (*.TXT)", nullptr, QFileDialog::DontUseNativeDialog);
  // An empty result means the dialog was cancelled, and the previous file name is kept.
  if (chosen.isEmpty()) return;
  settings_.diskFile = chosen.toStdString();
  // Picking a file also selects the disk destination. The toggled signal then updates
  // settings_.destination.
  optDestination[1]->setChecked(true);
}

// Opens the font dialog on the current font of this kind. The result goes through
// SetAppearanceFont, so it meets the same printer check as a font set from outside.
void formSource::cmdAppearance_Click(int Index) {
  const TextFont& current = settings_.fonts.kinds[Index];
  QFont start(QString::fromStdString(current.name));
  start.setPointSizeF(current.points);
  start.setBold(current.bold);
  start.setItalic(current.italic);
  bool ok = false;
  const QFont chosen =
      QFontDialog::getFont(&ok, start, this, cmdAppearance[Index]->text().remove('&'),
                           QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
  if (!ok) return;
  SetAppearanceFont(Index, TextFont{chosen.family().toStdString(), chosen.pointSizeF(),
                                    chosen.bold(), chosen.italic()});
}

void formSource::SetAppearanceFont(int k, const TextFont& font) {
  // An empty string means the font is accepted. Otherwise it holds the message for the user, and
  // the old font stays in force.
  const std::string refused = CheckPrinterFont(font);
  if (!refused.empty()) {
    WarnUser(link_, refused);
    return;
  }
  settings_.fonts.kinds[k] = font;
  ShowFont(k);
}

ListingOptions formSource::CurrentOptions() const {
  ListingOptions o;
  o.printCode = ckbPrintCode->isChecked();
  o.printControls = ckbPrintControls->isChecked();
  o.lineNumbers = ckbLineNumbers->isChecked();
  o.procedureBreaks = optProcedurePageBreak[1]->isChecked();
  o.controlBreaks = optControlPageBreak[1]->isChecked();
  return o;
}

// Returns the names in list order, whatever order the user selected them in.
std::vector<std::string> formSource::SelectedFiles() const {
  std::vector<std::string> files;
  for (int i = 0; i < lstFileList->count(); ++i)
    if (lstFileList->item(i)->isSelected())
      files.push_back(lstFileList->item(i)->text().toStdString());
  return files;
}

// Index is the button's position: print, setup, help, close. A VBError thrown by any of them ends
// here as a message.
void formSource::cmdCommands_Click(int Index) {
  try {
    switch (Index) {
      case 0:
        if (!running_) ProduceListingCommand();
        break;
      case 1:
        ShowPrinterSetup(this);
        break;
      case 2:
        SendHelpKey(this);
        break;
      case 3:
        // During a run this button reads "Cancel" and only raises the flag. The listing stops when
        // ProduceListing next asks Host.
        if (running_)
          cancel_ = true;
        else
          close();
        break;
      default:
        break;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdCommands_Click (Index As Integer",
                e.what());
  }
}

// Checks the options, then prepares the sink for the destination. The screen branch can skip the
// run and show the file it built before.
void formSource::ProduceListingCommand() {
  const ListingOptions options = CurrentOptions();
  if (!options.printCode && !options.printControls) {
    WarnUser(link_, kNothingToListMessage);
    return;
  }
  if (settings_.destination == "Screen") {
    const std::filesystem::path screen = link_.session().configDirectory / "SCREEN.TXT";
    const std::string digits = OptionDigits(options);
    // The file is reused only if it exists and was built in this window with the same options and
    // selection. Fonts play no part, as ShowScreenView passes the current ones to the grid.
    if (!std::filesystem::exists(screen) || digits != rememberedDigits_) {
      // The sink lives only in this block, so it is destroyed before ShowScreenView opens the same
      // file for reading.
      auto sink = ScreenListingSink(screen);
      ++screenRebuilds_;
      if (!RunListing(*sink)) {
        // The file may now be partial, so it must not count as a match for the next request.
        rememberedDigits_.clear();
        return;
      }
      rememberedDigits_ = digits;
    }
    ShowScreenView();
    return;
  }
  if (settings_.destination == "Disk") {
    if (settings_.diskFile.empty()) cmdDiskFileName_Click();
    // Still empty means the user cancelled the file dialog, so the command ends without a message.
    if (settings_.diskFile.empty()) return;
    if (const std::string refusal = ListingTargetRefusal(link_.session(), settings_.diskFile);
        !refusal.empty()) {
      WarnUser(link_, refusal);
      return;
    }
    auto sink = DiskListingSink(settings_.diskFile, settings_.diskEncoding);
    if (RunListing(*sink))
      TellDone(link_, "Source Code Written To " + settings_.diskFile + ": " + Pages() + ".");
    return;
  }
  std::unique_ptr<TextDevice> device = OpenPrintJobFor(this, "Lumetra 96 - Source Code");
  if (!device) return;
  // Declared after the device it writes to, so it is destroyed first and never outlives it.
  auto sink = PrinterListingSink(*device, settings_.fonts);
  if (RunListing(*sink)) TellDone(link_, "Source Code Printed: " + Pages() + ".");
}

// Valid after RunListing has set lastPages_. Zero takes the plural, "0 Pages".
std::string formSource::Pages() const {
  return std::to_string(lastPages_) + (lastPages_ == 1 ? " Page" : " Pages");
}

// The listing run with the window's controls disabled and "&Close" as "Cancel".
bool formSource::RunListing(ListingSink& sink) {
  ListingRequest request;
  request.options = CurrentOptions();
  request.files = SelectedFiles();
  panSourcePrintStatus->SetFloodShown(true);
  panSourcePrintStatus->SetFloodPercent(0);
  EnableControls(false);
  running_ = true;
  // Cleared for each run, or a cancel left from an earlier one would stop this listing at once.
  cancel_ = false;
  // Blocks until the listing ends. Meanwhile Host moves the status bar and reports cancel_.
  const ListingResult result = ProduceListing(link_.session(), *host_, request, sink);
  lastPages_ = result.pages;
  running_ = false;
  EnableControls(true);
  panSourcePrintStatus->SetFloodShown(false);
  panSourcePrintStatus->SetFloodPercent(0);
  // A cancelled run or one that produced nothing gives false, so callers show no completion
  // message and do not open the screen view.
  return result.completed && result.produced;
}

// The fourth command button is left out of the list on purpose: it must stay usable to cancel the
// run.
void formSource::EnableControls(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{panProjectFiles, frmCodePrintOptions,
                                                    frmPrintDestination, frmReportAppearance,
                                                    cmdCommands[0], cmdCommands[1], cmdCommands[2]})
    w->setEnabled(on);
  cmdCommands[3]->setText(on ? "&Close" : "Cancel");
}

void formSource::ShowScreenView() {
  // Saved before anything is resized, as LeaveScreenView restores the window from it.
  savedGeometry_ = geometry();
  // The size limits must be lifted first, or setGeometry would be held to the dialog's fixed size.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  panFrame->hide();
  menuBar_->show();
  if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width(), menuHeight);
  grdSourceGrid->setGeometry(0, menuHeight, width(), height() - menuHeight);
  // Leaves 240 twips of the width free. The lower bound of 1 here and on the next line keeps the
  // division valid.
  const int column = std::max(1, width() - TwipsToPixels(240));
  const int zero = std::max(1, grdSourceGrid->fontMetrics().horizontalAdvance('0'));
  // The grid font is monospaced, so the width of one zero serves for every character. A column of
  // 1904 pixels with 8-pixel zeros gives 238 characters per line.
  grdSourceGrid->SetCharactersPerLine(static_cast<int>(std::lround(double(column) / zero)));
  grdSourceGrid->Open(link_.session().configDirectory / "SCREEN.TXT", settings_.fonts.kinds);
  grdSourceGrid->show();
  grdSourceGrid->setFocus();
  screenShown_ = true;
}

void formSource::LeaveScreenView() {
  // Several close paths lead here, and a second call must not apply the saved geometry again.
  if (!screenShown_) return;
  screenShown_ = false;
  menuBar_->hide();
  grdSourceGrid->hide();
  // Drops the grid's reader, so the file is no longer held when a later listing rewrites it.
  grdSourceGrid->Close();
  panFrame->show();
  setGeometry(savedGeometry_);
  // Puts back the size limits that ShowScreenView lifted, so the dialog cannot be resized by the
  // user.
  setFixedSize(savedGeometry_.size());
}

void formSource::mnuSource_Click(int Index) { LeaveScreenView(); }

void formSource::closeEvent(QCloseEvent* event) {
  // Form_QueryUnload: the screen view is left through its menu; a close the
  // program asks for leaves it instead. A running listing is asked to stop.
  if (screenShown_ || running_) {
    if (running_) cancel_ = true;
    // spontaneous is true for a close from the window system, such as the title bar, and false for
    // a call to close().
    if (screenShown_ && !event->spontaneous()) LeaveScreenView();
    event->ignore();
    return;
  }
  // QDialog turns the close of a visible dialog into reject, which leads to done and so to saving
  // the settings.
  QDialog::closeEvent(event);
}

// Also reached by Escape, which therefore first leaves the screen view or cancels the listing, and
// closes the dialog only when neither is active.
void formSource::reject() {
  if (screenShown_) {
    LeaveScreenView();
    return;
  }
  if (running_) {
    cancel_ = true;
    return;
  }
  QDialog::reject();
}

void formSource::Form_Unload() {
  // Both done and the destructor come here, and only the first call saves.
  if (unloaded_) return;
  unloaded_ = true;
  // Only values that live in the widgets are collected here. Destination, disk file, encoding and
  // fonts were stored in settings_ as they changed.
  settings_.fileType = std::max(0, cboAppearance->currentIndex());
  settings_.options = CurrentOptions();
  settings_.selectAll = ckbFileSelect->isChecked();
  if (!WriteSourcePrintSettings(link_.session().ProjectIni(), settings_))
    ReportError(link_.messages(), vberr::kPathFileAccessError, kModule,
                "Form_Unload (Cancel As Integer", "Path/File access error");
}

void formSource::done(int result) {
  // reject handles these two states itself. This check stops other ways of ending the dialog, such
  // as accept.
  if (screenShown_ || running_) return;
  Form_Unload();
  QDialog::done(result);
}

}  // namespace lumetra
