// formProceduresByTime: the trace condensed to one line per procedure (name, total
// time, calls) in a grid sorted by a click on a column, and printed. Every
// activation of the window reads the trace again.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "reports/procedures_by_time.h"

class QLabel;
class QPushButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;
class VirtualGrid;

class formProceduresByTime : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Lumetra 96  -  Procedures By Time Required";

  explicit formProceduresByTime(MainWindowLink& link);
  ~formProceduresByTime() override;

  void TakeAPicture();
  void SortTimeRecords(int SortKey);
  void PrintTheList();
  void grdProceduresByTime_MouseDown(Qt::MouseButtons Button, int x);
  void cmdProceduresByTime_Click(int Index);

  const std::vector<TimeRecord>& Records() const { return records_; }
  VirtualGrid* Grid() const { return grdProceduresByTime; }
  QPushButton* Button(int index) const { return cmdProceduresByTime[index]; }
  Panel3D* LoadStatus(int index) const { return panLoadStatus[index]; }
  int PicturesTaken() const { return picturesTaken_; }
  // The column whose right edge first passes x (view coordinates), -1 beyond the last.
  int ColumnUnder(int x) const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Rows;
  class GaugeHost;
  void Form_Activate();
  void Form_Resize();
  void InitializeColumns();
  void ShowGauge();

  MainWindowLink& link_;
  std::vector<TimeRecord> records_;
  std::unique_ptr<Rows> rows_;
  int clickCounter_ = 0;
  bool reading_ = false;
  bool printing_ = false;
  int picturesTaken_ = 0;

  Panel3D* panFrame = nullptr;
  VirtualGrid* grdProceduresByTime = nullptr;
  std::array<QPushButton*, 3> cmdProceduresByTime{};
  std::array<Panel3D*, 2> panLoadStatus{};
  QLabel* labLoadStatus = nullptr;
  QLabel* labLeftOut = nullptr;  // the project entries left out, when there are any
};

}  // namespace lumetra
