#include "app/cli/cli_host.h"

#include <cstdio>

#include "app/cli/cli_output.h"
#include "app/cli/command_registry.h"
#include "idelink/ide_link.h"
#include "platform/cp1252.h"
#include "platform/vb_error.h"

namespace lumetra::cli {

void PrintText(std::FILE* to, const std::string& text) {
  // Names out of project files are Windows-1252 bytes; the terminal reads UTF-8.
  std::string out = NormaliseLineBreaks(text);
  if (out.empty() || out.back() != '\n') out += '\n';
  if (to == stdout)
    Out(out);
  else
    Err(out);
}

void PrintError(const std::string& text) {
  const CliCommand* command = Options().command;
  PrintText(stderr, std::string("lumetra-cli: ") +
                        (command ? command->name + std::string(": ") : "") + text);
}

int Fail(const std::string& text) {
  PrintError(text);
  return 1;
}

CliHost::CliHost() : EngineHost(*this, *this, *this, *this) {}

void CliHost::Progress(int percent) {
  const CliCommand* command = Options().command;
  ShowProgress(command ? command->name : "", percent);
}
CliHost::~CliHost() = default;

MsgAnswer CliHost::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                           SoundType sound) {
  const bool question = buttons != MsgButtons::OK;
  const bool problem = icon == MsgIcon::Critical || icon == MsgIcon::Exclamation ||
                       sound == SoundType::Fatal || question;
  if (!problem) {
    PrintText(stdout, text);
  } else if (!fileConcerned_.empty() && text.rfind(fileConcerned_, 0) != 0) {
    // "Error 70 In ADDCODE.FRM(AddtraceCode)" names the program's module, not the
    // user's file: the file being read or written comes first, and only there.
    PrintError(FileFirst(fileConcerned_, text));
  } else {
    PrintError(text);
  }
  if (!question) return MsgAnswer::OK;

  CliOptions& options = Options();
  if (options.answer == CliOptions::Answer::None) {
    // A shell has no one to ask: guessing Yes could create or overwrite what the
    // user never meant to.
    ++options.questionsRefused;
    PrintError("this question needs an answer: give --yes or --no");
  }
  const bool yes = options.answer == CliOptions::Answer::Yes;
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return yes ? MsgAnswer::Yes : MsgAnswer::No;
    case MsgButtons::OKCancel:
      return yes ? MsgAnswer::OK : MsgAnswer::Cancel;
    case MsgButtons::RetryCancel:
      // Retried a few times at most: nobody changes anything between the tries.
      return yes && ++retries_ <= 3 ? MsgAnswer::Retry : MsgAnswer::Cancel;
    case MsgButtons::OK:
      break;
  }
  return MsgAnswer::Cancel;
}

void CliHost::AttachSession(Session& session) {
  session_ = &session;
  ide_.reset();  // the link keeps the session it was made with
}

IdeLink* CliHost::Ide() {
  if (!Options().ide) return nullptr;
  if (!ide_) {
    ide_ = MakeIdeLink(*session_);
    ide_->SetStatusSink([](const std::string& awaited) {
      if (!awaited.empty()) PrintError(awaited);
    });
  }
  return ide_.get();
}

void CliHost::EndRun() {
  if (IdeLink* ide = Ide()) (void)ide->KillVBApplication();
}

bool CliHost::EndRunBeforeChanges() {
  IdeLink* ide = Ide();
  if (!ide) return true;
  while (!ide->KillVBApplication()) {
    if (Message(kStillRunningText, MsgButtons::RetryCancel, MsgIcon::Exclamation,
                SoundType::Warning) != MsgAnswer::Retry) {
      PrintError("Nothing was changed.");
      return false;
    }
  }
  return true;
}

void CliHost::ReloadAfterChanges() {
  IdeLink* ide = Ide();
  if (ide && !ide->ReloadCurrentProject()) {
    PrintError(kNotReopenedText);
  }
}

bool CliHost::UnloadApplicationAndProceed(const std::string& fileName) {
  // The environment holds the file while the traced program runs: end the run and
  // try once more. A file still held after that is held by something else.
  if (IdeLink* ide = Ide(); ide && unloadTried_.insert(fileName).second) {
    PrintError(
        "Visual Basic Has The Current Project's Source Files Open. Lumetra Will Unload "
        "The Current Project, Complete This Operation, Then Reload The Project Into The "
        "Visual Basic Environment.");
    return EndRunBeforeChanges();
  }
  PrintError(fileName + " is held open by another program; nothing more was changed.");
  return false;
}

}  // namespace lumetra::cli
