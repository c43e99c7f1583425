/*
 * Runs the modal window that adds a watch-variable column or modifies one. mode_ holds the state:
 * -1 idle, 0 adding, 1 modifying. In idle mode the first two buttons choose the mode; after that
 * the first carries out the change and the second cancels. Edits to the fields lead to
 * VerifyOKToRecord, which enables or disables the first button, and its click collects the fields,
 * checks them and passes them to DoColumnOperation. Closing goes through done() to Form_Unload,
 * which reloads and saves the headings if columnsChanged_ is set.
 */
#include "instrument_ui/form_columns.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "instrument/watch_variables.h"
#include "instrument_ui/drop_down_combo.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/profile.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

constexpr const char* kModule = "WATCHVAR.FRM";
// These index txtColumnData and labColumnData. Slot 0 of both stays unused, so the numbering
// starts at 1.
constexpr int kPosition = 1, kHeading = 2, kWidth = 3, kFormat = 4, kStatus = 5, kIndex = 6;

// Takes the list entries, not the text in the edit line, so that a typed name can be checked
// against them.
std::vector<std::string> ComboEntries(const QComboBox* combo) {
  std::vector<std::string> entries;
  for (int i = 0; i < combo->count(); ++i) entries.push_back(combo->itemText(i).toStdString());
  return entries;
}

}  // namespace

formColumns::formColumns(MainWindowLink& link)
    : QDialog(link.window()), link_(link), host_(std::make_unique<GuiEngineHost>(link)) {
  setObjectName("formColumns");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Watch Variables Manager");
  BuildControls();
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kWatchVariables);
  ResetDefaults();
}

formColumns::~formColumns() = default;

void formColumns::BuildControls() {
  ResizeTwips(this, 7455, 3465);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmWatchVariableDescription = new QGroupBox("Column Description", panFrame);
  SetGeometryTwips(frmWatchVariableDescription, 120, 60, 5610, 2010);
  labListBoxName = new QLabel("Global Variable", frmWatchVariableDescription);
  SetGeometryTwips(labListBoxName, 120, 300, 1500, 255);
  auto* combo = new DropDownCombo(frmWatchVariableDescription);
  combo->setEditable(true);
  // Otherwise Return in the edit line would add the typed text to the list, and CheckColumnEntry
  // would then find that name there.
  combo->setInsertPolicy(QComboBox::NoInsert);
  cboGlobalVariables = combo;
  SetGeometryTwips(cboGlobalVariables, 120, 555, 3255, 360);
  connect(combo, &DropDownCombo::DropDown, this, [this, combo] {
    // In idle mode the list must stay closed. The refusal is noted before the handler shows its
    // warning.
    if (mode_ == -1) combo->RefuseDropDown();
    cboGlobalVariables_DropDown();
  });
  connect(cboGlobalVariables, &QComboBox::editTextChanged, this, [this] { VerifyOKToRecord(); });
  // An entry picked from the list shows that column's values at once: the focus the
  // pop-up took came back before the pick, so no focus-out follows it.
  connect(cboGlobalVariables, &QComboBox::activated, this, [this] {
    if (mode_ == 1) DisplaySelectedRecord();
  });
  cboGlobalVariables->installEventFilter(this);

  struct Place {
    const char* caption;
    int left, top, width;
  };
  // Row 0 is a filler so that i matches the field numbers. Each field sits 255 twips below its
  // label: "Pos." is at 300 and its field at 555, level with the combo.
  const Place places[7] = {{"", 0, 0, 0},
                           {"Pos.", 3495, 300, 615},
                           {"Heading:", 120, 1050, 2295},
                           {"Width", 4230, 300, 615},
                           {"Format", 2535, 1050, 1665},
                           {"Stat", 4965, 300, 525},
                           {"Indx", 4320, 1050, 1170}};
  for (int i = 1; i <= 6; ++i) {
    labColumnData[i] = new QLabel(places[i].caption, frmWatchVariableDescription);
    SetGeometryTwips(labColumnData[i], places[i].left, places[i].top, places[i].width, 255);
    txtColumnData[i] = new QLineEdit(frmWatchVariableDescription);
    SetGeometryTwips(txtColumnData[i], places[i].left, places[i].top + 255, places[i].width, 360);
    txtColumnData[i]->installEventFilter(this);
    connect(txtColumnData[i], &QLineEdit::textChanged, this, [this] { VerifyOKToRecord(); });
  }

  frmDataAlignment = new QGroupBox("Data Alignment", panFrame);
  SetGeometryTwips(frmDataAlignment, 120, 2160, 5610, 1185);
  const char* alignments[3] = {"Left", "Center", "Right"};
  // Each option sits on its own panel: the group keeps them exclusive.
  auto* alignmentGroup = new QButtonGroup(frmDataAlignment);
  for (int i = 0; i < 3; ++i) {
    panDataAlignment[i] = new Panel3D(frmDataAlignment);
    SetGeometryTwips(panDataAlignment[i], 120 + i * 1830, 420, 1710, 480);
    optDataAlignment[i] = new QRadioButton(alignments[i], panDataAlignment[i]);
    // 50 twips below and 60 twips right of the panel's corner.
    SetGeometryTwips(optDataAlignment[i], 60, 50, 1590, 380);
    alignmentGroup->addButton(optDataAlignment[i], i);
  }

  frmActions = new QGroupBox("Actions", panFrame);
  SetGeometryTwips(frmActions, 5850, 60, 1485, 3285);
  const char* captions[4] = {"&Add", "&Modify", "&Help", "&Close"};
  for (int i = 0; i < 4; ++i) {
    cmdColumns[i] = new QPushButton(captions[i], frmActions);
    cmdColumns[i]->setAutoDefault(false);
    SetGeometryTwips(cmdColumns[i], 120, 300 + i * 720, 1245, 540);
    cmdColumns[i]->installEventFilter(this);
    connect(cmdColumns[i], &QPushButton::clicked, this, [this, i] { cmdColumns_Click(i); });
  }
}

ColumnFields formColumns::Fields() const {
  ColumnFields fields;
  fields.variable = cboGlobalVariables->currentText().toStdString();
  fields.position = txtColumnData[kPosition]->text().toStdString();
  fields.heading = txtColumnData[kHeading]->text().toStdString();
  fields.width = txtColumnData[kWidth]->text().toStdString();
  fields.format = txtColumnData[kFormat]->text().toStdString();
  fields.status = txtColumnData[kStatus]->text().toStdString();
  fields.index = txtColumnData[kIndex]->text().toStdString();
  // The option's index is the alignment value, so Center gives 1. With no option checked the
  // default 0 stays.
  for (int i = 0; i < 3; ++i)
    if (optDataAlignment[i]->isChecked()) fields.alignment = static_cast<int16_t>(i);
  return fields;
}

void formColumns::ResetDefaults() {
  // This has to come first. Clearing the combo and the fields fires VerifyOKToRecord, which
  // returns at once in idle mode; in the old mode it would find empty fields and disable the Add
  // button that was just enabled.
  mode_ = -1;
  cmdColumns[0]->setText("&Add");
  cmdColumns[0]->setEnabled(true);
  cmdColumns[1]->setText("&Modify");
  cboGlobalVariables->clear();
  cboGlobalVariables->setEditText({});
  for (int i = 1; i <= 6; ++i) txtColumnData[i]->clear();
  cmdColumns[0]->setFocus();
}

// Checks once per window that the project has global variables at all. After a VBError
// listChecked_ is still false, so the next focus on a button tries again.
void formColumns::cmdColumns_GotFocus(int Index) {
  if (listChecked_) return;
  try {
    const std::vector<std::string> globals = LoadGlobalVariablesList(link_.session().ProjectFile);
    if (globals.empty()) {
      // Set before the warning, because closing the message can give the button the focus again
      // and lead back here.
      listChecked_ = true;  // asked once; the window is closing
      WarnUser(link_, "No Global Variables In This Project.");
      QTimer::singleShot(0, this, [this] { close(); });
      return;
    }
    listChecked_ = true;
    cboGlobalVariables->clear();
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdColumns_GotFocus (Index", e.what());
  }
}

void formColumns::cmdColumns_Click(int Index) {
  try {
    Session& session = link_.session();
    // The first click only picks the mode, relabels the buttons and fills the list; the column
    // table is not touched. Once a mode is set, the same two buttons go on to the switch below.
    if ((Index == 0 || Index == 1) && mode_ == -1) {
      mode_ = static_cast<int16_t>(Index);
      cmdColumns[0]->setText("&Add It");
      cmdColumns[0]->setEnabled(false);
      cmdColumns[1]->setText("Ca&ncel");
      cboGlobalVariables->clear();
      if (Index == 0) {
        txtColumnData[kStatus]->setText("1");
        for (const std::string& name : LoadGlobalVariablesList(session.ProjectFile))
          cboGlobalVariables->addItem(QString::fromStdString(name));
        cboGlobalVariables->setCurrentIndex(0);
      } else {
        cmdColumns[0]->setText("&Modify It");
        for (const std::string& name : ModifiableColumnNames(session.columns))
          cboGlobalVariables->addItem(QString::fromStdString(name));
      }
      VerifyOKToRecord();
      return;
    }
    switch (Index) {
      case 0: {
        const ColumnFields fields = Fields();
        // For an add the list holds the project's globals, for a modify the names of existing
        // columns, so one check serves both.
        if (auto problem = CheckColumnEntry(fields, ComboEntries(cboGlobalVariables))) {
          WarnUser(link_, problem->text);
          (problem->focus == FieldFocus::Index ? static_cast<QWidget*>(txtColumnData[kIndex])
                                               : cboGlobalVariables)
              ->setFocus();
          return;
        }
        // DoColumnOperation shows a problem to the user itself, so only the focus is moved
        // afterwards. The mode and the typed values stay, ready to be corrected.
        const auto problem =
            DoColumnOperation(session, *host_, mode_ == 0 ? kAddColumn : kModifyColumn, fields);
        columnsChanged_ = true;
        if (problem) {
          if (problem->focus == FieldFocus::Position) txtColumnData[kPosition]->setFocus();
          return;
        }
        link_.InitializeColumnProperties();
        // Back to idle mode, so another column can be added or modified without reopening the
        // window.
        ResetDefaults();
        break;
      }
      case 1:
        // Reached only while adding or modifying, since in idle mode a click on this button has
        // already returned above.
        ResetDefaults();
        break;
      default:
        HelpOrCloseButton(this, Index);
        break;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdColumns_Click (Index", e.what());
  }
}

void formColumns::cboGlobalVariables_DropDown() {
  if (mode_ == -1) {
    WarnUser(link_, "You Must Select An Action First.");
    cmdColumns[0]->setFocus();
    return;
  }
  if (cboGlobalVariables->count() > 0) cboGlobalVariables->setCurrentIndex(0);
  // The old values are wiped so that they are not recorded for the next variable picked. The
  // status is left out, so an add keeps the "1" it started with.
  for (int i : {kIndex, kHeading, kPosition, kWidth, kFormat}) txtColumnData[i]->clear();
}

void formColumns::cboGlobalVariables_LostFocus() {
  // Only a modify has an existing column to read back. If the entry is then complete, the focus
  // goes on to the "Modify It" button.
  if (mode_ != 1) return;
  DisplaySelectedRecord();
  if (cmdColumns[0]->isEnabled()) cmdColumns[0]->setFocus();
}

void formColumns::DisplaySelectedRecord() {
  const auto fields =
      FieldsOfColumn(link_.session().columns, cboGlobalVariables->currentText().toStdString());
  // A typed name that matches no column leaves the fields as they are.
  if (!fields) return;
  txtColumnData[kHeading]->setText(QString::fromStdString(fields->heading));
  txtColumnData[kWidth]->setText(QString::fromStdString(fields->width));
  txtColumnData[kFormat]->setText(QString::fromStdString(fields->format));
  txtColumnData[kStatus]->setText(QString::fromStdString(fields->status));
  txtColumnData[kIndex]->setText(QString::fromStdString(fields->index));
  if (fields->alignment >= 0 && fields->alignment <= 2)
    optDataAlignment[fields->alignment]->setChecked(true);
  // After a drop-down has emptied the position, ReadyToRecord refuses until this line, so the
  // button comes on only when the other values are in place.
  txtColumnData[kPosition]->setText(QString::fromStdString(fields->position));
}

void formColumns::VerifyOKToRecord() {
  // In idle mode the first button is the plain Add that starts an entry, and it must stay enabled
  // although the fields are empty.
  if (mode_ == -1) return;
  cmdColumns[0]->setEnabled(ReadyToRecord(Fields()));
}

// KeyPress rules: position and width take digits only; the status holds 0 or 1.
bool formColumns::KeyRefused(int index, const QString& typed) {
  if (index == kPosition || index == kWidth) {
    const bool digit = typed.size() == 1 && typed[0] >= '0' && typed[0] <= '9';
    if (!digit) PlaySound(link_, static_cast<int>(SoundType::Warning));
    return !digit;
  }
  if (index == kStatus) {
    QLineEdit* field = txtColumnData[kStatus];
    // Builds the text the key would produce before the field gets it. With "1" in the field and
    // the cursor behind it, typing "0" would give "10" and is refused; with the "1" selected it
    // gives "0" and is accepted.
    QString result = field->text();
    // selectionStart() is -1 when nothing is selected, so the cursor position is used then.
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int length =
        field->hasSelectedText() ? static_cast<int>(field->selectedText().size()) : 0;
    if (typed == "\b") {
      if (length > 0)
        result.remove(start, length);
      else if (start > 0)
        result.remove(start - 1, 1);
    } else {
      result.replace(start, length, typed);
    }
    if (!StatusTextAllowed(result.toStdString())) {
      WarnUser(link_, "Enter 1 For Active, 0 For Inactive.");
      field->setFocus();
      return true;
    }
  }
  return false;
}

bool formColumns::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (int i = 0; i < 4; ++i)
      if (watched == cmdColumns[i]) cmdColumns_GotFocus(i);
    for (int i = 1; i <= 6; ++i) {
      if (watched != txtColumnData[i]) continue;
      // An index applies only to an array; for other variables the focus is passed to the position
      // field. The timer lets the current focus change finish first.
      if (i == kIndex && !IsArrayVariable(cboGlobalVariables->currentText().toStdString())) {
        QTimer::singleShot(0, txtColumnData[kPosition],
                           [this] { txtColumnData[kPosition]->setFocus(); });
      } else {
        // Delayed because a mouse click that gives the focus would place the cursor afterwards and
        // drop the selection. With the old text selected, a typed character replaces it, which is
        // how a status "1" can be overtyped with "0".
        QTimer::singleShot(0, txtColumnData[i], [field = txtColumnData[i]] { field->selectAll(); });
      }
    }
  } else if (event->type() == QEvent::FocusOut && watched == cboGlobalVariables) {
    // The drop-down list taking the focus is no leaving of the combo: the fields are
    // filled from what is picked in it.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      cboGlobalVariables_LostFocus();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->key() == Qt::Key_Backspace ? QString("\b") : key->text();
    // Only characters (and backspace) are key presses in this sense; cursor and Tab
    // keys pass.
    if (!typed.isEmpty() && (typed[0].isPrint() || typed == "\b" || typed == "\r")) {
      for (int i = 1; i <= 6; ++i)
        if (watched == txtColumnData[i] && KeyRefused(i, typed)) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void formColumns::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Button 0 has the focus when the window opens: the first focus checks the list.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    // The button may already have the focus, and then no FocusIn arrives. The direct call below
    // makes sure the check runs, and listChecked_ stops a second one.
    cmdColumns[0]->setFocus();
    cmdColumns_GotFocus(0);
  });
}

void formColumns::Form_Unload() {
  if (unloaded_) return;
  // Set before the work, so the reload and the save are tried at most once even if done() runs
  // again or an error breaks them off.
  unloaded_ = true;
  if (!columnsChanged_) return;
  Session& session = link_.session();
  host_->ReloadAfterChanges();
  // Into the project's own LUMTR96.INI, whatever file the shared request last named.
  ProfileFile ini(session.ProjectIni());
  // Arrangements are numbered from 0, so two of them are written as Heading0 and Heading1.
  for (size_t i = 0; i < session.headings.size(); ++i)
    ini.Set("Defined Headings Collection", "Heading" + IntText(static_cast<long long>(i)),
            session.headings[i]);
  ini.Save();
}

// accept() and reject() both end here, and closing a visible QDialog calls reject(), so
// Form_Unload is not missed. A VBError in it is reported and the window still closes.
void formColumns::done(int result) {
  try {
    Form_Unload();
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "Form_Unload (Cancel", e.what());
  }
  QDialog::done(result);
}

}  // namespace lumetra
