/*
 * Turns the files of a search into groups that share a name, and keeps marks, totals and column
 * widths beside them. FromSearch sorts and filters once; later calls rely on that order, since a
 * group's end is found by comparing neighbours. items_ and marks_ run in parallel, and
 * markedCount_ must follow each mark that changes. The text of a line is built on demand from an
 * item and the shared layout, so a relocated item shows its new place at once.
 */
#include "duplicates/duplicate_list.h"

#include <algorithm>
#include <ctime>

#include "model/engine_host.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace lumetra {

namespace {

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string SizeText(uint64_t size) { return Format(static_cast<double>(size), "#,###,##0"); }

DateTime Modified(const FoundFile& file) {
  // Floor division: a time before 1970 still names the second it falls in.
  int64_t seconds = file.modifiedNs / 1000000000;
  // Division rounds toward zero: -1500000000 ns gives -1 with a negative remainder, and the step
  // down makes it -2.
  if (file.modifiedNs % 1000000000 < 0) --seconds;
  return DateTime::Local(static_cast<std::time_t>(seconds));
}

void PadTo(std::string& s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
}

}  // namespace

bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

RecordLayout LayoutFor(const std::vector<FoundFile>& files) {
  RecordLayout layout;
  for (const FoundFile& f : files) {
    // The extra one keeps at least one blank between the longest name and the date: a 13-character
    // name gives a width of 14.
    layout.nameWidth = std::max(layout.nameWidth, f.name.size() + 1);
    layout.sizeWidth = std::max(layout.sizeWidth, SizeText(f.size).size());
  }
  return layout;
}

// The layout must cover this file. The name column includes its own blank, so no separator is
// added before the date; a name wider than the column would push the later ones right.
std::string FileRecord(const FoundFile& file, const RecordLayout& layout) {
  const DateTime when = Modified(file);
  std::string record = file.name;
  PadTo(record, layout.nameWidth);
  record += FormatDate(when, "yyyy/mm/dd");
  record += ' ';
  record += FormatDate(when, "hh:mma/p");
  record += ' ';
  const std::string size = SizeText(file.size);
  if (size.size() < layout.sizeWidth) record.append(layout.sizeWidth - size.size(), ' ');
  record += size;
  record += ' ';
  record += file.directory;
  return record;
}

std::string Reformat(std::string_view record, const RecordLayout& layout) {
  std::string out(record);
  const size_t d = layout.DateColumn();
  if (out.size() < d + 10) return out;
  const std::string date = out.substr(d, 10);  // yyyy/mm/dd
  // "2024/03/15" becomes "03/15/2024": still ten characters, so the columns after it stay in
  // place.
  out.replace(d, 10, date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4));
  return out;
}

DuplicateList DuplicateList::FromSearch(std::vector<FoundFile> found, EngineHost& host) {
  DuplicateList list;
  list.filesFound_ = found.size();
  // Sorted by name, then by the real time of the last change (so the newest copy
  // of a name comes last), then size and directory for a fixed order.
  struct Keyed {
    std::string name, directory;
    FoundFile* file;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(found.size());
  // The keys are lowered once, not in each comparison. They point into found, which must not grow
  // or shrink until the items are moved out.
  for (FoundFile& f : found) keyed.push_back({LowerText(f.groupName), LowerText(f.directory), &f});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.file->modifiedNs != b.file->modifiedNs) return a.file->modifiedNs < b.file->modifiedNs;
    if (a.file->size != b.file->size) return a.file->size < b.file->size;
    if (a.directory != b.directory) return a.directory < b.directory;
    return a.file->directory < b.file->directory;
  });
  for (size_t i = 0; i < keyed.size(); ++i) {
    // Equal names are adjacent after the sort, so looking at both neighbours is enough: of a, b,
    // b, c only the two b's are kept.
    const bool withNext = i + 1 < keyed.size() && keyed[i].name == keyed[i + 1].name;
    const bool withLast = !list.items_.empty() && i > 0 && keyed[i].name == keyed[i - 1].name;
    if (withNext || withLast) {
      list.totalSize_ += keyed[i].file->size;
      list.items_.push_back(std::move(*keyed[i].file));
    }
    if (i % 256 == 0) host.run.LetEventsRun();
  }
  list.marks_.assign(list.items_.size(), false);
  list.layout_ = LayoutFor(list.items_);
  return list;
}

std::string DuplicateList::Displayed(size_t i) const {
  return Reformat(FileRecord(items_[i], layout_), layout_);
}

void DuplicateList::SetMarked(size_t i, bool marked) {
  // Without this return, marking an item twice would count it twice in markedCount_.
  if (marks_[i] == marked) return;
  marks_[i] = marked;
  if (marked)
    ++markedCount_;
  else
    --markedCount_;
}

bool DuplicateList::LastOfGroup(size_t i) const {
  // Compares groupName, which Relocate leaves alone, so a copy moved under a numbered name stays
  // in its group.
  return i + 1 >= items_.size() || !SameFileName(items_[i].groupName, items_[i + 1].groupName);
}

void DuplicateList::MarkLatest() {
  // Both states are set, so marks made by hand are replaced: a group of three ends as clear,
  // clear, marked.
  for (size_t i = 0; i < items_.size(); ++i) SetMarked(i, LastOfGroup(i));
}

void DuplicateList::MarkDuplicates() {
  for (size_t i = 0; i < items_.size(); ++i) SetMarked(i, !LastOfGroup(i));
}

void DuplicateList::ClearMarks() {
  marks_.assign(items_.size(), false);
  markedCount_ = 0;
}

uint64_t DuplicateList::MarkedSize() const {
  uint64_t total = 0;
  for (size_t i = 0; i < items_.size(); ++i)
    if (marks_[i]) total += items_[i].size;
  return total;
}

std::string DuplicateList::FormatCaption(uint64_t markedSize) const {
  return "Files: " + std::to_string(filesFound_) + " - " +
         "Duplicates: " + std::to_string(items_.size()) + " - " +
         "Space: " + Format(static_cast<double>(totalSize_), "###,###,##0") + " - " +
         "Marked: " + Format(static_cast<double>(markedSize), "###,###,##0");
}

void DuplicateList::Relocate(size_t i, const std::string& directory, const std::string& name) {
  items_[i].directory = directory;
  items_[i].name = name;
  // A longer (numbered) name widens the name column; the columns never narrow.
  layout_.nameWidth = std::max(layout_.nameWidth, name.size() + 1);
}

}  // namespace lumetra
