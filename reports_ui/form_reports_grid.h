// The Reports window's report grid: the rows of a cross-reference work file, the
// heading lines expanded to the grid's width and drawn on light grey.
#pragma once

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/virtual_grid.h"
#include "reports_ui/form_reports.h"

namespace lumetra {

class WorkFileReader;

class formReports::GridRows : public RowSource {
 public:
  explicit GridRows(formReports& form) : form_(form) {}
  ~GridRows() override;
  // Opens the work file; the number of its records.
  long long Open(const std::string& file);
  void Close();
  void RowLoaded(long long row, QStringList& cells) override;
  bool IsHeading(long long row);

 private:
  formReports& form_;
  std::unique_ptr<WorkFileReader> reader_;
  // 0 not read yet, 1 a heading line, 2 any other.
  std::vector<unsigned char> kinds_;
  bool ending_ = false;
};

// Characters of a report line in the grid's one column: the heading lines are
// expanded to this width.
int ReportLineWidth(VirtualGrid& grid);

// Draws the heading rows of the form's report grid on light grey.
void InstallHeadingRowColour(VirtualGrid& grid, formReports& form);

}  // namespace lumetra
