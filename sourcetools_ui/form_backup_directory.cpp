#include "sourcetools_ui/form_backup_directory.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <system_error>
#include <vector>

#include "ui_common/tool_window_support.h"
#include "platform/dos_path.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr int kPathRole = Qt::UserRole;

QString PathText(const fs::path& path) { return QString::fromStdString(path.string()); }
fs::path ItemPath(const QVariant& data) { return fs::path(data.toString().toStdString()); }

}  // namespace

formBackupDirectory::formBackupDirectory(QLineEdit& pathBox, const fs::path& start,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      pathBox_(pathBox) {
  setObjectName("formBackupDirectory");
  // A caption, so the user sees what the box is for and can move it.
  setWindowTitle("Select Backup Directory");
  setModal(true);
  ResizeTwips(this, 4485, 3555);
  Frame = new Panel3D(this);
  Frame->setGeometry(0, 0, width(), height());

  Frame3D2 = new QGroupBox("Drives", Frame);
  SetGeometryTwips(Frame3D2, 120, 120, 2775, 735);
  Drive1 = new QComboBox(Frame3D2);
  SetGeometryTwips(Drive1, 120, 300, 2535, 315);
  // The root of this machine, then every DOS drive the Wine prefix knows.
  Drive1->addItem("/", QString("/"));
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path root = DriveRoot(letter);
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) continue;
    Drive1->addItem(QString("%1: [%2]").arg(QChar(letter)).arg(PathText(root)), PathText(root));
  }

  Frame3D1 = new QGroupBox("Directories", Frame);
  SetGeometryTwips(Frame3D1, 120, 960, 2775, 2475);
  Dir1 = new QListWidget(Frame3D1);
  SetGeometryTwips(Dir1, 120, 300, 2535, 2055);
  Dir1->installEventFilter(this);
  connect(Dir1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenDirectory(ItemPath(item->data(kPathRole))); });

  const char* captions[3] = {"&OK", "&Cancel", "Help"};
  for (int i = 0; i < 3; ++i) {
    cmdDirectory[i] = new QPushButton(captions[i], Frame);
    cmdDirectory[i]->setAutoDefault(false);
    SetGeometryTwips(cmdDirectory[i], 3015, 240 + i * 600, 1335, 450);
    connect(cmdDirectory[i], &QPushButton::clicked, this, [this, i] { cmdDirectory_Click(i); });
  }

  std::error_code ec;
  fs::path first = fs::weakly_canonical(start.empty() ? fs::current_path(ec) : start, ec);
  if (!OpenDirectory(first)) OpenDirectory("/");
  {
    QSignalBlocker quiet(Drive1);
    Drive1->setCurrentIndex(DriveIndexFor(dirPath_));
  }
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kBackupDirectory);
}

// The directory list as a directory list box shows it: the path from the root down
// to the open directory, then the open directory's subdirectories, indented.
bool formBackupDirectory::OpenDirectory(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) children.push_back(it->path());
  if (ec) return false;
  std::sort(children.begin(), children.end());

  dirPath_ = dir;
  Dir1->clear();
  std::vector<fs::path> chain;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (const fs::path& p : chain) {
    const std::string name = p.has_filename() ? p.filename().string() : p.string();
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + QString::fromStdString(name), Dir1);
    item->setData(kPathRole, PathText(p));
    ++depth;
  }
  Dir1->setCurrentRow(Dir1->count() - 1);
  for (const fs::path& child : children) {
    auto* item = new QListWidgetItem(
        QString(depth * 2, ' ') + QString::fromStdString(child.filename().string()), Dir1);
    item->setData(kPathRole, PathText(child));
  }
  return true;
}

int formBackupDirectory::DriveIndexFor(const fs::path& dir) const {
  int best = 0;
  size_t bestLength = 0;
  const std::string text = dir.string();
  for (int i = 0; i < Drive1->count(); ++i) {
    const std::string root = Drive1->itemData(i).toString().toStdString();
    if (text.rfind(root, 0) == 0 && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  return best;
}

fs::path formBackupDirectory::Highlighted() const {
  const QListWidgetItem* item = Dir1->currentItem();
  return item ? ItemPath(item->data(kPathRole)) : dirPath_;
}

void formBackupDirectory::Drive1_Change() {
  if (OpenDirectory(ItemPath(Drive1->currentData()))) return;
  // A drive that cannot be read: back to the drive of the open directory.
  QSignalBlocker quiet(Drive1);
  Drive1->setCurrentIndex(DriveIndexFor(dirPath_));
}

void formBackupDirectory::Dir1_LostFocus() {
  const fs::path highlighted = Highlighted();
  if (highlighted != dirPath_) OpenDirectory(highlighted);
}

void formBackupDirectory::cmdDirectory_Click(int Index) {
  if (Index == 0) {
    // The directory keeps its own case: on this file system another case names
    // another directory.
    pathBox_.setText(PathText(Highlighted()));
    accept();
  } else if (Index == 1) {
    reject();
  }
}

bool formBackupDirectory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Dir1 && event->type() == QEvent::FocusOut) Dir1_LostFocus();
  return QDialog::eventFilter(watched, event);
}

}  // namespace lumetra
