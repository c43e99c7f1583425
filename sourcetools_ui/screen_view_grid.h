// The source printer's screen view: a one-column grid over SCREEN.TXT that reads
// only the records it shows. Header rows are expanded to the grid's width in
// characters and drawn on light grey; rows take the bold and italic of their
// kind's font (headings, procedure names, code, comments).
#pragma once

#include <QTableView>
#include <array>
#include <filesystem>
#include <memory>

#include "platform/text_device.h"

namespace lumetra {

class ScreenFileReader;
class ScreenViewModel;

class ScreenViewGrid : public QTableView {
  Q_OBJECT

 public:
  explicit ScreenViewGrid(QWidget* parent = nullptr);
  ~ScreenViewGrid() override;

  // Opens the screen file; the grid gets one row per record.
  void Open(const std::filesystem::path& screenFile, const std::array<TextFont, 4>& fonts);
  void Close();
  // C: the column's width divided by the width of "0" in the grid's font, rounded.
  void SetCharactersPerLine(int characters);
  int CharactersPerLine() const;
  long long RowCount() const;
  QString RowText(long long row) const;

 private:
  std::unique_ptr<ScreenViewModel> model_;
};

}  // namespace lumetra
