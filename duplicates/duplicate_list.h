// The result of a duplicate search: the copies of every name found in more than one
// place, ordered by name and, within a name, by their real modification time (the
// newest last), with the marks the user sets by rule or by hand.
//
// A file record is one line of fixed columns:
//   1-13   file name, padded with blanks           (wider when a name is longer)
//   14-23  date of last change, "yyyy/mm/dd"
//   24     blank
//   25-30  time of last change, "hh:mma/p"
//   31     blank
//   32-40  size in bytes, "#,###,##0", right-aligned (wider for sizes of 10 MB up)
//   41     blank
//   42-    the directory, ending with "/"
// The list shows a record with its date as month/day/year (Reformat). Names and
// directories keep their case; names are compared without regard to case. Every
// record of one result shares one layout, so the columns line up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "duplicates/duplicate_search.h"

namespace lumetra {

class EngineHost;

struct RecordLayout {
  size_t nameWidth = 13;
  size_t sizeWidth = 9;
  size_t DateColumn() const { return nameWidth; }  // 0-based
  size_t DirectoryColumn() const { return nameWidth + 10 + 1 + 6 + 1 + sizeWidth + 1; }
};

// The layout that fits every file given.
RecordLayout LayoutFor(const std::vector<FoundFile>& files);
// The record as stored (date "yyyy/mm/dd").
std::string FileRecord(const FoundFile& file, const RecordLayout& layout);
// The record as the list shows it: its date columns as "mm/dd/yyyy".
std::string Reformat(std::string_view record, const RecordLayout& layout);

// Names equal without regard to case.
bool SameFileName(std::string_view a, std::string_view b);

class DuplicateList {
 public:
  DuplicateList() = default;
  // Sorts the found files and keeps every copy of a name found more than once.
  // LetEventsRun is called as it goes.
  static DuplicateList FromSearch(std::vector<FoundFile> found, EngineHost& host);

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const FoundFile& Item(size_t i) const { return items_[i]; }
  // The text the list shows for item i.
  std::string Displayed(size_t i) const;
  const RecordLayout& Layout() const { return layout_; }

  uint64_t FilesFound() const { return filesFound_; }
  uint64_t TotalSize() const { return totalSize_; }  // of the listed copies

  bool Marked(size_t i) const { return marks_[i]; }
  void SetMarked(size_t i, bool marked);
  void Toggle(size_t i) { SetMarked(i, !marks_[i]); }
  // "Mark Latest": the last (newest) copy of every name; the others cleared.
  void MarkLatest();
  // "Mark Duplicates": every copy but the last of each name; the last cleared.
  void MarkDuplicates();
  void ClearMarks();
  size_t MarkedCount() const { return markedCount_; }
  uint64_t MarkedSize() const;
  // Whether item i is the last copy of its name.
  bool LastOfGroup(size_t i) const;

  // "Files: n - Duplicates: n - Space: ###,###,##0 - Marked: ###,###,##0"
  std::string FormatCaption(uint64_t markedSize) const;

  // Item i now lives at path directory + name (after a move); the layout follows.
  void Relocate(size_t i, const std::string& directory, const std::string& name);

 private:
  std::vector<FoundFile> items_;
  std::vector<bool> marks_;
  size_t markedCount_ = 0;
  uint64_t filesFound_ = 0;
  uint64_t totalSize_ = 0;
  RecordLayout layout_;
};

}  // namespace lumetra
