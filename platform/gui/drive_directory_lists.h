// The drive list and directory list pair (the drive and directory list boxes). The drives are
// the Linux root and the DOS drives of the Wine prefix (its dosdevices); the
// directory list shows the path from the root down to the open directory, then the
// open directory's subdirectories, indented, as a directory list box does.
#pragma once

#include <QObject>
#include <filesystem>

class QComboBox;
class QListWidget;

namespace lumetra {

class DriveDirectoryLists : public QObject {
  Q_OBJECT

 public:
  // Fills the drive list and opens start (or the root when it cannot be read).
  DriveDirectoryLists(QComboBox* drives, QListWidget* directories,
                      const std::filesystem::path& start, QObject* parent);

  // false when the directory cannot be read; the lists are then unchanged.
  bool OpenDirectory(const std::filesystem::path& dir);
  // Opens the highlighted entry (when it is another directory than the open one).
  void OpenHighlighted();
  const std::filesystem::path& DirPath() const { return dirPath_; }
  std::filesystem::path Highlighted() const;
  // Drive1_Change: the directory list moves to the chosen drive's root; when that
  // cannot be read the drive list goes back to the open directory's drive.
  void DriveChanged();
  // The root of the drive a directory lies on (the longest drive root above it).
  std::filesystem::path DriveRootOf(const std::filesystem::path& dir) const;
  void SetEnabled(bool enabled);

 signals:
  void DirectoryOpened();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int DriveIndexFor(const std::filesystem::path& dir) const;

  QComboBox* drives_;
  QListWidget* directories_;
  std::filesystem::path dirPath_;
};

}  // namespace lumetra
