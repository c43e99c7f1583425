/*
 * Shows a screen listing file as a one-column table without loading it whole. ScreenViewGrid
 * forwards its calls to ScreenViewModel, which fetches a record through ScreenFileReader and
 * decodes it to the current line width whenever the view asks for a cell. Opening, closing or
 * changing the width resets the model, so the view drops what it knew and asks again.
 */
#include "sourcetools_ui/screen_view_grid.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>

#include "platform/gui/text_1252.h"
#include "sourcetools/screen_file.h"

namespace lumetra {

// grdSourceGrid_RowLoaded: a record is read and decoded when the view paints it.
class ScreenViewModel : public QAbstractTableModel {
 public:
  void Open(const std::filesystem::path& file, const std::array<TextFont, 4>& fonts) {
    beginResetModel();
    reader_ = std::make_unique<ScreenFileReader>(file);
    fonts_ = fonts;
    endResetModel();
  }
  // Destroys the reader; the table then has no rows until the next Open.
  void Close() {
    beginResetModel();
    reader_.reset();
    endResetModel();
  }
  void SetWidth(int characters) {
    beginResetModel();
    width_ = characters;
    endResetModel();
  }
  int Width() const { return width_; }
  long long Rows() const { return reader_ ? reader_->RowCount() : 0; }

  int rowCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    // Qt counts rows in int, so the long long count is capped at 1073741824.
    return static_cast<int>(std::min<long long>(Rows(), 1 << 30));
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }

  ScreenRow Row(long long row) const {
    return DecodeScreenRecord(reader_ ? reader_->Record(row) : std::string(), width_);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !reader_) return {};
    // Turned away before Row is called, as each call fetches and decodes the record again.
    if (role != Qt::DisplayRole && role != Qt::FontRole && role != Qt::BackgroundRole) return {};
    const ScreenRow row = Row(index.row());
    if (role == Qt::DisplayRole) return FromWindows1252(row.text);
    if (role == Qt::BackgroundRole) {
      if (row.kind == ScreenRowKind::Header) return QColor(225, 225, 225);
      return {};
    }
    // The index follows the order of the fonts array: headings, procedure names, code, and
    // comments for whatever is left.
    const int kind = row.kind == ScreenRowKind::Header          ? 0
                     : row.kind == ScreenRowKind::ProcedureName ? 1
                     : row.kind == ScreenRowKind::Code          ? 2
                                                                : 3;
    // Only bold and italic come from the chosen font. Family and size stay fixed, because the row
    // height and characters per line are worked out from the grid's own font.
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setBold(fonts_[kind].bold);
    font.setItalic(fonts_[kind].italic);
    return font;
  }

 private:
  std::unique_ptr<ScreenFileReader> reader_;
  std::array<TextFont, 4> fonts_{};
  int width_ = 80;
};

ScreenViewGrid::ScreenViewGrid(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<ScreenViewModel>()) {
  setObjectName("grdSourceGrid");
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  setFont(font);
  setModel(model_.get());
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  // Fixed row heights: the view never measures the rows of a big listing.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
  setShowGrid(false);
  setWordWrap(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// model_ is destroyed before the QTableView base, so the view is detached from it first.
ScreenViewGrid::~ScreenViewGrid() { setModel(nullptr); }

void ScreenViewGrid::Open(const std::filesystem::path& screenFile,
                          const std::array<TextFont, 4>& fonts) {
  model_->Open(screenFile, fonts);
}

void ScreenViewGrid::Close() { model_->Close(); }

void ScreenViewGrid::SetCharactersPerLine(int characters) { model_->SetWidth(characters); }
int ScreenViewGrid::CharactersPerLine() const { return model_->Width(); }
long long ScreenViewGrid::RowCount() const { return model_->Rows(); }

QString ScreenViewGrid::RowText(long long row) const {
  return FromWindows1252(model_->Row(row).text);
}

}  // namespace lumetra
