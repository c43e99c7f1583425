#include "model/output_target.h"

#include <sys/stat.h>

#include "model/session.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

// The file an output would end up replacing: itself, or where its link points
// (a name not made yet is compared by its path).
fs::path Absolute(const fs::path& file) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(RealTarget(file), ec);
  return ec ? file : absolute.lexically_normal();
}

}  // namespace

std::string ProjectOutputRefusal(const Session& session, const fs::path& output,
                                 const std::vector<SourceEntry>& entries) {
  if (!session.HasProject() || output.empty() || IsStandardOutputName(output)) return "";
  std::vector<fs::path> files = {session.ProjectFile, session.traceFile, session.ProjectIni(),
                                 session.projectDirectory / "LUMTR96.BAS",
                                 session.projectDirectory / "LUMERR96.BAS"};
  for (const SourceEntry& entry : entries) files.push_back(entry.path);
  struct stat wanted;
  const bool exists = ::stat(output.c_str(), &wanted) == 0;
  const fs::path path = Absolute(output);
  for (const fs::path& file : files) {
    struct stat st;
    const bool same = exists ? ::stat(file.c_str(), &st) == 0 && st.st_dev == wanted.st_dev &&
                                   st.st_ino == wanted.st_ino
                             : Absolute(file) == path;
    if (same) return output.string() + " Is A File Of The Project; The Report Would Replace It.";
  }
  return "";
}

std::string ProjectOutputRefusal(const Session& session, const fs::path& output) {
  if (!session.HasProject()) return "";
  std::vector<SourceEntry> entries;
  try {
    EntryFilter all;
    all.skipTraceModule = false;
    entries = ReadSourceEntries(session.ProjectFile, all);
  } catch (const VBError&) {
    // No project file to read: only the files named by the session are compared.
  }
  return ProjectOutputRefusal(session, output, entries);
}

}  // namespace lumetra
