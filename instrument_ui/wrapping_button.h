// A command button whose caption breaks onto two lines when it is too long for the
// button, as Visual Basic's buttons show long captions; text() stays the caption.
#pragma once

#include <QPushButton>
#include <functional>

namespace lumetra {

// The caption as shown: unchanged when fits(caption) or it has no blank, otherwise
// with a line break in place of the blank nearest its middle.
QString WrappedCaption(const QString& caption, const std::function<bool(const QString&)>& fits);

class WrappingButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;
  // The caption as the button draws it at its present size.
  QString ShownCaption() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumetra
