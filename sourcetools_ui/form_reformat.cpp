/*
 * Builds the dialog in which the user edits two keyword lists, picks forms and modules and sets
 * the spacing, then hands all of it to the formatter as one request. keywords_ is the working
 * copy: edits in the grids reach it through grdKeywords_Change, and RefreshGrid paints it back.
 * Keywords and selected files come from the project's ini when the form opens and are written back
 * once when it is closed or destroyed. The spacing boxes start at 0 and 3 each time.
 */
#include "sourcetools_ui/form_reformat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "idelink/ide_link.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/left_out_note.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {
constexpr const char* kModule = "REFORMAT.FRM";
}

// Progress goes to the status panel's flood.
class formReformat::Host : public GuiEngineHost {
 public:
  Host(MainWindowLink& link, Panel3D& bar) : GuiEngineHost(link), bar_(bar) {}
  void Progress(int percent) override { bar_.SetFloodPercent(percent); }

 private:
  Panel3D& bar_;
};

formReformat::formReformat(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formReformat");
  setModal(true);
  setWindowTitle("Lumetra 96 - Source Code Format Manager");
  ResizeTwips(this, 8205, 5190);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  const char* gridCaptions[2] = {"&Tab Next Line After", "Shift Tab &Line Containing"};
  for (int i = 0; i < 2; ++i) {
    frmKeywords[i] = new QGroupBox(gridCaptions[i], panFrame);
    SetGeometryTwips(frmKeywords[i], 120 + i * 2280, 60, 2160, 3240);
    auto* grid = new QTableWidget(ReformatKeywords::kSlots, 1, frmKeywords[i]);
    grid->setObjectName(QString("SSDataGrid1_%1").arg(i));
    SetGeometryTwips(grid, 120, 300, 1920, 2820);
    // SSDataGrid1_InitColumnProps: one column as wide as the grid, a row per slot.
    grid->horizontalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->installEventFilter(this);
    connect(grid, &QTableWidget::itemChanged, this, [this, i](QTableWidgetItem* item) {
      // RefreshGrid changes items too, and those changes emit the same signal; filling_ lets only
      // the user's edits through.
      if (!filling_) grdKeywords_Change(i, item->row());
    });
    grdKeywords[i] = grid;
  }
  // Inside the grid a buddy label does nothing; the captions' keys focus the grids.
  frmKeywords[0]->setFocusProxy(grdKeywords[0]);
  frmKeywords[1]->setFocusProxy(grdKeywords[1]);

  frmReformat[0] = new QGroupBox("Format Spacing", panFrame);
  SetGeometryTwips(frmReformat[0], 4680, 60, 3405, 1080);
  const char* labels[2] = {"&Minimum Margin:", "Spaces &Per Tab:"};
  const char* initial[2] = {"0", "3"};
  for (int i = 0; i < 2; ++i) {
    labReformat[i] = new QLabel(labels[i], frmReformat[0]);
    SetGeometryTwips(labReformat[i], 120, 300 + i * 360, 2100, 300);
    txtReformat[i] = new QLineEdit(initial[i], frmReformat[0]);
    SetGeometryTwips(txtReformat[i], 2400, 270 + i * 360, 840, 330);
    txtReformat[i]->installEventFilter(this);
    labReformat[i]->setBuddy(txtReformat[i]);
  }

  frmReformat[1] = new QGroupBox("Forms && Modules To Format", panFrame);
  SetGeometryTwips(frmReformat[1], 4680, 1200, 3405, 2100);
  lstReformat = new QListWidget(frmReformat[1]);
  lstReformat->setObjectName("lstReformat");
  lstReformat->setSelectionMode(QAbstractItemView::MultiSelection);
  // Sorting reorders the entries, so rows here need not match those of lstReformatUnsorted, which
  // keeps the order of ReformatFileNames. Look entries up by text, as ReadINIFile does, not by
  // row.
  lstReformat->setSortingEnabled(true);
  SetGeometryTwips(lstReformat, 120, 300, 3165, 1200);
  lstReformatUnsorted = new QListWidget(frmReformat[1]);
  lstReformatUnsorted->hide();

  const char* captions[6] = {"&Start", "&Defaults",         "&Help",
                             "&Close", "Select &All Forms", "Cl&ear All Selections"};
  frmReformat[2] = new QGroupBox(panFrame);
  SetGeometryTwips(frmReformat[2], 120, 3330, 7965, 570);
  for (int i = 0; i < 6; ++i) {
    // The first four buttons form the bottom row; the last two belong to the file list and sit in
    // its group.
    QWidget* parent =
        i < 4 ? static_cast<QWidget*>(frmReformat[2]) : static_cast<QWidget*>(frmReformat[1]);
    cmdReformat[i] = new QPushButton(captions[i], parent);
    cmdReformat[i]->setAutoDefault(false);
    connect(cmdReformat[i], &QPushButton::clicked, this, [this, i] { cmdReformat_Click(i); });
  }
  for (int i = 0; i < 4; ++i) SetGeometryTwips(cmdReformat[i], 120 + i * 1965, 90, 1800, 390);
  SetGeometryTwips(cmdReformat[4], 120, 1590, 1530, 390);
  SetGeometryTwips(cmdReformat[5], 1755, 1590, 1530, 390);
  panStatusBar = new Panel3D(frmReformat[1]);
  panStatusBar->setObjectName("panStatusBar");
  panStatusBar->SetBevelOuter(Panel3D::Bevel::Inset);
  panStatusBar->SetFloodShown(true);
  panStatusBar->SetFloodShowPercent(true);
  // Takes exactly the place of the two selection buttons: they reach from 120 to 1755 + 1530 =
  // 3285, and so does 120 + 3165. cmdReformat_Click therefore hides them while the bar is shown.
  SetGeometryTwips(panStatusBar, 120, 1590, 3165, 390);
  panStatusBar->hide();

  // Replaces the height set at the top: the lowest group ends at 3330 + 570 = 3900, which fits
  // into 3990.
  ResizeTwips(this, 8205, 3990);
  SetGeometryTwips(panFrame, 0, 0, 8205, 3990);
  // The host keeps a reference to the status bar, so it can be made only after the bar.
  host_ = std::make_unique<Host>(link, *panStatusBar);
  AddLeftOutEntriesNote(this, panFrame, link.session().ProjectFile);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kReformat);
  Form_Load();
}

// Covers a form destroyed without passing through done. The body runs before the base class
// deletes the child widgets, so WriteINIFile can still read the list.
formReformat::~formReformat() { Form_Unload(); }

void formReformat::Form_Load() {
  try {
    // The names must be in the list before ReadINIFile runs, because it selects among them.
    GetFormNames();
    ReadINIFile();
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "Form_Load (", e.what());
  }
}

void formReformat::GetFormNames() {
  link_.ide().KillVBApplication();
  lstReformat->clear();
  lstReformatUnsorted->clear();
  for (const std::string& name : ReformatFileNames(link_.session().ProjectFile)) {
    lstReformat->addItem(QString::fromStdString(name));
    lstReformatUnsorted->addItem(QString::fromStdString(name));
  }
}

void formReformat::ReadINIFile() {
  const ReformatSettings settings = ReadReformatSettings(link_.session().ProjectIni());
  keywords_ = settings.keywords;
  RefreshGrid(0);
  RefreshGrid(1);
  for (const std::string& name : settings.selectedForms) {
    const auto found = lstReformat->findItems(QString::fromStdString(name), Qt::MatchExactly);
    // A saved name that the project no longer lists is passed over.
    if (!found.isEmpty()) found.front()->setSelected(true);
  }
}

void formReformat::WriteINIFile() {
  ReformatSettings settings;
  settings.keywords = keywords_;
  for (int i = 0; i < lstReformat->count(); ++i)
    if (lstReformat->item(i)->isSelected())
      settings.selectedForms.push_back(lstReformat->item(i)->text().toStdString());
  WriteReformatSettings(link_.session().ProjectIni(), settings);
}

// SSDataGrid1_RowLoaded for every row: the slot's keyword, built-ins in light red.
void formReformat::RefreshGrid(int Index) {
  // setText and setForeground both emit itemChanged, so the flag has to stay set until the last
  // row is done; otherwise grdKeywords_Change would be entered again from here.
  filling_ = true;
  for (int row = 0; row < ReformatKeywords::kSlots; ++row) {
    const std::string& slot = keywords_.lists[Index][row];
    auto* item = grdKeywords[Index]->item(row, 0);
    // Items are made on the first pass and reused later. grdKeywords_Change reads its row's item
    // without a null check and relies on this.
    if (!item) {
      item = new QTableWidgetItem;
      grdKeywords[Index]->setItem(row, 0, item);
    }
    item->setText(QString::fromStdString(slot));
    item->setForeground(IsBuiltInKeyword(Index, slot) ? QBQColor(12) : QBQColor(0));
  }
  filling_ = false;
}

void formReformat::grdKeywords_Change(int Index, int row) {
  const QString text = grdKeywords[Index]->item(row, 0)->text();
  // keywords_ keeps the old text until the check has passed, so repainting from it undoes a
  // rejected edit.
  if (CheckForDuplicates(Index, row, text)) {
    // The grid restores the cell and keeps the focus.
    RefreshGrid(Index);
    grdKeywords[Index]->setCurrentCell(row, 0);
    grdKeywords[Index]->setFocus();
    return;
  }
  keywords_.lists[Index][row] = text.toStdString();
  // Repaints after storing, since the new text may turn the slot into a built-in keyword or back
  // and so change its colour.
  RefreshGrid(Index);
}

bool formReformat::CheckForDuplicates(int Index, int row, const QString& text) {
  const std::string typed = text.toStdString();
  // A negative result means that no duplicate was found. Otherwise the warning is given here, and
  // the caller only has to restore the cell.
  if (FindDuplicateKeyword(keywords_, Index, row, typed) < 0) return false;
  WarnUser(link_, DuplicateKeywordMessage(typed));
  return true;
}

void formReformat::cmdReformat_Click(int Index) {
  try {
    if (Index != 1) QCoreApplication::processEvents();
    switch (Index) {
      case 0:
        // LineProgress lets waiting events run in the middle of the work, so with the frame
        // enabled a second click on Start could begin another run inside this one.
        panFrame->setEnabled(false);
        panStatusBar->show();
        cmdReformat[4]->hide();
        cmdReformat[5]->hide();
        ReformatSourceCode();
        cmdReformat[4]->show();
        cmdReformat[5]->show();
        panStatusBar->hide();
        panFrame->setEnabled(true);
        panStatusBar->SetFloodPercent(0);
        break;
      case 1:
        // Replaces both lists in memory only; the ini file gets them when the form unloads.
        keywords_.LoadDefaults();
        RefreshGrid(0);
        RefreshGrid(1);
        grdKeywords[0]->setCurrentCell(0, 0);
        grdKeywords[1]->setCurrentCell(0, 0);
        break;
      case 2:
      case 3:
        HelpOrCloseButton(this, Index);
        // Leaves before the focus step below, which has no use once the form is closing.
        return;
      case 4:
        lstReformat->selectAll();
        break;
      case 5:
        lstReformat->clearSelection();
        break;
      default:
        return;
    }
    // Disabling the frame for a run takes the focus away from its controls, so it is given to the
    // file list here.
    if (lstReformat->isVisible()) lstReformat->setFocus();
  } catch (const VBError& e) {
    // An error thrown during a run skips the line that enables the frame again; without this the
    // form would stay locked.
    panFrame->setEnabled(true);
    ReportError(link_.messages(), e.Number(), kModule, "cmdReformat_Click (Index As Integer",
                e.what());
  }
}

void formReformat::ReformatSourceCode() {
  ReformatRequest request;
  std::string message;
  // The second box is read only if the first was accepted, so the warning concerns the first box
  // that failed.
  if (!SpacingValue(txtReformat[0]->text().toStdString(), request.margin, message) ||
      !SpacingValue(txtReformat[1]->text().toStdString(), request.step, message)) {
    WarnUser(link_, message);
    return;
  }
  request.keywords = keywords_;
  for (int i = 0; i < lstReformat->count(); ++i)
    if (lstReformat->item(i)->isSelected())
      request.files.push_back(lstReformat->item(i)->text().toStdString());
  if (request.files.empty()) {
    WarnUser(link_, "No Forms Or Modules Selected.");
    return;
  }
  panStatusBar->SetFloodPercent(0);
  // The qualifier picks the free function; the bare name would find this member instead.
  const ReformatResult result = lumetra::ReformatSourceCode(link_.session(), *host_, request);
  if (result.completed) {
    // One file formatted and none changed reads "Reformatting Done: 1 File Formatted, 0 Changed.";
    // with 3 it says "3 Files".
    TellDone(link_, "Reformatting Done: " + std::to_string(result.filesFormatted) +
                        (result.filesFormatted == 1 ? " File" : " Files") + " Formatted, " +
                        std::to_string(result.filesChanged) + " Changed.");
  }
}

bool formReformat::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The grids share this filter, and the cast gives null for them, so only the spacing boxes
    // select their text. The timer waits until the mouse press that gave the focus has been
    // handled.
    if (auto* box = qobject_cast<QLineEdit*>(watched))
      QTimer::singleShot(0, box, [box] { box->selectAll(); });
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    for (QTableWidget* grid : grdKeywords) {
      // Enter moves on to the next cell, as Tab does.
      if (watched == grid && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Stops at the last slot instead of running past it; with no current cell, row -1 leads to
        // row 0.
        const int next = std::min(grid->currentRow() + 1, ReformatKeywords::kSlots - 1);
        grid->setCurrentCell(next, 0);
        // Consumes the key, so neither the grid nor the dialog acts on Enter as well.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void formReformat::Form_Unload() {
  if (unloaded_) return;
  // Set before the write, so a failed write is reported once and not tried again by the
  // destructor.
  unloaded_ = true;
  try {
    // This also runs from the destructor, where an escaping exception would end the program, so a
    // VBError is reported here and goes no further.
    WriteINIFile();
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "Form_Unload (Cancel As Integer", e.what());
  }
}

void formReformat::done(int result) {
  // Saves while the form is still open; the destructor then finds unloaded_ set and does nothing.
  Form_Unload();
  QDialog::done(result);
}

}  // namespace lumetra
