// What the desktop program does with its command line before any window system is
// reached: --help and --version answer on stdout, and a start without a display
// says so, instead of Qt ending the process.
#pragma once

namespace lumetra {

// -1: go on and open the window; otherwise the exit status to end with, the text
// already written.
int AnswerWithoutWindow(int argc, char** argv);

}  // namespace lumetra
