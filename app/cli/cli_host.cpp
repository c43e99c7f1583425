#include "app/cli/cli_host.h"

#include <cstdio>

#include "app/cli/command_registry.h"
#include "idelink/ide_link.h"

namespace lumetra::cli {

void PrintText(std::FILE* to, const std::string& text) {
  std::string out = NormaliseLineBreaks(text);
  if (out.empty() || out.back() != '\n') out += '\n';
  std::fputs(out.c_str(), to);
}

CliHost::CliHost() = default;
CliHost::~CliHost() = default;

MsgAnswer CliHost::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                           SoundType sound) {
  ++messagesShown;
  const bool problem =
      icon == MsgIcon::Critical || icon == MsgIcon::Exclamation || sound == SoundType::Fatal;
  if (problem) ++errorsShown;
  PrintText(problem ? stderr : stdout, text);
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgAnswer::Yes;
    case MsgButtons::OKCancel:
      return MsgAnswer::OK;
    case MsgButtons::RetryCancel:
      return MsgAnswer::Cancel;
    case MsgButtons::OK:
      break;
  }
  return MsgAnswer::OK;
}

void CliHost::AttachSession(Session& session) {
  session_ = &session;
  ide_.reset();  // the link keeps the session it was made with
}

IdeLink* CliHost::Ide() {
  if (!Options().ide) return nullptr;
  if (!ide_) ide_ = MakeIdeLink(*session_);
  return ide_.get();
}

void CliHost::KillVBApplication() {
  if (IdeLink* ide = Ide()) ide->KillVBApplication();
}

void CliHost::ReloadCurrentProject() {
  if (IdeLink* ide = Ide()) ide->ReloadCurrentProject();
}

bool CliHost::UnloadApplicationAndProceed(const std::string& fileName) {
  // The environment holds the file while the traced program runs: end the run and
  // try once more. A file still held after that is held by something else.
  if (IdeLink* ide = Ide(); ide && unloadTried_.insert(fileName).second) {
    PrintText(stderr,
              "Visual Basic Has The Current Project's Source Files Open. Lumetra Will Unload "
              "The Current Project, Complete This Operation, Then Reload The Project Into The "
              "Visual Basic Environment.");
    ide->KillVBApplication();
    return true;
  }
  std::fprintf(stderr, "%s is held open by another program; nothing more was changed.\n",
               fileName.c_str());
  ++errorsShown;
  return false;
}

}  // namespace lumetra::cli
