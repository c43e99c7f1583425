/*
 * Keeps a drive combo box and a directory list in step with one open directory, dirPath_. Double
 * clicks, Enter and drive changes all lead to OpenDirectory, which reads the directory first, then
 * rebuilds the list, selects the matching drive and emits DirectoryOpened. Each entry carries its
 * full path as item data, so the indented text is for display only. The two widgets are passed in
 * and used through plain pointers, so they must outlive this object's use of them.
 */
#include "platform/gui/drive_directory_lists.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr int kPathRole = Qt::UserRole;

QString PathText(const fs::path& path) { return QString::fromStdString(path.string()); }
fs::path ItemPath(const QVariant& data) { return fs::path(data.toString().toStdString()); }

}  // namespace

DriveDirectoryLists::DriveDirectoryLists(QComboBox* drives, QListWidget* directories,
                                         const fs::path& start, QObject* parent)
    : QObject(parent), drives_(drives), directories_(directories) {
  // The root comes first, so index 0, the fallback of DriveIndexFor, is a valid entry.
  drives_->addItem("/", QString("/"));
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path root = DriveRoot(letter);
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) continue;
    drives_->addItem(QString("%1: [%2]").arg(QChar(letter)).arg(PathText(root)), PathText(root));
  }
  std::error_code ec;
  // When the path cannot be resolved the result is empty, OpenDirectory fails on it and the root
  // is opened instead. DirectoryOpened is emitted here before a caller can have connected to it,
  // so the first directory has to be read from DirPath().
  const fs::path first = fs::weakly_canonical(start.empty() ? fs::current_path(ec) : start, ec);
  if (!OpenDirectory(first)) OpenDirectory("/");
  // ItemPath makes its own copy of the path, which matters because OpenDirectory clears the list
  // and deletes the item.
  connect(directories_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenDirectory(ItemPath(item->data(kPathRole))); });
  connect(drives_, &QComboBox::currentIndexChanged, this, [this] { DriveChanged(); });
  directories_->installEventFilter(this);
}

bool DriveDirectoryLists::eventFilter(QObject* watched, QEvent* event) {
  // Enter opens the highlighted directory, as a double click does: without it the
  // keyboard could highlight a directory but never go down into it.
  if (watched == directories_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenHighlighted();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool DriveDirectoryLists::OpenDirectory(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> children;
  // The children are gathered before any member or widget is touched, so a failed read leaves the
  // old listing whole.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) children.push_back(it->path());
  if (ec) return false;
  std::sort(children.begin(), children.end());

  dirPath_ = dir;
  directories_->clear();
  std::vector<fs::path> chain;
  // Walks upwards and is reversed below. "/home/u" gives "/home/u", "/home", "/" and stops there,
  // since the root is its own parent; its entries are then indented by 0, 2 and 4 spaces and the
  // subdirectories by 6.
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (const fs::path& p : chain) {
    const std::string name = p.has_filename() ? p.filename().string() : p.string();
    auto* item =
        new QListWidgetItem(QString(depth * 2, ' ') + QString::fromStdString(name), directories_);
    item->setData(kPathRole, PathText(p));
    ++depth;
  }
  // At this point the last row is the open directory itself, so it is highlighted rather than a
  // subdirectory.
  directories_->setCurrentRow(directories_->count() - 1);
  for (const fs::path& child : children) {
    auto* item = new QListWidgetItem(
        QString(depth * 2, ' ') + QString::fromStdString(child.filename().string()), directories_);
    item->setData(kPathRole, PathText(child));
  }
  {
    // Without the blocker, selecting the drive would call DriveChanged and jump from the directory
    // just opened to the drive's root.
    QSignalBlocker quiet(drives_);
    drives_->setCurrentIndex(DriveIndexFor(dirPath_));
  }
  emit DirectoryOpened();
  return true;
}

void DriveDirectoryLists::OpenHighlighted() {
  const fs::path highlighted = Highlighted();
  if (highlighted != dirPath_) OpenDirectory(highlighted);
}

fs::path DriveDirectoryLists::Highlighted() const {
  const QListWidgetItem* item = directories_->currentItem();
  return item ? ItemPath(item->data(kPathRole)) : dirPath_;
}

int DriveDirectoryLists::DriveIndexFor(const fs::path& dir) const {
  int best = 0;
  size_t bestLength = 0;
  const std::string text = dir.string();
  for (int i = 0; i < drives_->count(); ++i) {
    const std::string root = drives_->itemData(i).toString().toStdString();
    // The slash keeps a root from matching a sibling that merely begins alike: "/mnt/c" holds
    // "/mnt/c/x" but not "/mnt/cd". The root "/" already ends in one and matches every absolute
    // path, with length 1, so a longer root wins over it.
    const bool under = text == root || text.rfind(root.back() == '/' ? root : root + "/", 0) == 0;
    if (under && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  return best;
}

fs::path DriveDirectoryLists::DriveRootOf(const fs::path& dir) const {
  return ItemPath(drives_->itemData(DriveIndexFor(dir)));
}

void DriveDirectoryLists::DriveChanged() {
  // On success OpenDirectory has set the drive list itself. On failure dirPath_ is unchanged, and
  // the combo box is put back quietly so that this method is not entered again.
  if (OpenDirectory(ItemPath(drives_->currentData()))) return;
  QSignalBlocker quiet(drives_);
  drives_->setCurrentIndex(DriveIndexFor(dirPath_));
}

void DriveDirectoryLists::SetEnabled(bool enabled) {
  drives_->setEnabled(enabled);
  directories_->setEnabled(enabled);
}

}  // namespace lumetra
