// Message boxes with the program's title, and the system sounds before them. The
// desktop program shows them with Qt (platform/gui); the CLI prints them; tests use
// tests/fakes/scripted_messages.h, which records every text and gives set answers.
#pragma once

#include <string>
#include <vector>

namespace lumetra {

inline constexpr const char* kProgramTitle = "Lumetra 96 - Visual Basic Programmer's Utility";

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry };

// MakeSound's kinds: 0 question ("SystemAsterisk"), 1 warning ("SystemExclamation"),
// 2 fatal ("SystemHand"), 3 default ("SystemDefault").
enum class SoundType { Question = 0, Warning = 1, Fatal = 2, Default = 3 };

class MessageService {
 public:
  virtual ~MessageService() = default;
  // MsgBox. The text's line breaks may be CR, LF, CR LF or LF CR; each is one break.
  virtual MsgAnswer Show(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                         MsgIcon icon = MsgIcon::None,
                         const std::string& title = kProgramTitle) = 0;
  // MakeSound: played asynchronously, only while Windows sounds are on.
  virtual void Sound(SoundType type) = 0;
  void SetSoundsOn(bool on) { soundsOn_ = on; }
  bool SoundsOn() const { return soundsOn_; }

 protected:
  bool soundsOn_ = true;
};

// Normalises CR, LF, CR LF and LF CR to "\n" for display or printing.
std::string NormaliseLineBreaks(const std::string& text);

}  // namespace lumetra
