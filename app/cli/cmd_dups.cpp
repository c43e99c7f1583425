// lumetra-cli dups DIR [--ext VBX] [--mark latest|duplicates] [--list FILE] [--json]
//                      [--move-marked|--move-unmarked TARGET]
//                      [--rename-marked|--rename-unmarked EXT] [--overwrite] [--dry-run]
// The duplicate files manager from a shell: searches DIR for files of one extension
// found in more than one directory, marks them by rule, prints the list (or one JSON
// document), writes the listing file, then moves or renames the marked or unmarked
// copies. --dry-run prints every move or rename it would make and changes nothing.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/command_registry.h"
#include "duplicates/duplicate_actions.h"
#include "duplicates/duplicate_list.h"
#include "duplicates/duplicate_listing.h"
#include "duplicates/duplicate_search.h"
#include "duplicates/duplicates_json.h"
#include "model/engine_host.h"
#include "platform/vb_error.h"

namespace fs = std::filesystem;

namespace lumetra::cli {

namespace {

// Messages as the CLI shows them; with --json every one goes to stderr so that
// stdout holds the document alone. Questions are answered Yes.
class DupsHost : public NoProgress,
                 public UserMessages,
                 public NoVbEnvironment,
                 public NoMainWindow,
                 public EngineHost {
 public:
  // EngineHost is the last base, so the four interfaces it is handed, all this same object, are
  // already constructed.
  explicit DupsHost(bool json) : EngineHost(*this, *this, *this, *this), json_(json) {}
  void FileConcerned(const std::string&) override {}
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override {
    const bool problem = icon == MsgIcon::Critical || icon == MsgIcon::Exclamation;
    if (problem)
      PrintError(text);
    else
      PrintText(json_ ? stderr : stdout, text);
    // Nothing waits for input: a button set with a Yes gets Yes, every other set gets OK.
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                              : MsgAnswer::OK;
  }
  // The stream for result lines, which must stay out of stdout when that holds the JSON document.
  std::FILE* Out() const { return json_ ? stderr : stdout; }

 private:
  bool json_;
};

// What the command line asked for. An empty mark or listFile means that step is skipped, and
// subject and actionArgument count only once action is not None.
struct Options {
  std::string directory;
  // The option table at the end states this default separately as VBX, so a change here has to be
  // made there too.
  std::string extension = kSearchExtensions[0];
  std::string mark;  // "", "latest", "duplicates"
  std::string listFile;
  bool json = false;
  enum class Action { None, Move, Rename } action = Action::None;
  Subject subject = Subject::Marked;
  std::string actionArgument;
  bool overwrite = false;
  bool dryRun = false;
};

// false: a usage error, already reported.
bool Parse(const CliArgs& args, Options& o) {
  // Takes the argument after the option, whatever it looks like, and moves i onto it so that the
  // loop goes on behind it. With --ext DLL C:, i goes from 0 to 1 here and the loop then reads
  // index 2.
  auto value = [&](size_t& i, std::string& into) {
    if (i + 1 >= args.size()) {
      PrintError(args[i] + " needs a value");
      return false;
    }
    into = args[++i];
    return true;
  };
  // One run has one action and one argument for it, so --move-marked A --rename-unmarked OLD is
  // refused at the second option.
  auto action = [&](size_t& i, Options::Action a, Subject s) {
    if (o.action != Options::Action::None) {
      PrintError("only one move or rename per run");
      return false;
    }
    o.action = a;
    o.subject = s;
    return value(i, o.actionArgument);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool ok = true;
    if (a == "--ext") {
      ok = value(i, o.extension);
    } else if (a == "--mark") {
      ok = value(i, o.mark);
      if (ok && o.mark != "latest" && o.mark != "duplicates") {
        PrintError("--mark takes latest or duplicates, not " + o.mark);
        ok = false;
      }
    } else if (a == "--list") {
      ok = value(i, o.listFile);
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--move-marked") {
      ok = action(i, Options::Action::Move, Subject::Marked);
    } else if (a == "--move-unmarked") {
      ok = action(i, Options::Action::Move, Subject::Unmarked);
    } else if (a == "--rename-marked") {
      ok = action(i, Options::Action::Rename, Subject::Marked);
    } else if (a == "--rename-unmarked") {
      ok = action(i, Options::Action::Rename, Subject::Unmarked);
    } else if (a == "--overwrite") {
      o.overwrite = true;
    } else if (a == "--dry-run") {
      o.dryRun = true;
    } else if (a.rfind("--", 0) == 0) {
      // Has to stay behind the known options and ahead of the operand branches, or a mistyped
      // option would be taken for DIR.
      PrintError("unknown option " + a);
      ok = false;
    } else if (o.directory.empty()) {
      o.directory = a;
    } else {
      // A second operand gets no message of its own; like a missing DIR, it only leads to the
      // usage error in RunDups.
      ok = false;
    }
    if (!ok) return false;
  }
  return !o.directory.empty();
}

// Gives back the exit status, so a caller can return it directly.
int ReportFailure(const ActionOutcome& outcome) {
  PrintError("Error " + std::to_string(outcome.errorNumber) + ": " + outcome.errorText);
  return 1;
}

// Called before the outcome is tested for failure, so changes recorded up to an error are still
// shown. A dry run puts "would " in front, as in "would move A -> B".
void PrintChanges(std::FILE* out, const ActionOutcome& outcome, const char* verb, bool dry) {
  for (const PlannedChange& c : outcome.changes)
    OutfTo(out, "%s%s %s -> %s\n", dry ? "would " : "", verb, c.from.c_str(), c.to.c_str());
}

// Works in a fixed order: search, mark, print, write the listing file, then move or rename. Marks
// have to be set before the rest, since the printed list shows them and the action picks its files
// by them. Any failure ends the run with 1, and a step already finished is not undone here.
int RunDups(const CliArgs& args) {
  Options o;
  if (!Parse(args, o)) {
    return UsageError();
  }
  DupsHost host(o.json);
  // Made absolute once, so messages, JSON document and listing file all name the same full path.
  const fs::path start = fs::absolute(o.directory);
  SearchResult found;
  try {
    found = SearchFiles(start, o.extension, host);
  } catch (const VBError& e) {
    PrintError(start.string() + ": " + e.what());
    return 1;
  }
  // Skipped directories are a warning, not a failure: the run goes on with what was found, and the
  // JSON document is given the count as well.
  if (found.directoriesSkipped > 0)
    PrintError(std::to_string(found.directoriesSkipped) +
               " directories could not be read and were skipped");
  // The files are moved out of found here; afterwards only its directoriesSkipped is still used.
  DuplicateList list = DuplicateList::FromSearch(std::move(found.files), host);
  if (o.mark == "latest") list.MarkLatest();
  if (o.mark == "duplicates") list.MarkDuplicates();

  if (o.json) {
    const std::string doc =
        DuplicatesJson(list, start.string(), o.extension, found.directoriesSkipped);
    // Written directly and not through Out, so the encoding chosen for standard output is not
    // applied to the document.
    std::fwrite(doc.data(), 1, doc.size(), stdout);
  } else if (list.Empty()) {
    Out("No Duplicate Files Found\n");
  } else {
    std::string text;
    for (size_t i = 0; i < list.Count(); ++i) {
      // Both prefixes are two characters wide, which keeps marked and unmarked names in one
      // column.
      text += list.Marked(i) ? "* " : "  ";
      text += list.Displayed(i);
      text += '\n';
    }
    text += list.FormatCaption(list.MarkedSize()) + "\n";
    Out(text);  // file names as the disk has them, in the output encoding
  }
  // No duplicates is a success. It ends the run before the listing file is written and before the
  // action's argument is checked.
  if (list.Empty()) return 0;

  if (!o.listFile.empty()) {
    const fs::path file = fs::absolute(o.listFile);
    try {
      const size_t lines = WriteListingFile(list, ListingChoice{}, start.string(), DateTime::Now(),
                                            file, OutEncoding());
      // The confirmation follows the host's stream, so --json together with --list still leaves
      // stdout to the document.
      OutfTo(host.Out(), "Printed %zu Lines To %s.\n", lines, file.c_str());
    } catch (const VBError& e) {
      PrintError(e.what());
      return 1;
    }
  }

  if (o.action == Options::Action::None) return 0;
  if (!ConfirmSubject(list, o.subject, host)) return 1;
  if (o.action == Options::Action::Move) {
    MoveRequest request;
    request.targetDirectory = fs::absolute(o.actionArgument);
    request.overwrite = o.overwrite;
    request.dryRun = o.dryRun;
    std::error_code ec;
    // Tested before anything is moved, in a dry run too, so a dry run also reports a missing
    // target. The ec form keeps a path that cannot be examined from throwing; it is reported as
    // not found.
    if (!fs::is_directory(request.targetDirectory, ec)) {
      PrintError(request.targetDirectory.string() + ": " + VBErrorText(vberr::kPathNotFound));
      return 1;
    }
    const ActionOutcome outcome = MoveDuplicates(list, o.subject, request, host);
    PrintChanges(host.Out(), outcome, "move", o.dryRun);
    if (outcome.Failed()) return ReportFailure(outcome);
    // The same count is worded by mode: with three files done it reads "Moved 3 Files." or, in a
    // dry run, "Would Move 3 Files."
    OutfTo(host.Out(), "%s %zu Files.\n", o.dryRun ? "Would Move" : "Moved", outcome.done);
    return 0;
  }
  RenameRequest request;
  request.newExtension = o.actionArgument;
  // The check and the rename get the extension that was searched for along with the new one.
  request.searchExtension = o.extension;
  request.overwrite = o.overwrite;
  request.dryRun = o.dryRun;
  // An empty text means the new extension is accepted. Any other text is the reason for refusal
  // and ends the run before a file is renamed.
  const std::string refused = CheckNewExtension(request);
  if (!refused.empty()) {
    PrintError(refused);
    return 1;
  }
  const ActionOutcome outcome = RenameDuplicates(list, o.subject, request, host);
  PrintChanges(host.Out(), outcome, "rename", o.dryRun);
  if (outcome.Failed()) return ReportFailure(outcome);
  OutfTo(host.Out(), "%s %zu Files.\n", o.dryRun ? "Would Rename" : "Renamed", outcome.done);
  return 0;
}

// Parse does not read this table but compares the option names itself, so a new option needs an
// entry here and a branch there. An entry whose second field is nullptr is a plain switch; the
// others name the value they take.
const CliCommand kDups{
    "dups",
    "DIR",
    {{"--ext", "EXT", nullptr, "VBX", "the extension searched for, such as DLL, EXE or HLP"},
     {"--mark", "RULE", "latest|duplicates", nullptr,
      "mark the latest copy of each file, or every copy but the latest"},
     {"--list", "FILE", nullptr, nullptr, "write the listing into FILE"},
     {"--json", nullptr, nullptr, nullptr, "the list as one JSON document on stdout"},
     {"--move-marked", "TARGET", nullptr, nullptr, "move the marked copies into TARGET"},
     {"--move-unmarked", "TARGET", nullptr, nullptr, "move the unmarked copies into TARGET"},
     {"--rename-marked", "EXT", nullptr, nullptr, "give the marked copies the extension EXT"},
     {"--rename-unmarked", "EXT", nullptr, nullptr, "give the unmarked copies the extension EXT"},
     {"--overwrite", nullptr, nullptr, nullptr, "a move or rename replaces a file in its way"},
     {"--dry-run", nullptr, nullptr, nullptr,
      "print every move or rename it would make and change nothing"}},
    "files of one extension in several directories: list, mark, move, rename",
    RunDups};

}  // namespace

}  // namespace lumetra::cli
