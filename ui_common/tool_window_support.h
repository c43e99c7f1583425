// What every tool window does the same way: centring with its frame panel
// stretched over it and a fixed size, the F1 help topic, and the "&Help"
// button's F1 key.
#pragma once

#include <string>

#include "platform/gui/help_topics.h"

class QWidget;

namespace lumetra {

class MainWindowLink;

void CenterToolWindow(QWidget* form);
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

}  // namespace lumetra
