// A combo box that reports its drop-down (the VB DropDown event) before the list
// opens, so the owner can fill or refuse it.
#pragma once

#include <QComboBox>

namespace lumetra {

class DropDownCombo : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  // Set by the DropDown handler to keep the list closed.
  void RefuseDropDown() { refused_ = true; }
  void showPopup() override;

 signals:
  void DropDown();

 private:
  bool refused_ = false;
};

}  // namespace lumetra
