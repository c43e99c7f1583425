// The Reports window's coverage report: the lines the main window's coverage
// source makes, shown in a window of their own on the screen, or printed and
// written to disk through the printer layer like the other reports.
#include <QDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "model/output_target.h"
#include "model/session.h"
#include "platform/cp1252.h"
#include "platform/gui/twips.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "reports/report_output.h"
#include "reports_ui/form_reports.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

void formReports::PrintCoverage() {
  if (!coverageLines_) return;
  const Session& s = link_.session();
  const std::string title = "Coverage of " + s.ProjectFile.string();
  const bool toDisk = settings_.ReportDestination == "Disk";
  const std::string fileName = settings_.FileNameOfType();
  if (!DiskFileAccepted(toDisk, fileName)) return;
  std::vector<std::string> lines;
  Hourglass(true);
  try {
    lines = coverageLines_(s);
  } catch (const VBError&) {
    Hourglass(false);
    throw;  // a source that cannot be read: reported as the window reports errors
  } catch (const std::exception& e) {
    Hourglass(false);
    WarnUser(link_, e.what());  // a trace the analysis cannot read
    return;
  }
  Hourglass(false);

  if (settings_.ReportDestination == "Screen") {
    QDialog view(this);
    view.setObjectName("coverageView");
    view.setWindowTitle(QString::fromStdString(Cp1252ToUtf8(title)));
    auto* text = new QPlainTextEdit(&view);
    text->setObjectName("coverageText");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(ReportFont());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    text->setPlainText(QString::fromStdString(Cp1252ToUtf8(all)));
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(text);
    ResizeTwips(&view, 9000, 6000);
    view.exec();
    return;
  }
  std::unique_ptr<TextDevice> device;
  std::unique_ptr<ReportOutput> output;
  if (!OpenReportOutput(toDisk, fileName, "Coverage Report", device, output)) return;
  output->Line(title);
  output->Line("");
  for (const std::string& line : lines) output->Line(line);
  output->Finish();
  TellDone(link_, toDisk ? "Report Written To " + fileName + "." : "Report Printed.");
}

}  // namespace lumetra
