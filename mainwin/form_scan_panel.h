// formScanPanel: the panel shown while a newly chosen project is scanned. It
// shows the progress, lets the scan's warnings through the message service and
// closes itself when the scan ends.
#pragma once

#include <QDialog>

class QLabel;

namespace lumetra {

struct Session;
class MessageService;
class IdeLink;
class Panel3D;

class formScanPanel : public QDialog {
  Q_OBJECT

 public:
  formScanPanel(Session& session, MessageService& messages, IdeLink* ide,
                QWidget* parent = nullptr);

  Panel3D* panProjectLoadStatus = nullptr;
  // Which Visual Basic the project is for ("Visual Basic 5/6, 32-bit").
  QLabel* labProjectKind = nullptr;
  QWidget* picFocus = nullptr;

  // How long the panel stands before the scan starts, so it is seen (1 second).
  void SetPauseMs(int ms) { pauseMs_ = ms; }
  // The scan's result once the panel has closed.
  bool Scanned() const { return scanned_; }

  void Form_Load();
  void picFocus_GotFocus();

 protected:
  // The panel closes itself; the user cannot break off a scan half way.
  void reject() override;
  void closeEvent(class QCloseEvent* event) override;

 private:
  Session& session_;
  MessageService& messages_;
  IdeLink* ide_;
  int pauseMs_ = 1000;
  bool running_ = false;
  bool started_ = false;
  bool scanned_ = false;
};

// Shows the panel modally, runs the scan into session.scan and closes it. false
// when a listed source file is missing (the message was shown).
bool RunProjectLoadScan(Session& session, MessageService& messages, IdeLink* ide, QWidget* parent);

}  // namespace lumetra
