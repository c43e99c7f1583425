// What the action buttons do with the marked or the unmarked copies of a result:
// the checks before an action, moving them into one directory, renaming their
// extension. Each run goes through the items as the list shows them, reports
// progress through the host, and stops at the first failure with the items
// already handled left handled (and the list saying where they are now).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace lumetra {

class DuplicateList;
class EngineHost;

enum class Subject { Marked, Unmarked };

// Whether item i is acted on for this subject.
bool TakesPart(const DuplicateList& list, size_t i, Subject subject);

// The checks of the action buttons: for the marked copies "No Marked Files." when
// none is marked; for the unmarked ones "No Unmarked Files." when all are marked
// and the question "All Files Are Unmarked. Proceed?" when none is. false: stop.
bool ConfirmSubject(const DuplicateList& list, Subject subject, EngineHost& host);

struct PlannedChange {
  std::filesystem::path from, to;
};

struct ActionOutcome {
  size_t done = 0;                     // files moved or renamed (or, dry, that would be)
  std::vector<PlannedChange> changes;  // every change made (or, dry, that would be made)
  int errorNumber = 0;                 // VB error that ended the run; 0 = none
  std::string errorText;
  bool Failed() const { return errorNumber != 0; }
};

// The name a copy gets in the target when its own name is taken there and
// overwriting is off: the last character replaced by the number one higher than
// its own value (a letter counts as 0): "THREED.VBX" -> "THREED.VB1", "THREED.VB2", ...
std::string NumberedName(const std::string& name, int step);

struct MoveRequest {
  std::filesystem::path targetDirectory;
  bool overwrite = false;
  bool dryRun = false;  // nothing changes; changes lists what would happen
};

// Moves the copies of the subject, from the last item to the first, into the
// target directory. A copy already there is left alone. The list's items follow
// their files.
ActionOutcome MoveDuplicates(DuplicateList& list, Subject subject, const MoveRequest& request,
                             EngineHost& host);

struct RenameRequest {
  std::string newExtension;     // as typed
  std::string searchExtension;  // the extension the search was for
  bool overwrite = false;
  bool dryRun = false;
};

// The messages of a new extension refused: "No New Extention Entered.",
// "Source And Target File Extensions May Not Be The Same.", or one for an extension
// that would name another directory. "" when it is accepted.
std::string CheckNewExtension(const RenameRequest& request);

// The name with the extension of its file name replaced (or appended after a "."
// when it has none).
std::string ReplaceExtension(const std::string& name, const std::string& extension);

// Renames the extension of the copies of the subject, first item to last. The
// caller checks the request first (CheckNewExtension).
ActionOutcome RenameDuplicates(const DuplicateList& list, Subject subject,
                               const RenameRequest& request, EngineHost& host);

}  // namespace lumetra
