#include "duplicates/duplicate_actions.h"

#include <sys/stat.h>

#include <set>

#include "duplicates/duplicate_list.h"
#include "duplicates/file_move.h"
#include "model/engine_host.h"
#include "platform/vb_error.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

// Numbered names are tried this far; a target directory that holds them all is
// reported as holding the file already.
constexpr int kMaxNumberedNames = 9999;

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string LowerName(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void Fail(ActionOutcome& outcome, const VBError& e) {
  outcome.errorNumber = e.Number();
  outcome.errorText = e.what();
}

}  // namespace

bool TakesPart(const DuplicateList& list, size_t i, Subject subject) {
  return list.Marked(i) == (subject == Subject::Marked);
}

bool ConfirmSubject(const DuplicateList& list, Subject subject, EngineHost& host) {
  if (subject == Subject::Marked) {
    if (list.MarkedCount() == 0) {
      host.user.Message("No Marked Files.", MsgButtons::OK, MsgIcon::None, SoundType::Question);
      return false;
    }
    return true;
  }
  if (list.MarkedCount() == list.Count()) {
    host.user.Message("No Unmarked Files.", MsgButtons::OK, MsgIcon::None, SoundType::Question);
    return false;
  }
  if (list.MarkedCount() == 0)
    return host.user.Message("All Files Are Unmarked. Proceed?", MsgButtons::YesNo,
                             MsgIcon::Question, SoundType::Question) == MsgAnswer::Yes;
  return true;
}

std::string NumberedName(const std::string& name, int step) {
  if (name.empty()) return std::to_string(step);
  const char last = name.back();
  const int value = (last >= '0' && last <= '9') ? last - '0' : 0;
  return name.substr(0, name.size() - 1) + std::to_string(value + step);
}

ActionOutcome MoveDuplicates(DuplicateList& list, Subject subject, const MoveRequest& request,
                             EngineHost& host) {
  ActionOutcome outcome;
  ProgressMeter meter(host.run);
  const std::string target = WithSlash(request.targetDirectory.string());
  // Names this run has put into the target: a later copy of the same name never
  // replaces one of them, even with overwriting on, since both are files the
  // user meant to keep.
  std::set<std::string> placed;
  // The target's names in lower case: to a DOS program "THREED.VBX" and "threed.vbx"
  // are one name, so neither may be taken by a copy of the other.
  std::set<std::string> taken;
  std::error_code ec;
  for (fs::directory_iterator it(request.targetDirectory, ec), end; !ec && it != end;
       it.increment(ec))
    taken.insert(LowerName(it->path().filename().string()));
  const size_t count = list.Count();
  for (size_t n = 0; n < count; ++n) {
    const size_t i = count - 1 - n;
    host.run.LetEventsRun();
    if (TakesPart(list, i, subject) && !SameDirectory(list.Item(i).directory, target)) {
      const FoundFile& item = list.Item(i);
      const fs::path from = item.Path();
      try {
        for (int step = 0;; ++step) {
          if (step > kMaxNumberedNames)
            throw VBError(vberr::kFileAlreadyExists, "File already exists: " + target + item.name);
          const std::string name = step == 0 ? item.name : NumberedName(item.name, step);
          const std::string to = target + name;
          const std::string lower = LowerName(name);
          // Overwriting replaces a file of exactly this name, nothing else.
          const bool free = request.overwrite ? Exists(to) || !taken.count(lower)
                                              : !taken.count(lower) && !Exists(to);
          if (placed.count(lower) || !free) continue;
          if (!request.dryRun) {
            try {
              MoveFileSafely(from, to, request.overwrite);
            } catch (const VBError& e) {
              // Someone else took the name since it was looked at: the next one.
              if (e.Number() == vberr::kFileAlreadyExists && !request.overwrite) continue;
              throw;
            }
            list.Relocate(i, target, name);
          }
          placed.insert(lower);
          outcome.changes.push_back({from, to});
          ++outcome.done;
          break;
        }
      } catch (const VBError& e) {
        Fail(outcome, e);
        return outcome;
      }
    }
    meter.Show(static_cast<double>(n + 1) * 100.0 / static_cast<double>(count));
  }
  return outcome;
}

std::string CheckNewExtension(const RenameRequest& request) {
  if (request.newExtension.empty()) return "No New Extention Entered.";
  if (SameFileName(request.newExtension, request.searchExtension))
    return "Source And Target File Extensions May Not Be The Same.";
  // A "/" would make the new name a path into another directory.
  if (request.newExtension.find('/') != std::string::npos ||
      request.newExtension.find('\0') != std::string::npos)
    return "A File Extension May Not Contain \"/\".";
  return "";
}

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "." + extension;
  return name.substr(0, dot + 1) + extension;
}

ActionOutcome RenameDuplicates(const DuplicateList& list, Subject subject,
                               const RenameRequest& request, EngineHost& host) {
  ActionOutcome outcome;
  ProgressMeter meter(host.run);
  std::set<std::string> made;  // targets this run created: never replaced by a later one
  const size_t count = list.Count();
  for (size_t i = 0; i < count; ++i) {
    host.run.LetEventsRun();
    if (TakesPart(list, i, subject)) {
      const FoundFile& item = list.Item(i);
      const std::string from = item.directory + item.name;
      const std::string to = item.directory + ReplaceExtension(item.name, request.newExtension);
      if (from != to) {
        try {
          if (made.count(to) || (!request.overwrite && Exists(to)))
            throw VBError(vberr::kFileAlreadyExists, "File already exists: " + to);
          if (!request.dryRun) RenameFileSafely(from, to, request.overwrite);
        } catch (const VBError& e) {
          Fail(outcome, e);
          return outcome;
        }
        made.insert(to);
        outcome.changes.push_back({from, to});
        ++outcome.done;
      }
    }
    meter.Show(static_cast<double>(i + 1) * 100.0 / static_cast<double>(count));
  }
  return outcome;
}

}  // namespace lumetra
