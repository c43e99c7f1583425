/*
 * Runs the duplicate search from a modal dialog and lets the user mark the copies found and act on
 * them. RunSearch blocks inside SearchFiles while events keep running; searching_ is the one flag
 * that ties the Cancel button, the window's closing and the Host's CancelRequested together. A
 * finished search goes into result_, ShowResult switches to the result face, and ResetSearch
 * switches back and drops the result. The marks live in result_, and row i of the list stands for
 * item i there; the list's selection is a picture of them that ApplyMarks redraws. The action
 * windows work on the same result_ and learn their task from Tag.
 */
#include "duplicates_ui/form_duplicates.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <filesystem>

#include "duplicates/duplicate_actions.h"
#include "duplicates/duplicate_search.h"
#include "duplicates_ui/form_print_duplicates.h"
#include "duplicates_ui/form_rename.h"
#include "duplicates_ui/form_zip_move.h"
#include "model/error_report.h"
#include "platform/gui/drive_directory_lists.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr const char* kModule = "DUPLICAT.FRM";
// While searching, the preview shows this many of the first files found.
constexpr uint64_t kPreviewFiles = 30;

// The result face: the file frame takes the set-up frame's place and gives the
// button frame room below it.
constexpr int kSetUpLeft = 120, kSetUpWidth = 3600, kFramesTop = 120, kFramesHeight = 6360;
// In twips: the file frame starts at 120 + 3600 + 120 = 3840 and ends at 13800, which leaves a
// margin of 120 in the 13920 wide window.
constexpr int kFileLeft = kSetUpLeft + kSetUpWidth + 120, kFileWidth = 9960;
constexpr int kButtonsHeight = 720;
constexpr int kListMargin = 480;

// The TypeWriter hint makes Qt pick another fixed-pitch face where Courier New is missing, so the
// record columns still line up.
QFont ListFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(9);
  return font;
}

}  // namespace

// Events run while searching; the Cancel button clears the searching flag.
class formDuplicates::Host : public GuiEngineHost {
 public:
  Host(MainWindowLink& link, formDuplicates& form) : GuiEngineHost(link), form_(form) {}
  // searching_ must be true before SearchFiles is called, or the first check would end the search
  // at once.
  bool CancelRequested() override { return !form_.searching_; }

 private:
  formDuplicates& form_;
};

// The first files found, and the count in the file frame's caption.
class formDuplicates::SearchPreview : public SearchObserver {
 public:
  explicit SearchPreview(formDuplicates& form) : form_(form) {}
  void FileFound(const FoundFile& file, uint64_t count) override {
    // Later files return before any formatting, so a large search costs the preview no more than
    // 30 lines.
    if (count > kPreviewFiles) return;
    const RecordLayout layout;
    form_.picFilesFound->appendPlainText(
        QString::fromStdString(" " + Reformat(FileRecord(file, layout), layout)));
  }
  void DirectoryRead(uint64_t filesFound) override {
    // A directory that added no file leaves the caption alone, which spares a repaint for each one
    // read.
    if (filesFound == shown_) return;
    shown_ = filesFound;
    form_.SetCaption("Files Found: " + QString::number(filesFound));
  }

 private:
  formDuplicates& form_;
  uint64_t shown_ = 0;
};

formDuplicates::formDuplicates(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formDuplicates");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Duplicate Files Manager");
  ResizeTwips(this, 13920, 6600);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmDirectoryList = new QGroupBox(panFrame);
  SetGeometryTwips(frmDirectoryList, kSetUpLeft, kFramesTop, kSetUpWidth, kFramesHeight);
  const char* labels[3] = {"Starting Directory", "Drive To Search", "Search Extension"};
  const int labelTops[3] = {960, 300, 4440};
  for (int i = 0; i < 3; ++i) {
    labDirectoryList[i] = new QLabel(labels[i], frmDirectoryList);
    SetGeometryTwips(labDirectoryList[i], 120, labelTops[i], 3360, 240);
  }
  drvList = new QComboBox(frmDirectoryList);
  SetGeometryTwips(drvList, 120, 540, 3360, 330);
  dirList = new QListWidget(frmDirectoryList);
  dirList->setObjectName("dirList");
  SetGeometryTwips(dirList, 120, 1200, 3360, 3120);
  cboSearchExtension = new QComboBox(frmDirectoryList);
  cboSearchExtension->setEditable(true);
  SetGeometryTwips(cboSearchExtension, 120, 4680, 1500, 330);
  cboSearchExtension->lineEdit()->installEventFilter(this);
  const char* actions[3] = {"&Begin Search", "&Close", "&Help"};
  for (int i = 0; i < 3; ++i) {
    cmdAction[i] = new QPushButton(actions[i], frmDirectoryList);
    // Without this, QDialog would let Enter, typed in the extension field for instance, press one
    // of the buttons.
    cmdAction[i]->setAutoDefault(false);
    SetGeometryTwips(cmdAction[i], 120 + i * 1140, 5640, 1080, 480);
    connect(cmdAction[i], &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
  }

  frmFileList = new QGroupBox("Files Found: 0", panFrame);
  SetGeometryTwips(frmFileList, kFileLeft, kFramesTop, kFileWidth, kFramesHeight);
  lstFoundFiles = new QListWidget(frmFileList);
  lstFoundFiles->setFont(ListFont());
  lstFoundFiles->setSelectionMode(QAbstractItemView::MultiSelection);
  lstFoundFiles->setUniformItemSizes(true);
  lstFoundFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Mouse events arrive at the viewport and key events at the list itself, so eventFilter has to
  // watch both.
  lstFoundFiles->viewport()->installEventFilter(this);
  lstFoundFiles->installEventFilter(this);
  // applyingMarks_ keeps the selection made by ApplyMarks from calling it again through this
  // signal.
  connect(lstFoundFiles, &QListWidget::itemSelectionChanged, this, [this] {
    // Only the marks decide the selection (a drag or Ctrl+A is undone).
    if (!applyingMarks_ && resultShown_) ApplyMarks();
  });
  picFilesFound = new QPlainTextEdit(frmFileList);
  picFilesFound->setFont(ListFont());
  picFilesFound->setReadOnly(true);
  picFilesFound->setLineWrapMode(QPlainTextEdit::NoWrap);
  picFilesFound->setFocusPolicy(Qt::NoFocus);
  // The list and the preview share one rectangle; they are shown in turn, the preview during the
  // set-up and the list with the result.
  for (QWidget* w : {static_cast<QWidget*>(lstFoundFiles), static_cast<QWidget*>(picFilesFound)})
    SetGeometryTwips(w, 240, 300, kFileWidth - kListMargin, kFramesHeight - kListMargin);
  lstFoundFiles->hide();

  frmButtons = new QGroupBox(panFrame);
  SetGeometryTwips(frmButtons, kSetUpLeft, kFramesTop + kFramesHeight - kButtonsHeight,
                   kSetUpWidth + 120 + kFileWidth, kButtonsHeight);
  const char* edits[9] = {"Mark Latest",   "Mark Duplicates", "Move Marked",
                          "Move Unmarked", "Rename Marked",   "Rename Unmarked",
                          "Clear Marks",   "Print",           "Close"};
  // Side by side in the order of their numbers.
  for (int i = 0; i < 9; ++i) {
    cmdEdit[i] = new QPushButton(edits[i], frmButtons);
    cmdEdit[i]->setAutoDefault(false);
    // The ninth button starts at 120 + 8 * 1500 = 12120 and ends at 13560, inside the frame's
    // width of 13680.
    SetGeometryTwips(cmdEdit[i], 120 + i * 1500, 150, 1440, 450);
    connect(cmdEdit[i], &QPushButton::clicked, this, [this, i] { cmdEdit_Click(i); });
  }
  frmButtons->hide();

  // exec() blocks until the window closes, so cmdEdit_Click can set Tag before the call and read
  // or clear it after.
  openMove = [](formDuplicates& owner) {
    formZipMove form(owner);
    form.exec();
  };
  openRename = [](formDuplicates& owner) {
    formRename form(owner);
    form.exec();
  };
  openPrint = [](formDuplicates& owner) {
    formPrintDuplicates form(owner);
    form.exec();
  };

  host_ = std::make_unique<Host>(link, *this);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kDuplicates);

  // Form_Load: the root of the current drive, the offered extensions.
  std::error_code ec;
  // With the error code, current_path does not throw when the current directory is gone; it
  // returns an empty path instead.
  lists_ = new DriveDirectoryLists(drvList, dirList, fs::current_path(ec), this);
  lists_->OpenDirectory(lists_->DriveRootOf(lists_->DirPath()));
  for (const char* ext : kSearchExtensions) cboSearchExtension->addItem(ext);
  cboSearchExtension->setCurrentIndex(0);
  cboSearchExtension->setFocus();
}

// Defined here because Host is only declared in the header, and unique_ptr needs the complete type
// to delete it.
formDuplicates::~formDuplicates() = default;

void formDuplicates::SetCaption(const QString& caption) { frmFileList->setTitle(caption); }

void formDuplicates::cboSearchExtension_GotFocus() {
  SetCaption("Files Found: 0");
  // Selects the first three characters, the length of each offered extension, so that typing
  // replaces them.
  cboSearchExtension->lineEdit()->setSelection(0, 3);
}

void formDuplicates::cmdAction_Click(int Index) {
  switch (Index) {
    case 0:
      // Events run during a search, so a second call can arrive while the first is still on the
      // stack; the flag turns it away.
      if (!searching_) RunSearch();
      break;
    case 1:
      if (searching_)
        searching_ = false;  // the search sees it at its next check
      else
        close();
      break;
    case 2:
      SendHelpKey(this);
      break;
    default:
      break;
  }
}

void formDuplicates::RunSearch() {
  // Qt stacks override cursors, so this one is taken off exactly once on either way out: in the
  // catch block before the message appears, or after the try block.
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  lists_->OpenHighlighted();
  cmdAction[1]->setText("&Cancel");
  cboSearchExtension->setEnabled(false);
  lists_->SetEnabled(false);
  cmdAction[0]->setEnabled(false);
  cmdAction[2]->setEnabled(false);
  picFilesFound->clear();

  // Kept in a member because the action windows ask for it through SearchExtension() after the
  // search.
  searchExtension_ = cboSearchExtension->currentText().trimmed().toStdString();
  searching_ = true;
  SearchPreview preview(*this);
  bool found = false;
  try {
    SearchResult search = SearchFiles(lists_->DirPath(), searchExtension_, *host_, &preview);
    // searching_ is tested as well, since Cancel may be pressed after the search's last check; the
    // files found are then dropped although the search itself ran to its end.
    if (!search.cancelled && searching_) {
      result_ = DuplicateList::FromSearch(std::move(search.files), *host_);
      found = true;
    }
  } catch (const VBError& e) {
    QApplication::restoreOverrideCursor();
    searching_ = false;
    ReportError(link_.messages(), e.Number(), kModule, "GetDirectories (Path As String", e.what());
    ResetSearch();
    return;
  }
  QApplication::restoreOverrideCursor();
  if (!found) {
    // ResetSearch does not touch searching_, so each path that calls it from here clears the flag
    // first. Otherwise the Close button would still act as Cancel.
    searching_ = false;
    ResetSearch();
    return;
  }
  if (result_.Empty()) {
    searching_ = false;
    link_.messages().Show("No Duplicate Files Found");
    ResetSearch();
    return;
  }
  ShowResult();
}

void formDuplicates::ShowResult() {
  result_.ClearMarks();
  SetCaption(QString::fromStdString(result_.FormatCaption(0)));
  const int width = kSetUpWidth + 120 + kFileWidth;
  // 6360 - 720 - 120 = 5520, so the frame ends at 5640, 120 above the button frame's top at 5760.
  const int height = kFramesHeight - kButtonsHeight - 120;
  SetGeometryTwips(frmFileList, kSetUpLeft, kFramesTop, width, height);
  SetGeometryTwips(lstFoundFiles, 240, 300, width - kListMargin, height - kListMargin);
  // Tells ResetSearch that the frames were moved, and lets the selection signal restore the marks
  // from now on.
  resultShown_ = true;
  picFilesFound->hide();
  picFilesFound->clear();
  frmButtons->show();
  frmDirectoryList->hide();
  RefreshList();
  lstFoundFiles->show();
  // Cleared last, so a Begin Search call arriving while the faces change is still turned away.
  searching_ = false;
  cmdEdit[8]->setFocus();
}

void formDuplicates::RefreshList() {
  // Refilling the list loses its scroll position, so it is saved here and put back once the items
  // exist again.
  const int scroll = lstFoundFiles->verticalScrollBar()->value();
  QStringList items;
  items.reserve(static_cast<int>(result_.Count()));
  for (size_t i = 0; i < result_.Count(); ++i)
    items << QString::fromStdString(result_.Displayed(i));
  // Keeps a selection change during the refill from running ApplyMarks on a half-filled list.
  applyingMarks_ = true;
  lstFoundFiles->clear();
  lstFoundFiles->addItems(items);
  applyingMarks_ = false;
  ApplyMarks();
  lstFoundFiles->verticalScrollBar()->setValue(scroll);
}

void formDuplicates::SetListRedraw(bool on) { lstFoundFiles->setUpdatesEnabled(on); }

// The selection shows the marks: one selection of the runs of marked items.
void formDuplicates::ApplyMarks() {
  applyingMarks_ = true;
  QItemSelection selection;
  const auto* model = lstFoundFiles->model();
  // An action window may have changed result_ before RefreshList ran; the smaller count keeps both
  // the marks and the rows within range.
  const int count = static_cast<int>(std::min<size_t>(result_.Count(), lstFoundFiles->count()));
  // Neighbouring marked rows are joined into one range: marks on rows 0, 1, 2 and 5 give the
  // ranges 0-2 and 5-5. The view then gets one change instead of one for each row.
  for (int i = 0; i < count;) {
    if (!result_.Marked(static_cast<size_t>(i))) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < count && result_.Marked(static_cast<size_t>(j + 1))) ++j;
    selection.select(model->index(i, 0), model->index(j, 0));
    i = j + 1;
  }
  // ClearAndSelect replaces the old selection whole, so with no marks the empty selection clears
  // the view.
  lstFoundFiles->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  applyingMarks_ = false;
}

void formDuplicates::lstFoundFiles_MouseDown(int row) {
  // Space passes currentRow(), which is -1 when no item is current.
  if (row < 0 || static_cast<size_t>(row) >= result_.Count()) return;
  const int scroll = lstFoundFiles->verticalScrollBar()->value();
  // Redrawing is held until the scroll position is back, so the list does not visibly jump.
  SetListRedraw(false);
  result_.Toggle(static_cast<size_t>(row));
  ApplyMarks();
  lstFoundFiles->verticalScrollBar()->setValue(scroll);
  SetListRedraw(true);
}

void formDuplicates::cmdEdit_Click(int Index) {
  const int scroll = lstFoundFiles->verticalScrollBar()->value();
  try {
    // The even actions 2, 4 and 6 work on marked copies, the odd ones 3, 5 and 7 on unmarked ones.
    // ConfirmSubject can turn an action down, and then nothing has been changed yet.
    const bool marked = Index == 2 || Index == 4 || Index == 6;
    const bool unmarked = Index == 3 || Index == 5 || Index == 7;
    if (marked && !ConfirmSubject(result_, Subject::Marked, *host_)) {
      lstFoundFiles->setFocus();
      return;
    }
    // Printing all marked copies needs no unmarked one.
    if (unmarked && !(Index == 7 && result_.MarkedCount() == result_.Count()) &&
        !ConfirmSubject(result_, Subject::Unmarked, *host_))
      return;
    switch (Index) {
      case 0:
        // Mark Latest and Mark Duplicates take turns: using one disables it and enables the other,
        // and Clear Marks enables both.
        cmdEdit[0]->setEnabled(false);
        cmdEdit[1]->setEnabled(true);
        result_.MarkLatest();
        ApplyMarks();
        SetCaption(QString::fromStdString(result_.FormatCaption(result_.MarkedSize())));
        break;
      case 1:
        cmdEdit[1]->setEnabled(false);
        cmdEdit[0]->setEnabled(true);
        result_.MarkDuplicates();
        ApplyMarks();
        SetCaption(QString::fromStdString(result_.FormatCaption(result_.MarkedSize())));
        break;
      case 2:
      case 3:
        // The move window finds its subject in Tag, which is cleared afterwards so that no later
        // window sees a stale value.
        Tag = Index == 2 ? "Move Marked" : "Move Unmarked";
        if (openMove) openMove(*this);
        Tag.clear();
        break;
      case 4:
      case 5:
        Tag = Index == 4 ? "MARKED" : "UNMARKED";
        if (openRename) openRename(*this);
        // An emptied Tag is the rename window's answer that the list is out of date. The result is
        // then dropped as by the Close button, and the return skips the steps below that expect a
        // list.
        if (Tag.isEmpty()) {
          // The names in the list are no longer the files' names.
          cmdEdit_Click(8);
          return;
        }
        Tag.clear();
        break;
      case 6:
        result_.ClearMarks();
        // NoUpdate drops the current item without touching the selection; ApplyMarks then clears
        // that from the marks.
        lstFoundFiles->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        ApplyMarks();
        SetCaption(QString::fromStdString(result_.FormatCaption(0)));
        cmdEdit[0]->setEnabled(true);
        cmdEdit[1]->setEnabled(true);
        break;
      case 7:
        if (openPrint) openPrint(*this);
        break;
      case 8:
        // Close on the result face leads back to the search set-up; the window stays open.
        ResetSearch();
        return;
      default:
        return;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdEdit_Click (Index As Integer", e.what());
  }
  if (lstFoundFiles->count() > 0) lstFoundFiles->verticalScrollBar()->setValue(scroll);
  // The button is hidden if the set-up face came back in the meantime, and the focus then belongs
  // to the extension field.
  if (cmdEdit[8]->isVisible()) cmdEdit[8]->setFocus();
}

// Returns to the set-up face from either state: after a result, or after a search that was
// cancelled, failed or found nothing, when the frames have not moved and keep their places.
void formDuplicates::ResetSearch() {
  picFilesFound->clear();
  lstFoundFiles->hide();
  applyingMarks_ = true;
  lstFoundFiles->clear();
  applyingMarks_ = false;
  if (resultShown_) {
    SetGeometryTwips(frmFileList, kFileLeft, kFramesTop, kFileWidth, kFramesHeight);
    SetGeometryTwips(lstFoundFiles, 240, 300, kFileWidth - kListMargin,
                     kFramesHeight - kListMargin);
    resultShown_ = false;
  }
  frmButtons->hide();
  frmDirectoryList->show();
  picFilesFound->show();
  SetCaption("Files Found: 0");
  cboSearchExtension->setEnabled(true);
  lists_->SetEnabled(true);
  cmdAction[0]->setEnabled(true);
  cmdAction[2]->setEnabled(true);
  cmdAction[1]->setText("&Close");
  cmdEdit[0]->setEnabled(true);
  cmdEdit[1]->setEnabled(true);
  // The rows were removed above, so no row is left that stands for an item the new, empty list
  // lacks.
  result_ = DuplicateList();
  // Has to come after the field is enabled and its frame shown, as a disabled or hidden widget
  // cannot take the focus.
  cboSearchExtension->setFocus();
}

bool formDuplicates::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cboSearchExtension->lineEdit() && event->type() == QEvent::FocusIn) {
    // The filter sees the event before the line edit does. The zero timer sets the selection after
    // the line edit has handled its focus, which could otherwise change it.
    QTimer::singleShot(0, this, [this] { cboSearchExtension_GotFocus(); });
  } else if (watched == lstFoundFiles->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Returning true keeps the press from the list, whose own handling would change the
        // selection; other buttons do nothing.
        if (mouse->button() != Qt::LeftButton) return true;
        QListWidgetItem* item = lstFoundFiles->itemAt(mouse->position().toPoint());
        if (item) {
          // The clicked item becomes the current one without the list scrolling.
          const int scroll = lstFoundFiles->verticalScrollBar()->value();
          const int row = lstFoundFiles->row(item);
          lstFoundFiles->setCurrentRow(row, QItemSelectionModel::NoUpdate);
          lstFoundFiles->verticalScrollBar()->setValue(scroll);
          lstFoundFiles->setFocus();
          lstFoundFiles_MouseDown(row);
        }
        return true;
      }
      // The second press of a double click arrives as this event, not as a press, so a double
      // click toggles the mark once.
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        return true;
      case QEvent::MouseMove:
        // Moves with a button held would drag a selection across rows; plain hovering passes
        // through.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) return true;
        break;
      default:
        break;
    }
  } else if (watched == lstFoundFiles && event->type() == QEvent::KeyPress) {
    // Space marks the current item as a click does.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
      lstFoundFiles_MouseDown(lstFoundFiles->currentRow());
      // Swallowed because a list in MultiSelection mode would also toggle the row's selection on
      // Space.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Esc and closing the visible window both arrive here. RunSearch may still be on the stack and
// uses this form until it returns, so the form must not be destroyed before then.
void formDuplicates::reject() {
  searching_ = false;  // a running search ends with the window
  QDialog::reject();
}

}  // namespace lumetra
