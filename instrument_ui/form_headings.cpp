/*
 * Shows the session's saved column arrangements in a list and lets the user apply or delete them.
 * The constructor builds the controls and then fills the list, selecting the arrangement that
 * matches the present columns if there is one. Deleting touches the list widget alone; OK applies
 * the selected row and writes the remaining rows back to the session, while Cancel closes without
 * writing. A double click on a selected row takes the same path as OK.
 */
#include "instrument_ui/form_headings.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "instrument/exceptions_headings.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {
constexpr const char* kModule = "HEADINGS.FRM";
}

formHeadings::formHeadings(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formHeadings");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Available Headings");
  ResizeTwips(this, 7815, 3480);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmAvailableHeadings = new QGroupBox("Available Headings", panFrame);
  SetGeometryTwips(frmAvailableHeadings, 120, 60, 6090, 3300);
  lstHeadingsList = new QListWidget(frmAvailableHeadings);
  SetGeometryTwips(lstHeadingsList, 120, 300, 5850, 2880);
  connect(lstHeadingsList, &QListWidget::itemDoubleClicked, this,
          [this] { lstHeadingsList_DblClick(); });

  frmCommands = new QGroupBox("Commands", panFrame);
  SetGeometryTwips(frmCommands, 6330, 60, 1365, 3300);
  const char* captions[4] = {"&OK", "&Delete", "&Cancel", "&Help"};
  // The order of the captions fixes the index each button passes to cmdHeadingsList_Click, whose
  // cases 0 to 3 rely on it.
  for (int i = 0; i < 4; ++i) {
    cmdHeadingsList[i] = new QPushButton(captions[i], frmCommands);
    cmdHeadingsList[i]->setAutoDefault(false);
    SetGeometryTwips(cmdHeadingsList[i], 120, 300 + i * 600, 1125, 420);
    connect(cmdHeadingsList[i], &QPushButton::clicked, this,
            [this, i] { cmdHeadingsList_Click(i); });
  }
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kHeadings);
  Form_Load();
}

void formHeadings::Form_Load() {
  const Session& session = link_.session();
  for (const std::string& entry : session.headings)
    lstHeadingsList->addItem(QString::fromStdString(entry));
  const int selected = ArrangementToSelect(session.headings, CurrentArrangement(session.columns));
  if (selected >= 0) lstHeadingsList->setCurrentRow(selected);
}

void formHeadings::cmdHeadingsList_Click(int Index) {
  Session& session = link_.session();
  try {
    switch (Index) {
      case 0: {
        // Qt keeps the current item apart from the selection, so both are checked: a current row
        // that is not selected is not applied.
        if (QListWidgetItem* item = lstHeadingsList->currentItem(); item && item->isSelected()) {
          ApplyArrangement(session.columns, item->text().toStdString());
          session.HeadingsChanged = true;
        }
        // Built after the arrangement is applied: if that throws a VBError, the saved headings
        // keep their old contents and the dialog stays open.
        HeadingsCollection kept;
        for (int i = 0; i < lstHeadingsList->count(); ++i)
          kept.push_back(lstHeadingsList->item(i)->text().toStdString());
        session.headings = std::move(kept);
        accept();
        break;
      }
      case 1: {
        QListWidgetItem* item = lstHeadingsList->currentItem();
        // Here -1 stands for no selected row; an empty answer from HeadingDeleteProblem lets the
        // deletion go on.
        const int selected = item && item->isSelected() ? lstHeadingsList->row(item) : -1;
        const std::string problem =
            HeadingDeleteProblem(static_cast<size_t>(lstHeadingsList->count()), selected);
        if (!problem.empty()) {
          WarnUser(link_, problem);
          break;
        }
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete lstHeadingsList->takeItem(selected);
        break;
      }
      case 2:
        reject();
        break;
      case 3:
        SendHelpKey(this);
        break;
      default:
        break;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdHeadingsList_Click (Index", e.what());
  }
}

void formHeadings::lstHeadingsList_DblClick() {
  QListWidgetItem* item = lstHeadingsList->currentItem();
  if (item && item->isSelected()) cmdHeadingsList_Click(0);
}

}  // namespace lumetra
