// ShowResources: while the window is minimised its icon shows the free GDI and
// USER shares and the free memory; coming back re-reads the trace file's length.
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

#include "idelink/ide_link.h"
#include "mainwin/form_lumetra.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/sysres.h"

namespace lumetra {

namespace {
constexpr int kIconSize = 64;
// Passes after a change during which the icon is drawn even when nothing changed.
constexpr int kRepaintPasses = 5;
}  // namespace

void formLumetra::StartResourceMonitor() {
  if (iconTimer_->isActive()) return;
  captionBeforeIcon_ = windowTitle();
  rowsWhenLeft_ = RowCount();
  setWindowTitle(QStringLiteral("Lumetra"));
  iconCountdown_ = 0;
  iconGdi_ = iconUser_ = -1;
  iconMemory_ = -1;
  DrawResourceIcon();
  iconTimer_->start();
}

void formLumetra::StopResourceMonitor() {
  if (!iconTimer_->isActive()) return;
  iconTimer_->stop();
  setWindowTitle(captionBeforeIcon_.isEmpty() ? QString(kCaption) : captionBeforeIcon_);
  setWindowIcon(QIcon());
}

void formLumetra::DrawResourceIcon() {
  if (!isMinimized()) {
    StopResourceMonitor();
    UserCameBack();
    return;
  }
  const SystemResources now = ReadSystemResources();
  const long long memory = IconMemoryFigure(now.freeMemory);
  const bool changed =
      now.gdiPercent != iconGdi_ || now.userPercent != iconUser_ || memory != iconMemory_;
  if (!changed && iconCountdown_ >= kRepaintPasses) return;
  ++iconCountdown_;
  iconGdi_ = now.gdiPercent, iconUser_ = now.userPercent, iconMemory_ = memory;

  QPixmap icon(kIconSize, kIconSize);
  icon.fill(Qt::black);
  QPainter painter(&icon);
  const IconBands bands = IconBandsFor(kIconSize);
  QFont font(QStringLiteral("Times New Roman"));
  font.setBold(true);
  font.setPixelSize(std::max(6, bands.band * 3 / 4));
  painter.setFont(font);
  auto band = [&](int n, const QColor& fill, const QColor& ink, const QString& text) {
    const QRect r(0, bands.separator + n * (bands.band + bands.separator), kIconSize, bands.band);
    painter.fillRect(r, fill);
    painter.setPen(ink);
    painter.drawText(r, Qt::AlignCenter, text);
  };
  auto level = [&](int n, const char* label, int percent) {
    const int colour = IconLevelColour(percent);
    band(n, QBQColor(colour), colour == kLevelRed ? Qt::white : Qt::black,
         QStringLiteral("%1 %2").arg(label).arg(percent));
  };
  level(0, "GDI", now.gdiPercent);
  level(1, "USR", now.userPercent);
  band(2, Qt::white, Qt::black, QString::number(memory));
  painter.end();
  setWindowIcon(QIcon(icon));
}

void formLumetra::UserCameBack() {
  userAway_ = false;
  // Run Project kept the window above the others for its icon; back in it, the
  // user must be able to bring the environment over it again.
  ide_.KeepOwnWindowAbove(false);
  panToolBar_->update();
  panStatusBar_->update();
  if (!session_.traceFile.empty() && FileExists(session_.traceFile)) {
    const long long rows =
        FileLength(session_.traceFile) / static_cast<long long>(TraceRecordLength);
    traceStamp_ = ReadTraceStamp();
    const long long row = grdTrace_->CurrentRow();
    const int column = std::max(0, grdTrace_->CurrentColumn());
    grdTrace_->SetRowCount(0);
    grdTrace_->SetRowCount(rows);
    grdTrace_->Refresh();
    // New records: show the last one, as the traced program left it. Otherwise the
    // cursor stays where it was: without a current cell the first key would only
    // make one instead of moving.
    if (rows > rowsWhenLeft_ && rows > 0)
      grdTrace_->MoveToLastRow();
    else if (rows > 0)
      grdTrace_->SetCurrentCell(std::max(0LL, row), column);
    ShowLines();
    ReadDateSuffix();  // a new run starts the file again with its own header
    UpdateGrid(grdTrace_->CurrentRow());
  }
  rowsWhenLeft_ = RowCount();
  grdTrace_->setFocus();
}

}  // namespace lumetra
