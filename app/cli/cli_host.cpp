#include "app/cli/cli_host.h"

#include <cstdio>

namespace lumetra::cli {

void PrintText(std::FILE* to, const std::string& text) {
  std::string out = NormaliseLineBreaks(text);
  if (out.empty() || out.back() != '\n') out += '\n';
  std::fputs(out.c_str(), to);
}

MsgAnswer CliHost::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                           SoundType sound) {
  ++messagesShown;
  const bool problem = icon == MsgIcon::Critical || icon == MsgIcon::Exclamation ||
                       sound == SoundType::Fatal;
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

bool CliHost::UnloadApplicationAndProceed(const std::string& fileName) {
  std::fprintf(stderr, "%s is held open by another program; nothing more was changed.\n",
               fileName.c_str());
  ++errorsShown;
  return false;
}

}  // namespace lumetra::cli
