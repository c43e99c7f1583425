/*
 * Emits DropDown first; the list opens unless a handler refuses it.
 */
#include "instrument_ui/drop_down_combo.h"

namespace lumetra {

void DropDownCombo::showPopup() {
  refused_ = false;
  emit DropDown();
  if (!refused_) QComboBox::showPopup();
}

}  // namespace lumetra
