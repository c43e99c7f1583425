#include "platform/gui/qt_message_service.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <cstdlib>
#include <filesystem>

#include "platform/cp1252.h"
#include "platform/gui/center_form.h"
#include "platform/gui/text_1252.h"

#ifdef LUMETRA_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace lumetra {

namespace {
QMessageBox::Icon QtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Exclamation:
      return QMessageBox::Warning;
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonChoice {
  QMessageBox::StandardButton button;
  MsgAnswer answer;
};

std::vector<ButtonChoice> Buttons(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OKCancel:
      return {{QMessageBox::Ok, MsgAnswer::OK}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::YesNo:
      return {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
    case MsgButtons::YesNoCancel:
      return {{QMessageBox::Yes, MsgAnswer::Yes},
              {QMessageBox::No, MsgAnswer::No},
              {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::RetryCancel:
      return {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::OK:
      break;
  }
  return {{QMessageBox::Ok, MsgAnswer::OK}};
}

// Window managers elide a title that does not fit the frame, and a short message
// makes a narrow box: keep the box wide enough for the whole title, measured in
// bold (as most title bars draw it) with room for the frame's buttons.
void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  constexpr int kFrameButtonsRoom = 8;  // title-bar icon and buttons, in line heights
  const int width =
      metrics.horizontalAdvance(box.windowTitle()) + kFrameButtonsRoom * metrics.height();
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// A sound server's socket or a sound card is there.
[[maybe_unused]] bool SoundDeviceAvailable() {
  std::error_code ec;
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
        std::filesystem::exists(dir / "pipewire-0", ec))
      return true;
  }
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}

// What closing the box without a button (Esc, the window's close box) answers.
MsgAnswer EscapeAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OK:
      return MsgAnswer::OK;
    case MsgButtons::YesNo:
      return MsgAnswer::No;
    default:
      return MsgAnswer::Cancel;
  }
}
}  // namespace

QtMessageService::QtMessageService() = default;

QtMessageService::~QtMessageService() {
#ifdef LUMETRA_HAVE_CANBERRA
  if (canberra_ != nullptr) ca_context_destroy(static_cast<ca_context*>(canberra_));
#endif
}

MsgAnswer QtMessageService::Show(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 const std::string& title) {
  QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
  // Messages quote file and procedure names: Windows-1252 bytes out of project
  // files, or UTF-8 paths from the file system (a text that is valid UTF-8).
  const std::string display = DisplayText(NormaliseLineBreaks(text));
  QMessageBox box(QtIcon(icon), FromWindows1252(title), QString::fromUtf8(display),
                  QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  const std::vector<ButtonChoice> choices = Buttons(buttons);
  for (const ButtonChoice& choice : choices) box.addButton(choice.button);
  box.setDefaultButton(choices.front().button);
  KeepTitleWhole(box);
  // A message box has a title and a close box, no minimise or maximise buttons.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  PlaceOver(&box, parent);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const ButtonChoice& choice : choices) {
    if (choice.button == clicked) return choice.answer;
  }
  return EscapeAnswer(buttons);
}

const char* QtMessageService::EventSoundName(SoundType type) {
  switch (type) {
    case SoundType::Question:
      return "dialog-question";
    case SoundType::Warning:
      return "dialog-warning";
    case SoundType::Fatal:
      return "dialog-error";
    case SoundType::Default:
      break;
  }
  return "bell";
}

void QtMessageService::Sound(SoundType type) {
  if (!SoundsOn()) return;
#ifdef LUMETRA_HAVE_CANBERRA
  if (canberraFailed_) return;
  if (canberra_ == nullptr) {
    // Without a sound server or a sound card the sound library's back ends print
    // their complaints on the terminal; there is nothing to play on anyway.
    if (!SoundDeviceAvailable()) {
      canberraFailed_ = true;
      return;
    }
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) {
      canberraFailed_ = true;
      return;
    }
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Lumetra 96", nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
      // No sound server: stay silent for the rest of the run.
      ca_context_destroy(context);
      canberraFailed_ = true;
      return;
    }
    canberra_ = context;
  }
  // ca_context_play returns at once; the sound plays on its own. Sound themes
  // without a question sound have the information sound in its place.
  auto* context = static_cast<ca_context*>(canberra_);
  const int result = ca_context_play(context, 0, CA_PROP_EVENT_ID, EventSoundName(type),
                                     CA_PROP_EVENT_DESCRIPTION, "Lumetra 96", nullptr);
  if (result == CA_ERROR_NOTFOUND && type == SoundType::Question) {
    ca_context_play(context, 0, CA_PROP_EVENT_ID, "dialog-information", nullptr);
  }
#else
  (void)type;
#endif
}

}  // namespace lumetra
