#include "model/project_rewrite.h"

#include <unistd.h>

#include "model/engine_host.h"
#include "model/session.h"
#include "platform/interrupt.h"
#include "platform/line_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {
// The user is asked again after each failure; a file that stays locked however
// often the environment is told to unload ends the operation with error 75
// instead of asking for ever.
constexpr int kMaxRetriesOn75 = 5;

// An existing file with the DOS read-only attribute as Wine shows it: no write
// permission bits at all. Also true for a file we may not write (one of another
// user). The bits are looked at themselves because access() lets root write
// anything. One status call answers both questions (it runs for every file of
// every rewrite).
bool IsExistingReadOnlyFile(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kWrite =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  return (status.permissions() & kWrite) == fs::perms::none || ::access(file.c_str(), W_OK) != 0;
}

}  // namespace

bool IsReadOnlySource(const std::filesystem::path& file) { return IsExistingReadOnlyFile(file); }

bool AnyFileHas(const std::vector<std::filesystem::path>& files,
                const std::function<bool(std::string_view)>& has) {
  for (const std::filesystem::path& file : files) {
    LineReader reader(file);
    if (reader.IsBinaryForm()) continue;
    std::string_view line;
    while (reader.NextView(line))
      if (has(line)) return true;
  }
  return false;
}

void WithRetryOn75(EngineHost& host, const std::string& fileName,
                   const std::function<void()>& step) {
  for (int retries = 0;; ++retries) {
    try {
      step();
      return;
    } catch (const VBError& e) {
      if (e.Number() != vberr::kPathFileAccessError || retries >= kMaxRetriesOn75) throw;
      if (!host.vb.UnloadApplicationAndProceed(fileName)) throw;
    }
  }
}

bool AnySourceToRewrite(const LoadedProject& project, EntryFilter filter, const EntrySkip& skip) {
  for (const SourceEntry& entry : project.Entries(filter)) {
    if ((skip && skip(entry)) || IsExistingReadOnlyFile(entry.path)) continue;
    try {
      if (!LineReader(entry.path).IsBinaryForm()) return true;
    } catch (const VBError&) {
      return true;  // the rewrite itself reports what is wrong with it
    }
  }
  return false;
}

RewriteCounts ForEachSourceFile(const LoadedProject& project, EngineHost& host, EntryFilter filter,
                                const LineTransform& transform, const EntrySkip& skip) {
  RewriteCounts counts;
  const std::vector<SourceEntry> entries = project.Entries(filter);
  const int total = static_cast<int>(entries.size());
  int done = 0;
  // The rewrites reach the disk in one flush at the end; Ctrl-C or SIGTERM stops
  // the loop between two files, the files done so far in place.
  DurableBatch batch;
  InterruptibleWork interruptible;
  for (const SourceEntry& entry : entries) {
    ThrowIfInterrupted(done, total);
    ++done;
    if (skip && skip(entry)) {
      ++counts.filesSkipped;
      continue;
    }
    if (IsExistingReadOnlyFile(entry.path)) {
      ++counts.filesSkipped;
      counts.readOnly.push_back(entry.name);
      counts.readOnlyPaths.push_back(entry.path);
      continue;
    }
    bool rewritten = false;
    host.user.FileConcerned(entry.path.string());
    try {
      WithRetryOn75(host, entry.name, [&] {
        LineReader reader(entry.path);
        if (reader.IsBinaryForm()) return;
        SafeRewriter writer(entry.path, reader.Style());
        transform(entry, reader, writer);
        writer.Commit();
        rewritten = true;
      });
    } catch (const OperationInterrupted&) {
      throw OperationInterrupted(done - 1, total);  // this file is left as it was
    }
    host.user.FileConcerned({});
    if (rewritten) {
      ++counts.filesRewritten;
      if (FindNoCase(entry.line, "LUMTR96.BAS") != std::string::npos ||
          FindNoCase(entry.line, "LUMERR96.BAS") != std::string::npos)
        ++counts.programModulesRewritten;
    } else {
      ++counts.filesSkipped;  // a form not saved as text
      ++counts.binaryForms;
    }
    host.run.LetEventsRun();
  }
  batch.Finish();
  return counts;
}

}  // namespace lumetra
