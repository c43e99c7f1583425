// The procedure search in the trace grid (command 5): the search window says what
// to look for; the rows are then gone through from the first. At each hit the row
// is brought into view with its procedure highlighted, and the search waits for a
// key: F3 goes on to the next hit, any other key ends the search. Esc while rows
// are being gone through pauses; then F3 goes on and any other key ends.
//
// The rows are read one at a time with positioned reads of the trace file, never
// the whole trace at once.
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "mainwin/form_lumetra.h"
#include "model/session.h"
#include "model/trace_rows.h"
#include "platform/clock.h"
#include "platform/gui/virtual_grid.h"
#include "reports/procedure_search.h"

namespace lumetra {

namespace {

// Key preview: while it is on, every key pressed in the main window goes to
// Form_KeyDown first, whichever control has the focus, and goes no further.
class SearchKeyPreview : public QObject {
 public:
  explicit SearchKeyPreview(formLumetra& form) : form_(form) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~SearchKeyPreview() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !form_.KeyPreview()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &form_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    form_.Form_KeyDown(key->key(), key->modifiers());
    return true;
  }

 private:
  formLumetra& form_;
};

// The scan's host: events run every few milliseconds; afterEvents then says
// whether the scan goes on (it pauses there for Esc).
class ScanHost : public OperationProgress,
                 public UserMessages,
                 public NoVbEnvironment,
                 public NoMainWindow,
                 public EngineHost {
 public:
  explicit ScanHost(std::function<bool()> afterEvents)
      : EngineHost(*this, *this, *this, *this), afterEvents_(std::move(afterEvents)) {}
  MsgAnswer Message(const std::string&, MsgButtons, MsgIcon, SoundType) override {
    return MsgAnswer::OK;
  }
  void FileConcerned(const std::string&) override {}
  void Progress(int) override {}
  void Status(const std::string&) override {}
  void Busy(bool) override {}
  void LetEventsRun() override {
    const uint32_t now = TimeGetTime();
    if (ended_ || now - lastEvents_ < kEventsIntervalMs) return;
    lastEvents_ = now;
    QCoreApplication::processEvents();
    if (!afterEvents_()) ended_ = true;
  }
  bool CancelRequested() override { return ended_; }

 private:
  static constexpr uint32_t kEventsIntervalMs = 10;
  std::function<bool()> afterEvents_;
  uint32_t lastEvents_ = 0;
  bool ended_ = false;
};

}  // namespace

bool formLumetra::WaitForSearchKey() {
  // A timer wakes the wait now and then, so a window closed meanwhile ends it.
  QTimer wake;
  wake.start(50);
  QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
  while (keyPreview_ && isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::restoreOverrideCursor();
  return !keyPreview_ && searchAgain_;
}

void formLumetra::ProcedureSearch() {
  stopSearch_ = false;
  searchAgain_ = false;
  OpenTool(ToolWindow::ProcedureSearch, ToolOperation::ProcedureSearch);
  if (session_.SearchText.empty()) return;

  SearchOptions options;
  options.SearchText = session_.SearchText;
  options.MatchCase = session_.MatchCase;
  options.MatchWholeWord = session_.MatchWholeWord;
  SearchKeyPreview preview(*this);
  ScanHost host([this] {
    if (!isVisible()) return false;
    if (stopSearch_) {
      stopSearch_ = false;
      keyPreview_ = true;
      searchAgain_ = false;
      if (!WaitForSearchKey()) return false;
    }
    keyPreview_ = true;  // a key other than Esc during the scan changes nothing
    return true;
  });
  keyPreview_ = true;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const long long hits =
      SearchTraceRows(session_.traceFile, session_.columns, options, host, 0,
                      [this](long long row, const TraceRow&) {
                        if (row >= RowCount()) RefreshTrace();  // the trace grew meanwhile
                        if (row >= RowCount() || !isVisible()) return false;
                        grdTrace_->SetCurrentCell(row, grdTrace_->ColumnCount() - 1);
                        keyPreview_ = true;
                        searchAgain_ = false;
                        const bool again = WaitForSearchKey();
                        keyPreview_ = again;
                        return again;
                      });
  QApplication::restoreOverrideCursor();
  keyPreview_ = false;
  // A search gone through to the end without a hit says so; one the user ended
  // before has nothing to tell.
  if (hits == 0 && !host.CancelRequested() && isVisible())
    Say("'" + session_.SearchText + "' Not Found In The Trace.", MsgButtons::OK,
        MsgIcon::Information, SoundType::Default);
}

}  // namespace lumetra
