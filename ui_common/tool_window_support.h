// What every tool window does the same way: centring with its frame panel
// stretched over it and a fixed size, Enter on its buttons, the F1 help topic,
// and the "&Help" button's F1 key.
#pragma once

#include <string>

#include "platform/gui/help_topics.h"

class QWidget;

namespace lumetra {

class MainWindowLink;

// Centres the window (CenterTheFormFor), fixes its size and lets Enter press its
// focused button.
void CenterToolWindow(QWidget* form);
// Enter (or the keypad's Enter) presses the focused command button of the window,
// as Space does; the windows' buttons are no default buttons, so Enter in a text
// box still presses nothing.
void PressFocusedButtonOnEnter(QWidget* form);
// F1 in the window opens this topic of LUMTR96.HLP; may be called again when the
// window changes its role.
void SetToolWindowHelpTopic(QWidget* form, int topic);
// The "&Help" buttons: send the F1 key ("{F1}") to the window.
void SendHelpKey(QWidget* form);
// The "&Help" and "&Close" buttons third and fourth in a window's command column:
// index 2 sends the F1 key, index 3 closes the window; other indexes do nothing.
void HelpOrCloseButton(QWidget* form, int index);

// MakeSound through the main window's message service, when sounds are on.
void PlaySound(MainWindowLink& link, int soundType);
// MakeSound(1) and a message box with the program's title.
void WarnUser(MainWindowLink& link, const std::string& text);
// A message box with the program's title telling that a long job is done.
void TellDone(MainWindowLink& link, const std::string& text);

}  // namespace lumetra
