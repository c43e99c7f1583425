/*
 * Lays a panel with a text and a Cancel button over a window and reuses it for later texts. Cancel
 * only sets a flag, which the waiting code polls while events run. The flag outlives Hide and is
 * cleared when a new panel is built.
 */
#include "ui_common/wait_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "platform/gui/panel3d.h"

namespace lumetra {

void WaitNotice::Show(QWidget* window, const QString& awaited) {
  if (window == nullptr) return;
  if (panel_ && panel_->parentWidget() != window) Hide();
  if (!panel_) {
    cancelled_ = false;
    // Saved only on building, since on a repeated Show the focus may already be on Cancel.
    focusBefore_ = window->focusWidget();
    // A direct child of the window, so a disabled frame panel does not disable it.
    auto* panel = new Panel3D(window);
    panel->setObjectName(QStringLiteral("panWaitNotice"));
    auto* layout = new QHBoxLayout(panel);
    auto* text = new QLabel(panel);
    text->setObjectName(QStringLiteral("labWaitNotice"));
    text->setWordWrap(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    cancel->setObjectName(QStringLiteral("cmdWaitNotice"));
    QObject::connect(cancel, &QPushButton::clicked, panel, [this] { cancelled_ = true; });
    layout->addWidget(text, 1);
    layout->addWidget(cancel);
    panel_ = panel;
  }
  panel_->findChild<QLabel*>(QStringLiteral("labWaitNotice"))->setText(awaited);
  // A window 600 wide gives width 420 at x 90; one 300 wide gives 284 at x 8.
  const int width = std::min(window->width() - 16, 420);
  const int height = std::max(panel_->sizeHint().height(), 48);
  panel_->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width,
                      height);
  panel_->show();
  panel_->raise();
  panel_->findChild<QPushButton*>(QStringLiteral("cmdWaitNotice"))->setFocus();
}

void WaitNotice::Hide() {
  // If the window was destroyed meanwhile, its child panel went too and the QPointer is null, so
  // nothing is deleted twice.
  if (panel_) {
    delete panel_.data();
    if (focusBefore_) focusBefore_->setFocus();
  }
  panel_ = nullptr;
  focusBefore_ = nullptr;
}

}  // namespace lumetra
