// The line a window shows under its file list when the project file lists entries
// no operation takes: how many, why, and how to include them (LeftOutEntriesNote,
// the text the command line says).
#pragma once

#include <filesystem>
#include <string>

class QLabel;
class QWidget;

namespace lumetra {

// Adds a word-wrapped label "labLeftOut" along the bottom of form, on frame (the
// panel that covers the form), the form and frame made that much taller. Nothing
// is added when no entry is left out or the project file cannot be read; the label
// otherwise. Called before the window is centred and its size fixed.
QLabel* AddLeftOutEntriesNote(QWidget* form, QWidget* frame,
                              const std::filesystem::path& projectFile);
// The same label for a window whose operation takes entries of its own (the
// backup's): note is its text; nothing is added for "".
QLabel* AddLeftOutNote(QWidget* form, QWidget* frame, const std::string& note);

}  // namespace lumetra
