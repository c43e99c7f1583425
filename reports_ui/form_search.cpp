/*
 * Runs a modal dialog that collects a search text and two match options into the session it shares
 * with the main window. The constructor builds the controls and ends with Form_Load, which copies
 * the saved options into the check boxes. The procedure list stays empty until its first
 * drop-down, when a progress gauge covers the combo box during the load. Options reach the session
 * as they are toggled, the text only when the search button is pressed. Closing passes through
 * done, which saves the settings once.
 */
#include "reports_ui/form_search.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/text_1252.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "reports/procedure_search.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/left_out_note.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

constexpr const char* kModule = "SEARCH.FRM";

// The list's fill floods the gauge laid over the combo box.
class FillHost : public GuiEngineHost {
 public:
  FillHost(MainWindowLink& link, Panel3D& gauge) : GuiEngineHost(link), gauge_(gauge) {}
  void Progress(int percent) override {
    gauge_.SetFloodPercent(percent);
    // From 50 percent on the text turns from black to bright white. The test for black makes this
    // happen once per fill; FillProcedureList sets black again before the next.
    if (gauge_.ForeColor() == QBQColor(0) && percent > 49) gauge_.SetForeColor(QBQColor(15));
  }

 private:
  Panel3D& gauge_;
};

}  // namespace

// A combo box that tells the window before its list drops down (the DropDown event).
class formSearch::ListCombo : public QComboBox {
 public:
  ListCombo(formSearch& form, QWidget* parent) : QComboBox(parent), form_(form) {}
  void showPopup() override {
    // Must come before the base call, which opens the popup with the items present at that moment.
    form_.cboProcedureList_DropDown();
    QComboBox::showPopup();
  }

 private:
  formSearch& form_;
};

formSearch::formSearch(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formSearch");
  setModal(true);
  setWindowTitle(kCaption);
  ResizeTwips(this, 6480, 2640);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmSearch = new QGroupBox("Search For::", panFrame);
  SetGeometryTwips(frmSearch, 120, 60, 6240, 840);
  cboProcedureList = new ListCombo(*this, frmSearch);
  cboProcedureList->setObjectName("cboProcedureList");
  cboProcedureList->setEditable(true);
  cboProcedureList->setInsertPolicy(QComboBox::NoInsert);
  cboProcedureList->setMaxVisibleItems(16);
  SetGeometryTwips(cboProcedureList, 120, 330, 6000, 360);
  // A filter sees only the events of objects it is installed on, so the combo box and its inner
  // edit each need it.
  cboProcedureList->installEventFilter(this);
  cboProcedureList->lineEdit()->installEventFilter(this);
  connect(cboProcedureList, &QComboBox::editTextChanged, this,
          [this] { cboProcedureList_Change(); });
  connect(cboProcedureList, qOverload<int>(&QComboBox::activated), this,
          [this] { cboProcedureList_Click(); });
  panSearchStatus = new Panel3D(frmSearch);
  panSearchStatus->SetBevelOuter(Panel3D::Bevel::Inset);
  panSearchStatus->SetFloodShown(true);
  panSearchStatus->SetFloodColor(QBQColor(1));
  panSearchStatus->SetFloodShowPercent(true);
  SetGeometryTwips(panSearchStatus, 120, 330, 6000, 360);
  panSearchStatus->hide();

  frmOptions = new QGroupBox("Search Options", panFrame);
  SetGeometryTwips(frmOptions, 120, 960, 3600, 1500);
  const char* options[2] = {"&Match Case", "Match &Whole Word Only"};
  for (int i = 0; i < 2; ++i) {
    panSearch[i] = new Panel3D(frmOptions);
    SetGeometryTwips(panSearch[i], 120, 330 + i * 540, 3360, 480);
    ckbSearch[i] = new QCheckBox(options[i], panSearch[i]);
    SetGeometryTwips(ckbSearch[i], 60, 50, 3240, 380);
    connect(ckbSearch[i], &QCheckBox::toggled, this,
            [this, i](bool on) { ckbSearch_Click(i, on); });
  }

  frmCommands = new QGroupBox("Commands", panFrame);
  SetGeometryTwips(frmCommands, 3840, 960, 2520, 1500);
  const char* captions[3] = {"Begin &Search", "&Help", "&Cancel"};
  for (int i = 0; i < 3; ++i) {
    cmdSearch[i] = new QPushButton(captions[i], frmCommands);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take the Enter key from the default button set below.
    cmdSearch[i]->setAutoDefault(false);
    SetGeometryTwips(cmdSearch[i], 120, 300 + i * 390, 2280, 345);
    connect(cmdSearch[i], &QPushButton::clicked, this, [this, i] { cmdSearch_Click(i); });
  }
  cmdSearch[0]->setDefault(true);

  AddLeftOutEntriesNote(this, panFrame, link.session().ProjectFile);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kSearch);
  // Comes last because it uses the check boxes, the combo box and the first button.
  Form_Load();
}

void formSearch::Form_Load() {
  Session& session = link_.session();
  try {
    ReadSearchSettings(session);
  } catch (const VBError& e) {
    // Loading goes on after the report, and the boxes then show whatever the session holds.
    ReportError(link_.messages(), e.Number(), kModule, "Form_Load (", e.what());
  }
  for (int i = 0; i < 2; ++i) {
    // Without the blocker setChecked would run ckbSearch_Click, which writes to the session and
    // moves the focus.
    QSignalBlocker quiet(ckbSearch[i]);
    ckbSearch[i]->setChecked(i == 0 ? session.MatchCase : session.MatchWholeWord);
  }
  // The text after the box's first blank: the box is empty, so no search follows
  // unless "Begin Search" is pressed.
  session.SearchText.clear();
  cmdSearch[0]->setEnabled(false);
  cboProcedureList->setFocus();
}

bool formSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn &&
      (watched == cboProcedureList || watched == cboProcedureList->lineEdit()))
    cboProcedureList_GotFocus();
  return QDialog::eventFilter(watched, event);
}

void formSearch::cboProcedureList_GotFocus() {
  // The whole text selected, so typing replaces it. The text itself stays: coming
  // back from a check box must not lose what was typed.
  QLineEdit* edit = cboProcedureList->lineEdit();
  if (edit) edit->selectAll();
}

void formSearch::cboProcedureList_DropDown() {
  // A load that failed or found nothing leaves the count at 0, so the next drop-down tries again.
  if (cboProcedureList->count() == 0) FillProcedureList();
  const int selected = cboProcedureList->currentIndex();
  // A selected entry's text replaces any edits made to it since; with index -1, as after a fill,
  // the typed text stays.
  if (selected >= 0) cboProcedureList->setEditText(cboProcedureList->itemText(selected));
}

void formSearch::FillProcedureList() {
  panSearchStatus->SetFloodPercent(0);
  panSearchStatus->SetForeColor(QBQColor(0));
  panSearchStatus->show();
  panSearchStatus->raise();
  try {
    FillHost host(link_, *panSearchStatus);
    // The whole list is loaded before the first addItem, so a VBError here leaves the combo box
    // without a partial list.
    const std::vector<std::string> entries = LoadSearchProcedures(link_.session(), host);
    // Kept because the first item added to an empty combo box becomes current and overwrites the
    // edit text.
    const QString typed = cboProcedureList->currentText();
    QSignalBlocker quiet(cboProcedureList);
    for (const std::string& entry : entries) cboProcedureList->addItem(FromWindows1252(entry));
    cboProcedureList->setCurrentIndex(-1);
    cboProcedureList->setEditText(typed);
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cboProcedureList_DropDown (", e.what());
  }
  // Reached after a reported error too, so the gauge does not stay over the combo box.
  panSearchStatus->hide();
}

void formSearch::cboProcedureList_Change() {
  // Only an empty text disables the button; a single blank counts as text.
  cmdSearch[0]->setEnabled(!cboProcedureList->currentText().isEmpty());
}

// Picking the entry whose text is already shown changes no text, so cboProcedureList_Change would
// not run.
void formSearch::cboProcedureList_Click() { cmdSearch[0]->setEnabled(true); }

void formSearch::ckbSearch_Click(int Index, bool Value) {
  Session& session = link_.session();
  (Index == 0 ? session.MatchCase : session.MatchWholeWord) = Value;
  cboProcedureList->setFocus();
}

void formSearch::cmdSearch_Click(int Index) {
  Session& session = link_.session();
  switch (Index) {
    case 0:
      session.SearchText = SearchTextFor(ToWindows1252(cboProcedureList->currentText()),
                                         session.MatchCase, session.projectKind.IsVB56());
      accept();
      break;
    case 1:
      SendHelpKey(this);
      break;
    case 2:
      session.SearchText.clear();
      reject();
      break;
    default:
      break;
  }
}

void formSearch::done(int result) {
  // The flag keeps a second call from saving the settings again.
  if (!unloaded_) {
    unloaded_ = true;
    Form_Unload();
  }
  QDialog::done(result);
}

void formSearch::Form_Unload() {
  try {
    SaveSearchSettings(link_.session());
  } catch (const VBError& e) {
    // The error is reported and not passed on, so done still closes the dialog.
    ReportError(link_.messages(), e.Number(), kModule, "Form_Unload (Cancel As Integer", e.what());
  }
}

}  // namespace lumetra
