/*
 * Checks how errors become numbers, texts and message boxes, along with the helpers that stand in
 * for the user. An errno value turns into a Visual Basic number and text, the report text is built
 * around them, and ReportError shows it with a sound. Messages go to recording objects, so the
 * tests read back what would have been shown. Line break clean-up and progress filtering are
 * tested on their own.
 */
#include <gtest/gtest.h>

#include "model/engine_host.h"
#include "model/error_report.h"
#include "platform/message_service.h"
#include "platform/vb_error.h"
#include "tests/fakes/scripted_messages.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

// The procedure text arrives with its opening bracket and any parameters, and the report adds the
// closing one: "Update_LUMETRA_BAS (" ends up as "(Update_LUMETRA_BAS ()". The line number is
// optional and goes in front of the final full stop.
TEST(ErrorReport, Text) {
  EXPECT_EQ(ErrorReportText(53, "VBCODE.BAS", "Update_LUMETRA_BAS (", "File not found"),
            "Error 53 In VBCODE.BAS(Update_LUMETRA_BAS ()\r\nFile not found.");
  EXPECT_EQ(
      ErrorReportText(75, "LUMETRA.FRM", "UpdateGrid (RowNum As Long", "Path/File access error",
                      120),
      "Error 75 In LUMETRA.FRM(UpdateGrid (RowNum As Long)\r\nPath/File access error In Line 120.");
}

TEST(ErrorReport, ShownWithWarningSoundAndCriticalIcon) {
  ScriptedMessages messages;
  ReportError(messages, 61, "ADDCODE.FRM", "cmdCodeOperation_Click (", "Disk full", 7);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Error 61 In ADDCODE.FRM(cmdCodeOperation_Click ()\r\nDisk full In Line 7.");
  EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OK);
  EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
  EXPECT_EQ(messages.shown[0].title, kProgramTitle);
  EXPECT_EQ(messages.sounds, std::vector<SoundType>{SoundType::Warning});

  // Turning sounds off silences the report but must not hide it: the second message is recorded
  // while the sound count stays at 1.
  messages.SetSoundsOn(false);
  ReportError(messages, 5, "X.BAS", "Y (", "Illegal function call");
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.sounds.size(), 1u);

  // The same report through the recording host, which keeps text, icon and sound together in one
  // entry.
  test::RecordingHost host;
  ReportError(host.user, 76, "VBCODE.BAS", "Z (", VBErrorText(76));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Error 76 In VBCODE.BAS(Z ()\r\nPath not found.");
  EXPECT_EQ(host.messages[0].icon, MsgIcon::Critical);
  EXPECT_EQ(host.messages[0].sound, SoundType::Warning);
}

// Several errno values share a number: EACCES and EPERM both give 70, while EBUSY, ETXTBSY and EIO
// all give 75.
TEST(VBError, NumbersAndTexts) {
  struct Case {
    int err;
    int number;
    const char* text;
  } const cases[] = {
      {ENOENT, 53, "File not found"},        {EACCES, 70, "Permission denied"},
      {EPERM, 70, "Permission denied"},      {ENOSPC, 61, "Disk full"},
      {EBUSY, 75, "Path/File access error"}, {ETXTBSY, 75, "Path/File access error"},
      {ENOTDIR, 76, "Path not found"},       {EIO, 75, "Path/File access error"},
  };
  for (const auto& c : cases) {
    VBError e = VBErrorFromErrno(c.err);
    EXPECT_EQ(e.Number(), c.number) << c.err;
    EXPECT_STREQ(e.what(), c.text) << c.err;
  }
  EXPECT_EQ(VBErrorText(62), "Input past end of file");
  // A number without a text of its own gets the general wording instead of an empty string.
  EXPECT_EQ(VBErrorText(31999), "Application-defined or object-defined error");
  // A text passed in replaces the standard one for the number.
  EXPECT_STREQ(VBError(75, "own text").what(), "own text");
}

// With nothing queued, the script picks an agreeing answer that fits the buttons, Yes or OK.
// Queued answers are used first, in the order given, and then the default returns.
TEST(ScriptedMessages, RecordsAndAnswers) {
  ScriptedMessages m;
  EXPECT_EQ(m.Show("q", MsgButtons::YesNo, MsgIcon::Question, kProgramTitle), MsgAnswer::Yes);
  EXPECT_EQ(m.Show("q", MsgButtons::YesNoCancel, MsgIcon::Question, kProgramTitle), MsgAnswer::Yes);
  EXPECT_EQ(m.Show("i", MsgButtons::OKCancel, MsgIcon::Information, kProgramTitle), MsgAnswer::OK);
  m.Answer(MsgAnswer::No);
  m.Answer(MsgAnswer::Cancel);
  EXPECT_EQ(m.Show("a", MsgButtons::YesNo, MsgIcon::None, kProgramTitle), MsgAnswer::No);
  // Cancel comes back although a YesNo box has no such button: queued answers are not checked
  // against the buttons.
  EXPECT_EQ(m.Show("b", MsgButtons::YesNo, MsgIcon::None, kProgramTitle), MsgAnswer::Cancel);
  EXPECT_EQ(m.Show("c", MsgButtons::YesNo, MsgIcon::None, kProgramTitle), MsgAnswer::Yes);
  EXPECT_EQ(m.shown.size(), 6u);
  EXPECT_EQ(m.shown[3].text, "a");
  m.Sound(SoundType::Question);
  m.SetSoundsOn(false);
  m.Sound(SoundType::Fatal);
  EXPECT_EQ(m.sounds, std::vector<SoundType>{SoundType::Question});
}

// Both CR LF and LF CR count as one break, and pairs are taken from the left. So LF CR LF CR is
// two breaks, not three, while CR CR is two because equal characters do not pair.
TEST(NormaliseLineBreaks, EachKindIsOneBreak) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"a\r\nb", "a\nb"},         {"a\n\rb", "a\nb"},
      {"a\rb", "a\nb"},           {"a\nb", "a\nb"},
      {"a\r\n\r\nb", "a\n\nb"},   {"a\n\r\n\rb", "a\n\nb"},
      {"a\r\rb", "a\n\nb"},       {"\r\n", "\n"},
      {"no breaks", "no breaks"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseLineBreaks(c.in), c.out) << c.in;
}

TEST(ProgressMeter, PassesOnlyNewWholePercentagesInRange) {
  test::RecordingHost host;
  ProgressMeter meter(host);
  // Values are rounded and repeats dropped: 0.2 and 0.49 are still 0, 0.6 gives 1, 1.5 gives 2,
  // and 49.6 repeats 50. -5, 100.6 and 250 fall outside 0 to 100 and are ignored, not clamped.
  for (double p : {-5.0, 0.0, 0.2, 0.49, 0.6, 1.4, 1.5, 50.0, 49.6, 100.0, 100.4, 100.6, 250.0})
    meter.Show(p);
  EXPECT_EQ(host.progress, (std::vector<int>{0, 1, 2, 50, 100}));
  EXPECT_EQ(meter.Last(), 100);
  // Reset forgets the last value, so 100 passes a second time and becomes the sixth entry.
  meter.Reset();
  meter.Show(100);
  EXPECT_EQ(host.progress.back(), 100);
  EXPECT_EQ(host.progress.size(), 6u);
}

}  // namespace
}  // namespace lumetra
