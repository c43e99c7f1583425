/*
 * Indexes a project for lookups: its source files and procedures, its declared items with their
 * references, and the call figures of its trace file. Load reads the settings and the list of
 * sources, starts a thread for the trace, and meanwhile reads the sources and builds the
 * cross-reference items. The queries about the trace join that thread first, so they see finished
 * figures; the lookups of files and items do not wait. Items refer to files by their index in
 * files_, so a Load rebuilds both together.
 */
#include "lsp/project_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <thread>

#include "model/engine_host.h"
#include "model/project_file.h"
#include "model/settings.h"
#include "platform/parallel.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "profile/call_profile.h"
#include "profile/trace_calls.h"
#include "reports/xref_rows.h"
#include "reports/xref_scanner.h"

namespace lumetra::lsp {

namespace {

// The engines' messages while indexing: the first error is what the load reports.
class IndexHost : public NoProgress,
                  public UserMessages,
                  public NoVbEnvironment,
                  public NoMainWindow,
                  public EngineHost {
 public:
  IndexHost() : EngineHost(*this, *this, *this, *this) {}
  MsgAnswer Message(const std::string& text, MsgButtons, MsgIcon icon, SoundType) override {
    if (first.empty() && (icon == MsgIcon::Critical || icon == MsgIcon::Exclamation)) first = text;
    return MsgAnswer::OK;
  }
  void FileConcerned(const std::string&) override {}
  std::string first;
};

// Bytes from 80 up count as name characters, so accented letters of Windows-1252 sources do not
// cut a name short.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string FiguresKey(std::string_view file, std::string_view label) {
  std::string key = UCase(file);
  key += ' ';
  key += UCase(label);
  return key;
}

// Who called whom in the run: per procedure of the walk, its callers' calls.
class CallerVisitor : public CallVisitor {
 public:
  void Enter(const CallFrame& frame, const ProcedureInfo&, size_t depth,
             std::string_view) override {
    // The depth is the number of frames below the new one, so deeper leftovers are dropped first.
    // With A, B, C on the stack, a D entered at depth 1 leaves A alone and counts one call of D by
    // A. At depth 0 there is no caller.
    stack_.resize(std::min(stack_.size(), depth));
    if (!stack_.empty()) callers[frame.procedure][stack_.back()]++;
    stack_.push_back(frame.procedure);
  }
  void Leave(const CallFrame&, long long, CallEnd) override {
    if (!stack_.empty()) stack_.pop_back();
  }
  std::map<int, std::map<int, long long>> callers;

 private:
  std::vector<int> stack_;
};

std::string RealPath(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.string() : real.string();
}

}  // namespace

// "Count%" and "COUNT" both give "count". The loop lowers just A to Z; bytes from 80 up stay as
// they are.
std::string ItemKey(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  std::string key(text.substr(0, end));
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

ProjectIndex::Stamp ProjectIndex::StampOf(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool ProjectIndex::Load(const std::filesystem::path& projectFile, unsigned threads,
                        std::string& error) {
  // A trace thread from an earlier load reads session_, which is changed next; and assigning to a
  // std::thread that is still joinable ends the program.
  WaitForTrace();
  try {
    session_.SetProject(projectFile);
    LoadProjectSettings(session_);
    kind_ = DetectProjectKind(projectFile);
    session_.projectKind = kind_;
    syntax_ = SyntaxFor(kind_);
    keywords_ = ReadReformatSettings(session_.ProjectIni()).keywords;
    EntryFilter filter;
    filter.skipErrorModule = true;
    const std::vector<SourceEntry> entries = ReadSourceEntries(projectFile, filter);
    // The trace's pass runs on a thread of its own, beside the reading of the sources
    // and after: the project answers before its run's figures are in (the first
    // request for them waits).
    traceThread_ = std::thread([this] { ReadTrace(); });
    // The thread may still be running from here on, so this block must not change
    // session_.traceFile or touch the figures. A failure joins it before the error goes on.
    try {
      files_.clear();
      fileByName_.clear();
      fileByPath_.clear();
      ForEachInOrder<IndexedFile>(
          entries.size(),
          [&](size_t i, IndexedFile& file) {
            file.name = entries[i].name;
            file.path = entries[i].path;
            file.procedures = ReadFileProcedures(file.path, syntax_, &file.notText);
          },
          [&](size_t i, IndexedFile& file) {
            // The files have to arrive in the order of entries, one at a time: the present size is
            // taken as the next index, and the shared containers are changed without a lock.
            const uint32_t at = static_cast<uint32_t>(files_.size());
            fileByName_.emplace(UCase(file.name), at);
            fileByPath_.emplace(file.path.string(), at);
            fileByPath_.emplace(RealPath(file.path), at);
            files_.push_back(std::move(file));
          },
          threads);
      BuildXrefItems(threads);
    } catch (...) {
      WaitForTrace();
      throw;
    }
    return true;
  } catch (const VBError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

void ProjectIndex::BuildXrefItems(unsigned threads) {
  IndexHost host;
  XrefTables tables;
  XrefScanRequest request;
  request.projectFile = session_.ProjectFile;
  request.threads = std::max(1u, threads);
  ScanXref(request, host, nullptr, tables);

  items_.clear();
  byKey_.clear();
  byFile_.assign(files_.size(), {});
  std::vector<int> fileOf(tables.files.size(), -1);
  for (size_t i = 0; i < tables.files.size(); ++i) {
    const auto found = fileByName_.find(UCase(tables.files[i]));
    if (found != fileByName_.end()) fileOf[i] = static_cast<int>(found->second);
  }
  const auto place = [&](std::string_view fileName, int32_t line) {
    const auto found = fileByName_.find(UCase(fileName));
    return XrefPlace{found == fileByName_.end() ? UINT32_MAX : found->second, line - 1};
  };
  XrefRowFilter all;
  ForEachXrefRow(tables, all, [&](const XrefRow& row) {
    // A declared row opens an item, and the rows after it, up to the next declared one, are its
    // references; this relies on the order ForEachXrefRow gives them in.
    if (row.role == "declared") {
      XrefItem item;
      item.name.assign(row.name);
      item.key = ItemKey(row.name);
      item.kind = row.kind == "procedure"  ? XrefItem::Kind::Procedure
                  : row.kind == "constant" ? XrefItem::Kind::Constant
                                           : XrefItem::Kind::Variable;
      item.scope = row.scope == "global"      ? XrefItem::Scope::Global
                   : row.scope == "procedure" ? XrefItem::Scope::Procedure
                                              : XrefItem::Scope::Module;
      // A procedure gets module scope whatever its row says, so the next line leaves its procedure
      // name unset.
      if (item.kind == XrefItem::Kind::Procedure) item.scope = XrefItem::Scope::Module;
      if (item.scope == XrefItem::Scope::Procedure) item.procedure.assign(row.procedure);
      item.declared = place(row.file, row.line);
      item.references.reserve(row.references);
      items_.push_back(std::move(item));
    } else if (!items_.empty()) {
      const XrefPlace at = place(row.file, row.line);
      if (at.file != UINT32_MAX) items_.back().references.push_back(at);
    }
  });
  // Unreferenced as the report lists them (event procedures, which Visual Basic
  // calls, are not): the same rows in the same order.
  XrefRowFilter unreferenced;
  unreferenced.unreferencedOnly = true;
  // The cursor goes through items_ once, forwards: if items 1 and 3 are unreferenced, it stops at
  // 1, goes on from 2 and stops at 3. Key and place are both compared, as several items can share
  // a key.
  size_t next = 0;
  ForEachXrefRow(tables, unreferenced, [&](const XrefRow& row) {
    if (row.role != "declared") return;
    const std::string key = ItemKey(row.name);
    const XrefPlace at = place(row.file, row.line);
    while (next < items_.size() &&
           !(items_[next].key == key && items_[next].declared.file == at.file &&
             items_[next].declared.line == at.line))
      ++next;
    if (next < items_.size()) items_[next++].unreferenced = true;
  });
  for (uint32_t i = 0; i < items_.size(); ++i) {
    byKey_[items_[i].key].push_back(i);
    // An item declared in an unknown file has UINT32_MAX here, fails the test and is found by key
    // alone.
    if (items_[i].declared.file < byFile_.size()) byFile_[items_[i].declared.file].push_back(i);
  }
}

// The thread uses this object, and destroying a std::thread that is still joinable ends the
// program.
ProjectIndex::~ProjectIndex() { WaitForTrace(); }

void ProjectIndex::WaitForTrace() const {
  // Once joined, the thread is no longer joinable and later calls return at once. ReadTrace must
  // not come here: on the trace thread it would join itself.
  if (traceThread_.joinable()) traceThread_.join();
}

bool ProjectIndex::TraceChanged() const {
  WaitForTrace();
  return StampOf(session_.traceFile) != traceStamp_;
}

bool ProjectIndex::HasTrace() const {
  WaitForTrace();
  return hasTrace_;
}

void ProjectIndex::LoadTrace() {
  WaitForTrace();
  ReadTrace();
}

void ProjectIndex::ReadTrace() {
  // Taken before the read, so a trace rewritten meanwhile differs from this stamp and TraceChanged
  // reports it.
  traceStamp_ = StampOf(session_.traceFile);
  figures_.clear();
  hasTrace_ = false;
  if (!traceStamp_.exists) return;
  try {
    CallerVisitor callers;
    const TraceProfile profile = ProfileTrace(session_.traceFile, nullptr, &callers);
    const CallWalk& walk = profile.walk;
    for (const ProcedureProfile& p : profile.procedures) {
      RunFigures& f = figures_[FiguresKey(p.procedure.file, p.procedure.name)];
      f.calls += p.calls;
      f.totalMs += p.totalMs;
      f.selfMs += p.selfMs;
    }
    for (const auto& [callee, from] : callers.callers) {
      if (callee < 0 || static_cast<size_t>(callee) >= walk.procedures.size()) continue;
      const ProcedureInfo& info = walk.procedures[callee];
      RunFigures& f = figures_[FiguresKey(info.file, info.name)];
      for (const auto& [caller, count] : from)
        if (caller >= 0 && static_cast<size_t>(caller) < walk.procedures.size())
          f.callers.emplace_back(walk.procedures[caller].label, count);
      // Most frequent callers first; equal counts keep the order they were added in. Counts of 3,
      // 7, 3 become 7, 3, 3.
      std::stable_sort(f.callers.begin(), f.callers.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
    }
    hasTrace_ = true;
  } catch (const std::exception&) {
    // A trace that cannot be read shows no figures, as no trace shows none.
    figures_.clear();
  }
}

int ProjectIndex::FindFile(const std::filesystem::path& path) const {
  auto found = fileByPath_.find(path.string());
  if (found == fileByPath_.end()) found = fileByPath_.find(RealPath(path));
  return found == fileByPath_.end() ? -1 : static_cast<int>(found->second);
}

// The key has to be in the form ItemKey gives. The pointer holds until the next Load rebuilds
// byKey_.
const std::vector<uint32_t>* ProjectIndex::ItemsNamed(std::string_view key) const {
  const auto found = byKey_.find(std::string(key));
  return found == byKey_.end() ? nullptr : &found->second;
}

const RunFigures* ProjectIndex::Figures(uint32_t file, std::string_view labelName) const {
  WaitForTrace();
  if (file >= files_.size()) return nullptr;
  const auto found = figures_.find(FiguresKey(files_[file].name, labelName));
  // A procedure without calls in the run is answered like an unknown one. The pointer goes stale
  // when ReadTrace clears figures_.
  return found == figures_.end() || found->second.calls == 0 ? nullptr : &found->second;
}

bool ProjectIndex::IsExcluded(uint32_t file, const SourceProcedure& procedure) const {
  if (file >= files_.size()) return false;
  return IsExceptedFile(session_.ExceptionEvents, files_[file].name, kind_.IsVB56()) ||
         IsExceptedProcedure(session_.ExceptionEvents, files_[file].name, procedure.fromName);
}

}  // namespace lumetra::lsp
