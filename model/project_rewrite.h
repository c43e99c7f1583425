// The source-file iteration of every add and remove operation: the project file's
// source entries in order, read-only files skipped, binary forms left untouched,
// each rewritten through a SafeRewriter (platform/safe_rewrite.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/loaded_project.h"
#include "model/project_file.h"
#include "platform/line_file.h"
#include "platform/safe_rewrite.h"

namespace lumetra {

class EngineHost;
struct Session;

struct RewriteCounts {
  int filesRewritten = 0;
  int programModulesRewritten = 0;    // LUMTR96.BAS, LUMERR96.BAS (also in filesRewritten)
  int filesSkipped = 0;               // read-only, binary form or excepted
  std::vector<std::string> readOnly;  // the read-only files skipped, as listed
  std::vector<std::filesystem::path> readOnlyPaths;  // and where they are
  int binaryForms = 0;
};

// A source the operations skip: an existing file with no write permission bits
// (the DOS read-only attribute as Wine shows it), or one we may not write.
bool IsReadOnlySource(const std::filesystem::path& file);

// Whether any of the files holds a line for which has(line) is true (a removal asks
// whether a read-only file it skipped still calls a module).
bool AnyFileHas(const std::vector<std::filesystem::path>& files,
                const std::function<bool(std::string_view)>& has);

// transform(entry, reader, writer) copies or changes every line of one file.
// A VBError 75 (file held open) on a file goes to host.vb.UnloadApplicationAndProceed;
// when it answers true the file's rewrite is tried again from its start, otherwise
// the VBError is rethrown (every file is then either old or new). Other errors are
// thrown to the caller. Events run after every file. skip(entry), when given, is
// asked first, before the read-only test: true leaves the file unopened (a file
// the operation excepts).
using LineTransform = std::function<void(const SourceEntry&, LineReader&, SafeRewriter&)>;
using EntrySkip = std::function<bool(const SourceEntry&)>;
RewriteCounts ForEachSourceFile(const LoadedProject& project, EngineHost& host, EntryFilter filter,
                                const LineTransform& transform, const EntrySkip& skip = {});

// One file's rewrite for ForEachSourceFileInParallel: a fresh object per file (and
// per retry), so that nothing it counts is shared with another file.
class FileRewrite {
 public:
  virtual ~FileRewrite() = default;
  // Copies or changes every line, on a worker thread: touches nothing but this
  // object, the reader, the writer and what is only read while the loop runs.
  virtual void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) = 0;
  // On the calling thread, in file order, when the file's turn comes and its
  // rewrite succeeded: shows the progress its lines made (before the commit).
  virtual void ShowProgress() {}
  // On the calling thread, in file order, once the file is committed: its counts
  // join the operation's.
  virtual void Done(const SourceEntry& entry) = 0;
};
// make(index): the rewrite of the entry at index in the filter's entries.
using FileRewriteMaker = std::function<std::unique_ptr<FileRewrite>(size_t index)>;

// ForEachSourceFile with the files read, changed and written on worker threads
// (platform/parallel.h), a bounded number ahead of the calling thread, which takes
// them in file order: the host hears of each file, its progress, its error and
// its retry as the one-file-after-another loop tells them, an error stops the
// loop at that file (those after it are never committed), and the commits go
// into one batch. skip is asked for every entry, in order, before the first file
// is read. For rewrites whose files do not depend on one another.
RewriteCounts ForEachSourceFileInParallel(const LoadedProject& project, EngineHost& host,
                                          EntryFilter filter, const FileRewriteMaker& make,
                                          const EntrySkip& skip = {});

// Whether ForEachSourceFile with these arguments would rewrite any file: an entry
// that is not skipped, not read-only and not a form saved in binary form. An add
// that would change no source writes nothing at all (no module, no entry).
bool AnySourceToRewrite(const LoadedProject& project, EntryFilter filter,
                        const EntrySkip& skip = {});

// Runs step (a whole-file action such as a project-file rewrite) with the same
// retry rule for error 75.
void WithRetryOn75(EngineHost& host, const std::string& fileName,
                   const std::function<void()>& step);

}  // namespace lumetra
