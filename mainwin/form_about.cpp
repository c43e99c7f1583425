/*
 * Builds a fixed-size modal dialog that names the program and reports the user, the company, and
 * the free memory, resources and disk space. The constructor lays out the labels in twips and
 * leaves the value labels empty. Form_Load then reads the figures once and writes them into those
 * labels, so they show the moment of opening and do not refresh. ShowAbout keeps the order
 * construct, load, place, run, and does not run the dialog when the load fails.
 */
#include "mainwin/form_about.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <system_error>

#include "model/session.h"
#include "model/system_directories.h"
#include "platform/dos_path.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/help_window.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/text_1252.h"
#include "platform/gui/toolbar_pictures.h"
#include "platform/gui/twips.h"
#include "platform/message_service.h"
#include "platform/profile.h"
#include "platform/sysres.h"
#include "platform/vb_format.h"

namespace lumetra {

namespace {
constexpr int kFormWidth = 6000, kFormHeight = 4200;
constexpr int kLabelLeft = 1560, kValueLeft = 3300, kRowHeight = 300;
constexpr const char* kProductName = "Lumetra 96 - Visual Basic Programmer's Utility";
constexpr const char* kVersion = "Version 1.0";

QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* label = new QLabel(text, parent);
  SetGeometryTwips(label, left, top, width, kRowHeight);
  return label;
}

QFrame* Line(QWidget* parent, int top) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  SetGeometryTwips(line, 240, top, kFormWidth - 480, 30);
  return line;
}

// The picture: the program's help book on a raised tile.
QLabel* Picture(QWidget* parent) {
  auto* picture = new QLabel(parent);
  const int side = TwipsToPixels(900);
  QPixmap pixmap(side, side);
  pixmap.fill(QColor(192, 192, 192));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  painter.drawLine(0, 0, side - 1, 0);
  painter.drawLine(0, 0, 0, side - 1);
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(side - 1, 0, side - 1, side - 1);
  painter.drawLine(0, side - 1, side - 1, side - 1);
  // The icon does not grow past its own size: centre it on the tile.
  const QPixmap book = ToolBarPicture(11).pixmap(QSize(side - 12, side - 12));
  // On a high-density screen the pixmap can hold more pixels than it covers, so centring goes by
  // its device-independent size. With a side of 60 and an icon 32 wide, the left offset is (60 -
  // 32) / 2 = 14.
  const QSizeF bookSize = book.deviceIndependentSize();
  painter.drawPixmap(QPointF((side - bookSize.width()) / 2, (side - bookSize.height()) / 2), book);
  painter.end();
  picture->setPixmap(pixmap);
  SetGeometryTwips(picture, 360, 300, 900, 900);
  return picture;
}
}  // namespace

formAbout::formAbout(Session& session, MessageService& messages, QWidget* parent)
    : QDialog(parent), session_(session), messages_(messages) {
  setWindowTitle(QStringLiteral("About Lumetra 96"));
  ResizeTwips(this, kFormWidth, kFormHeight);
  setFixedSize(size());

  auto* panFrame = new Panel3D(this);
  panFrame->setObjectName(QStringLiteral("panFrame"));
  panFrame->lower();

  Picture(this);
  labAbout[0] = Label(this, QString::fromLatin1(kProductName), kLabelLeft, 300, 4200);
  labAbout[0]->setWordWrap(true);
  // Label made it one row high; the wrapped name gets two, 600 twips, which is why the version
  // line starts at 300 + 600 = 900.
  ResizeTwips(labAbout[0], 4200, 2 * kRowHeight);
  QFont bold = labAbout[0]->font();
  bold.setBold(true);
  labAbout[0]->setFont(bold);
  labAbout[1] = Label(this, QString::fromLatin1(kVersion), kLabelLeft, 300 + 2 * kRowHeight, 4200);
  Line(this, 1260);
  int top = 1440;
  labAbout[2] = Label(this, QStringLiteral("User:"), kLabelLeft, top, 1700);
  labAbout[3] = Label(this, QString(), kValueLeft, top, 2500);
  top += kRowHeight;
  // The indices swap here: 5 is the caption and 4 the value that Form_Load fills, unlike the user
  // row, where the caption comes first.
  labAbout[5] = Label(this, QStringLiteral("Company:"), kLabelLeft, top, 1700);
  labAbout[4] = Label(this, QString(), kValueLeft, top, 2500);
  // With top at 1740 this line lands at 2100 and the next block starts at 2220. Its four rows end
  // at 3420, clear of the button at 3540; a fifth would run into it.
  Line(this, top + kRowHeight + 60);
  top += kRowHeight + 180;
  labAbout[6] = Label(this, QStringLiteral("Global Memory:"), kLabelLeft, top, 1700);
  labAboutGlobalMemory = Label(this, QString(), kValueLeft, top, 2500);
  top += kRowHeight;
  labAbout[7] = Label(this, QStringLiteral("GDI Memory:"), kLabelLeft, top, 1700);
  labAboutGDIMemory = Label(this, QString(), kValueLeft, top, 2500);
  top += kRowHeight;
  labAbout[8] = Label(this, QStringLiteral("User Memory:"), kLabelLeft, top, 1700);
  labAboutUserMemory = Label(this, QString(), kValueLeft, top, 2500);
  top += kRowHeight;
  labAbout[9] = Label(this, QStringLiteral("Space On Drive "), kLabelLeft, top, 1700);
  labAboutDiskSpace = Label(this, QString(), kValueLeft, top, 2500);

  cmdAboutOK = new QPushButton(QStringLiteral("&OK"), this);
  SetGeometryTwips(cmdAboutOK, (kFormWidth - 1200) / 2, kFormHeight - 660, 1200, 420);
  cmdAboutOK->setDefault(true);
  connect(cmdAboutOK, &QPushButton::clicked, this, &formAbout::cmdAboutOK_Click);
  InstallHelpKey(this, help::kAbout);
}

// Dividing as a double keeps the fraction that integer division would drop: 5767168 bytes give
// 5.5, shown as "5.500 MB Free."
std::string formAbout::MegabytesFree(long long bytes, const char* pattern) {
  return Format(static_cast<double>(bytes) / 1024.0 / 1024.0, pattern) + " MB Free.";
}

bool formAbout::Form_Load() {
  CenterTheFormFor(this);
  // An empty string means success; any other text is the message to show. Returning early leaves
  // the value labels blank, so the caller must not open the window.
  const std::string fatal = GetSystemDirectories(session_);
  if (!fatal.empty()) {
    if (session_.prefs.WindowsSounds != 0) messages_.Sound(SoundType::Fatal);
    messages_.Show(fatal, MsgButtons::OK, MsgIcon::Critical);
    return false;
  }

  labAbout[3]->setText(FromWindows1252(UserFullName()));
  // The company is a preference of ours; Linux knows no registered organisation.
  labAbout[4]->setText(FromWindows1252(
      GetPrivateProfileString("User Preferences", "Company", "", session_.CurProjIni(), 31)));

  const SystemResources resources = ReadSystemResources();
  labAboutGlobalMemory->setText(
      QString::fromStdString(MegabytesFree(resources.freeMemory, "##,##0.000")));
  labAboutGDIMemory->setText(QStringLiteral("%1% Free.").arg(resources.gdiPercent));
  labAboutUserMemory->setText(QStringLiteral("%1% Free.").arg(resources.userPercent));

  // The error_code overload reports a current directory that cannot be read instead of throwing.
  // The drive letter is then left off, and the free space is asked for "." instead.
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::string dosCurrent = error ? std::string() : ToDosPath(current);
  // The letter is appended to the caption already there, so Form_Load may run only once per
  // dialog: a second run would turn "Space On Drive C" into "Space On Drive CC".
  labAbout[9]->setText(labAbout[9]->text() +
                       (dosCurrent.empty() ? QString() : QString(QLatin1Char(dosCurrent[0]))));
  labAboutDiskSpace->setText(QString::fromStdString(
      MegabytesFree(DiskSpaceFree(error ? std::filesystem::path(".") : current), "#,##0.000")));
  return true;
}

void formAbout::cmdAboutOK_Click() { accept(); }

// The result says whether the program can go on, not how the dialog was closed, so the result of
// exec is dropped.
bool ShowAbout(Session& session, MessageService& messages, QWidget* parent) {
  formAbout form(session, messages, parent);
  if (!form.Form_Load()) return false;
  // Over the main window and wholly on screen, wherever the main window stands.
  PlaceOver(&form, parent);
  form.exec();
  return true;
}

}  // namespace lumetra
