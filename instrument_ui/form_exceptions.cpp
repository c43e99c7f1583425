/*
 * Builds a modal dialog that moves entries between two combo boxes lying at the same place, one of
 * them shown at a time. Choosing an operation swaps the boxes and disables the action button;
 * opening the shown list selects its first entry and enables the button again; pressing it moves
 * the selected entry across. List 0 is loaded from the project at its first opening, with a
 * progress panel laid over it. The session's ExceptionEvents is read on construction and written
 * back in done(), whichever way the dialog closes.
 */
#include "instrument_ui/form_exceptions.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "instrument/exceptions_headings.h"
#include "instrument_ui/wrapping_button.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

constexpr const char* kModule = "EXCEPTS.FRM";

// The fill of list 0 floods the status panel shown over it.
class FillHost : public GuiEngineHost {
 public:
  FillHost(MainWindowLink& link, Panel3D& panel) : GuiEngineHost(link), panel_(panel) {}
  void Progress(int percent) override {
    panel_.SetFloodPercent(percent);
    // At 49 the text keeps the colour LoadProcedureNames set; from 50 on it is colour 15, bright
    // white, to stand out against the blue flood.
    if (percent > 49) panel_.SetForeColor(QBQColor(15));
  }

 private:
  Panel3D& panel_;
};

// Texts go out as UTF-8 in list order, the form Form_Load reads back with fromStdString.
std::vector<std::string> Entries(const QComboBox* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).toStdString());
  return entries;
}

}  // namespace

formExceptions::formExceptions(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formExceptions");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Exception Events");
  ResizeTwips(this, 7335, 2670);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmException[1] = new QGroupBox("Procedures && Events", panFrame);
  SetGeometryTwips(frmException[1], 120, 60, 5400, 975);
  for (int i = 0; i < 2; ++i) {
    cboEventsList[i] = new DropDownCombo(frmException[1]);
    SetGeometryTwips(cboEventsList[i], 120, 390, 5160, 360);
    connect(cboEventsList[i], &DropDownCombo::DropDown, this,
            [this, i] { cboEventsList_DropDown(i); });
  }
  panExceptionStatus = new Panel3D(frmException[1]);
  SetGeometryTwips(panExceptionStatus, 120, 390, 5160, 360);
  panExceptionStatus->SetFloodShown(true);
  panExceptionStatus->SetFloodColor(QBQColor(1));
  panExceptionStatus->hide();

  frmOperation = new QGroupBox("Operation", panFrame);
  SetGeometryTwips(frmOperation, 120, 1140, 5400, 1365);
  const char* options[2] = {"Add Item", "Remove Item"};
  for (int i = 0; i < 2; ++i) {
    panOperation[i] = new Panel3D(frmOperation);
    SetGeometryTwips(panOperation[i], 120 + i * 2640, 420, 2520, 480);
    optOperation[i] = new QRadioButton(options[i], panOperation[i]);
    // Each option sits 50 twips below and 60 twips right of its panel's corner.
    SetGeometryTwips(optOperation[i], 60, 50, 2400, 380);
    connect(optOperation[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) optOperation_Click(i, true);
    });
  }

  frmException[0] = new QGroupBox("Commands", panFrame);
  SetGeometryTwips(frmException[0], 5640, 60, 1575, 2445);
  const char* captions[3] = {"&Add Event To List", "&Help", "&Close"};
  for (int i = 0; i < 3; ++i) {
    // "Remove Event From List" needs two lines on a button this wide.
    cmdException[i] = new WrappingButton(captions[i], frmException[0]);
    // QDialog makes its push buttons auto-default; with that turned off, Enter does not press one
    // of them by accident.
    cmdException[i]->setAutoDefault(false);
    SetGeometryTwips(cmdException[i], 120, 300 + i * 690, 1335, 540);
    connect(cmdException[i], &QPushButton::clicked, this, [this, i] { cmdException_Click(i); });
  }
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kExceptions);
  // Comes last, since it fills and switches controls that have to exist by now.
  Form_Load();
}

void formExceptions::Form_Load() {
  for (const std::string& entry : link_.session().ExceptionEvents)
    cboEventsList[1]->addItem(QString::fromStdString(entry));
  cboEventsList[1]->setCurrentIndex(-1);
  {
    // Blocked so that checking the option does not run optOperation_Click; the lines below set the
    // opening state themselves.
    QSignalBlocker quiet(optOperation[0]);
    optOperation[0]->setChecked(true);
  }
  if (cboEventsList[1]->count() == 0) optOperation[1]->setEnabled(false);
  cboEventsList[1]->hide();
  cboEventsList[0]->show();
  cboEventsList[0]->raise();
  cmdException[0]->setEnabled(false);
  operation_ = "Add";
}

void formExceptions::optOperation_Click(int Index, bool Value) {
  if (choosing_) return;
  choosing_ = true;
  operation_ = Index == 0 ? "Add" : "Remove";
  // Each option sits on its own panel, so Qt does not uncheck the other one.
  for (int i = 0; i < 2; ++i) {
    QSignalBlocker quiet(optOperation[i]);
    optOperation[i]->setChecked(i == Index);
  }
  cmdException[0]->setText(Index == 0 ? "Add Event to Lst" : "Remove Event From List");
  cboEventsList[1 - Index]->hide();
  cboEventsList[Index]->show();
  cboEventsList[Index]->raise();
  // Clearing the selection and disabling the button go together: cboEventsList_DropDown enables it
  // again once there is an entry selected.
  cboEventsList[Index]->setCurrentIndex(-1);
  cmdException[0]->setEnabled(false);
  choosing_ = false;
}

void formExceptions::cboEventsList_DropDown(int Index) {
  try {
    // Filled at the first drop-down, not whenever it is empty: an exception taken
    // back before then is already in list 0 and would keep the project's files and
    // procedures out of it.
    if (Index == 0 && !listFilled_) LoadProcedureNames();
    if (cboEventsList[Index]->count() > 0) {
      cboEventsList[Index]->setCurrentIndex(0);
      cmdException[0]->setEnabled(true);
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cboEventsList_DropDown (Index", e.what());
  }
}

void formExceptions::LoadProcedureNames() {
  panExceptionStatus->SetFloodPercent(0);
  panExceptionStatus->SetForeColor(QBQColor(0));
  panExceptionStatus->show();
  panExceptionStatus->raise();
  try {
    FillHost host(link_, *panExceptionStatus);
    // The qualifier is needed: the member function of the same name would hide the free one.
    const std::vector<std::string> entries =
        lumetra::LoadProcedureNames(link_.session(), host, Entries(cboEventsList[1]));
    // Set after the load has returned: if it throws, the next drop-down tries again.
    listFilled_ = true;
    QSignalBlocker quiet(cboEventsList[0]);
    // What was taken back from list 1 before is among the entries again.
    cboEventsList[0]->clear();
    for (const std::string& entry : entries)
      cboEventsList[0]->addItem(QString::fromStdString(entry));
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "LoadProcedureNames (", e.what());
  }
  panExceptionStatus->hide();
}

void formExceptions::cmdException_Click(int Index) {
  try {
    if (Index == 0) {
      link_.session().ExceptionsChanged = true;
      QComboBox* from = cboEventsList[operation_ == "Add" ? 0 : 1];
      const int selected = from->currentIndex();
      if (selected >= 0) {
        // Copied before removeItem, which changes the current text.
        const QString text = from->currentText();
        if (operation_ == "Add") {
          cboEventsList[1]->addItem(text);
          cboEventsList[1]->setCurrentIndex(-1);
          from->removeItem(selected);
          optOperation[1]->setEnabled(true);
        } else {
          // InsertSorted works on a copy of the texts; its result tells the box where to insert.
          // With A and C listed, a B placed between them gives 1, so insertItem puts it before C.
          std::vector<std::string> available = Entries(cboEventsList[0]);
          const size_t at = InsertSorted(available, text.toStdString());
          cboEventsList[0]->insertItem(static_cast<int>(at), text);
          from->removeItem(selected);
          from->setCurrentIndex(-1);
          if (from->count() == 0) {
            // The signal is left unblocked here: it runs optOperation_Click(0), which sets
            // operation_ back to Add and shows list 0. Remove is disabled after that, as list 1 is
            // empty.
            optOperation[0]->setChecked(true);
            optOperation[1]->setEnabled(false);
          }
        }
      }
      cmdException[0]->setEnabled(false);
    } else if (Index == 1) {
      SendHelpKey(this);
    } else if (Index == 2) {
      // Closing a shown QDialog goes through reject() to done(), so this way out stores the
      // exceptions too.
      close();
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdException_Click (Index", e.what());
  }
}

void formExceptions::Form_Unload() { link_.session().ExceptionEvents = Entries(cboEventsList[1]); }

void formExceptions::done(int result) {
  // Stored before the base call ends the dialog, so that whoever waits in exec() finds the new
  // list in the session.
  Form_Unload();
  QDialog::done(result);
}

}  // namespace lumetra
