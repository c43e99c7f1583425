// formAbout: product name and version, the user and company, and the free memory,
// resources and disk space as they are now.
#pragma once

#include <QDialog>
#include <array>
#include <string>

class QLabel;
class QPushButton;

namespace lumetra {

struct Session;
class MessageService;

class formAbout : public QDialog {
  Q_OBJECT

 public:
  formAbout(Session& session, MessageService& messages, QWidget* parent = nullptr);

  // false when the directory lookup failed fatally: its message was shown and the
  // program has to end.
  bool Form_Load();
  void cmdAboutOK_Click();

  // Fixed labels 0 (product), 1 (version), 2 "User:", 5 "Company:", 6 "Global
  // Memory:", 7 "GDI Memory:", 8 "User Memory:", 9 "Space On Drive " + letter;
  // values 3 (user name) and 4 (company).
  std::array<QLabel*, 10> labAbout{};
  QLabel* labAboutGlobalMemory = nullptr;
  QLabel* labAboutGDIMemory = nullptr;
  QLabel* labAboutUserMemory = nullptr;
  QLabel* labAboutDiskSpace = nullptr;
  QPushButton* cmdAboutOK = nullptr;

  // "1.500 MB Free." for 1572864 bytes; pattern "##,##0.000" or "#,##0.000".
  static std::string MegabytesFree(long long bytes, const char* pattern);

 private:
  Session& session_;
  MessageService& messages_;
};

// Help > About: the window 1500 twips from the top of the screen, centred across
// it, modal. false when the program has to end (see Form_Load).
bool ShowAbout(Session& session, MessageService& messages, QWidget* parent);

}  // namespace lumetra
