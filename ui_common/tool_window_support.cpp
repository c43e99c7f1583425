#include "ui_common/tool_window_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>

#include "model/session.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_window.h"
#include "platform/message_service.h"
#include "ui_common/main_window_link.h"

namespace lumetra {

namespace {

// Sees the Enter key a focused button left unhandled on its way up to the window.
class EnterPressesFocusedButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier || key->isAutoRepeat()) return false;
    auto* window = static_cast<QWidget*>(watched);
    auto* button = qobject_cast<QAbstractButton*>(window->focusWidget());
    if (button == nullptr || qobject_cast<QCheckBox*>(button) ||
        qobject_cast<QRadioButton*>(button))
      return false;
    if (button->window() != window || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }
};

}  // namespace

void CenterToolWindow(QWidget* form) {
  CenterTheFormFor(form);
  // Fixed dialog borders: the controls stand at fixed places, and a resizable
  // window would also get the window manager's resize handle along its bottom.
  // A window larger than the screen scrolls instead, resizable up to its size.
  if (!FitToScreen(form)) form->setFixedSize(form->size());
  KeepFormOnScreen(form);
  PressFocusedButtonOnEnter(form);
}

void PressFocusedButtonOnEnter(QWidget* form) {
  static const QString kName = QStringLiteral("EnterPressesFocusedButton");
  if (form->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new EnterPressesFocusedButton(form);
  filter->setObjectName(kName);
  form->installEventFilter(filter);
}

void SetToolWindowHelpTopic(QWidget* form, int topic) { InstallHelpKey(form, topic); }

// The window's F1 key is a shortcut; the button opens the same topic.
void SendHelpKey(QWidget* form) { ShowHelpFor(form); }

void HelpOrCloseButton(QWidget* form, int index) {
  if (index == 2) SendHelpKey(form);
  if (index == 3) form->close();
}

void PlaySound(MainWindowLink& link, int soundType) {
  if (link.session().prefs.WindowsSounds != 0)
    link.messages().Sound(static_cast<SoundType>(soundType));
}

void WarnUser(MainWindowLink& link, const std::string& text) {
  PlaySound(link, static_cast<int>(SoundType::Warning));
  link.messages().Show(text, MsgButtons::OK, MsgIcon::Exclamation);
}

void TellDone(MainWindowLink& link, const std::string& text) {
  link.messages().Show(text, MsgButtons::OK, MsgIcon::Information);
}

}  // namespace lumetra
