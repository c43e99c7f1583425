#include "model/project_rewrite.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "model/engine_host.h"
#include "model/session.h"
#include "platform/interrupt.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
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
  for (const SourceEntry& entry : project.Taken(filter)) {
    if ((skip && skip(entry)) || IsExistingReadOnlyFile(entry.path)) continue;
    try {
      if (!LineReader(entry.path).IsBinaryForm()) return true;
    } catch (const VBError&) {
      return true;  // the rewrite itself reports what is wrong with it
    }
  }
  return false;
}

namespace {

// The serial transform as a FileRewrite: it runs on the calling thread and tells
// the host itself.
class TransformOnCaller : public FileRewrite {
 public:
  explicit TransformOnCaller(const LineTransform& transform) : transform_(transform) {}
  void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) override {
    transform_(entry, reader, writer);
  }
  void Done(const SourceEntry&) override {}

 private:
  const LineTransform& transform_;
};

// What a worker made of one entry before its turn.
struct MadeFile {
  enum class Kind { Skipped, ReadOnly, BinaryForm, Written, Failed };
  Kind kind = Kind::Skipped;
  std::unique_ptr<FileRewrite> rewrite;
  std::unique_ptr<SafeRewriter> writer;  // its text written, not yet committed
  std::exception_ptr error;
};

void MakeFile(size_t index, const SourceEntry& entry, bool skipped, const FileRewriteMaker& make,
              MadeFile& made) {
  made.writer.reset();  // a slot's earlier file, never committed, loses its work file
  made.rewrite.reset();
  made.error = nullptr;
  made.kind = MadeFile::Kind::Skipped;
  if (skipped) return;
  if (IsExistingReadOnlyFile(entry.path)) {
    made.kind = MadeFile::Kind::ReadOnly;
    return;
  }
  try {
    LineReader reader(entry.path);
    if (reader.IsBinaryForm()) {
      made.kind = MadeFile::Kind::BinaryForm;
      return;
    }
    made.rewrite = make(index);
    // Work files made on several threads in one directory would queue for it in
    // the kernel: the thread that commits makes each one.
    made.writer =
        std::make_unique<SafeRewriter>(entry.path, reader.Style(), WorkFileMade::WhenWritten);
    made.rewrite->Run(entry, reader, *made.writer);
    made.kind = MadeFile::Kind::Written;
  } catch (...) {
    made.writer.reset();
    made.kind = MadeFile::Kind::Failed;
    made.error = std::current_exception();
  }
}

// The loop both forms share. With workers, each file is made ahead by MakeFile
// and taken here in order; without, each is made here when its turn comes.
RewriteCounts RewriteFiles(const LoadedProject& project, EngineHost& host, EntryFilter filter,
                           const FileRewriteMaker& make, const EntrySkip& skip, bool parallel) {
  RewriteCounts counts;
  const std::vector<SourceEntry> entries = project.Entries(filter);
  const int total = static_cast<int>(entries.size());
  std::vector<char> skipped;
  if (parallel && skip) {
    skipped.reserve(entries.size());
    for (const SourceEntry& entry : entries) skipped.push_back(skip(entry) ? 1 : 0);
  }
  const auto isSkipped = [&](size_t i) {
    if (!parallel) return skip && skip(entries[i]);
    return !skipped.empty() && skipped[i] != 0;
  };
  int done = 0;
  // The rewrites reach the disk in one flush at the end; Ctrl-C or SIGTERM stops
  // the loop between two files, the files done so far in place. Declared before
  // the pipeline: files made ahead but never committed are gone before the batch
  // puts the committed ones in place.
  DurableBatch batch;
  InterruptibleWork interruptible;
  std::optional<OrderedRuns<MadeFile>> pipeline;
  if (parallel && !entries.empty()) {
    batch.Reserve(entries.size());
    pipeline.emplace(
        [&](size_t i, MadeFile& made) {
          MakeFile(i, entries[i], !skipped.empty() && skipped[i] != 0, make, made);
        },
        entries.size());
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const SourceEntry& entry = entries[i];
    MadeFile* made = pipeline ? pipeline->Next() : nullptr;
    ThrowIfInterrupted(done, total);
    ++done;
    if (made ? made->kind == MadeFile::Kind::Skipped : isSkipped(i)) {
      ++counts.filesSkipped;
      continue;
    }
    if (made ? made->kind == MadeFile::Kind::ReadOnly : IsExistingReadOnlyFile(entry.path)) {
      ++counts.filesSkipped;
      counts.readOnly.push_back(entry.name);
      counts.readOnlyPaths.push_back(entry.path);
      continue;
    }
    bool rewritten = false;
    host.user.FileConcerned(entry.path.string());
    try {
      WithRetryOn75(host, entry.name, [&] {
        if (made != nullptr) {
          // The first try is the one made ahead; a retry runs here.
          MadeFile& ahead = *std::exchange(made, nullptr);
          if (ahead.kind == MadeFile::Kind::Failed) std::rethrow_exception(ahead.error);
          if (ahead.kind == MadeFile::Kind::BinaryForm) return;
          ahead.rewrite->ShowProgress();
          ahead.writer->Commit();
          ahead.writer.reset();  // its buffers go now, not when the slot takes a new run
          ahead.rewrite->Done(entry);
          ahead.rewrite.reset();
          rewritten = true;
          return;
        }
        LineReader reader(entry.path);
        if (reader.IsBinaryForm()) return;
        const std::unique_ptr<FileRewrite> rewrite = make(i);
        SafeRewriter writer(entry.path, reader.Style());
        rewrite->Run(entry, reader, writer);
        rewrite->ShowProgress();
        writer.Commit();
        rewrite->Done(entry);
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

}  // namespace

RewriteCounts ForEachSourceFile(const LoadedProject& project, EngineHost& host, EntryFilter filter,
                                const LineTransform& transform, const EntrySkip& skip) {
  const FileRewriteMaker make = [&](size_t) {
    return std::make_unique<TransformOnCaller>(transform);
  };
  return RewriteFiles(project, host, filter, make, skip, false);
}

RewriteCounts ForEachSourceFileInParallel(const LoadedProject& project, EngineHost& host,
                                          EntryFilter filter, const FileRewriteMaker& make,
                                          const EntrySkip& skip) {
  return RewriteFiles(project, host, filter, make, skip, true);
}

}  // namespace lumetra
