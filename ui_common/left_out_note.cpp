/*
 * Adds a text line below a form's existing content by growing the form, and its frame if given;
 * the path variant only fetches the text and delegates.
 */
#include "ui_common/left_out_note.h"

#include <QLabel>
#include <QWidget>

#include "model/project_file.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"

namespace lumetra {

QLabel* AddLeftOutEntriesNote(QWidget* form, QWidget* frame,
                              const std::filesystem::path& projectFile) {
  std::string note;
  try {
    // An empty path or a VBError leaves the note empty, so nullptr comes back and the form keeps
    // its size.
    if (!projectFile.empty()) note = LeftOutEntriesNote(projectFile);
  } catch (const VBError&) {
    // The window reports a project it cannot read in its own way.
  }
  return AddLeftOutNote(form, frame, note);
}

QLabel* AddLeftOutNote(QWidget* form, QWidget* frame, const std::string& note) {
  if (note.empty()) return nullptr;
  QWidget* parent = frame ? frame : form;
  auto* label = new QLabel(QString::fromStdString(note), parent);
  label->setObjectName("labLeftOut");
  label->setWordWrap(true);
  label->setToolTip(label->text());
  const int margin = TwipsToPixels(120);
  const int width = form->width() - 2 * margin;
  const int height = label->heightForWidth(width);
  // Read before the resize: with height 400, label 30 and margin 8, the form grows to 434.
  const int top = form->height();
  label->setGeometry(margin, top, width, height);
  const int grown = top + height + margin / 2;
  form->resize(form->width(), grown);
  if (frame) frame->resize(frame->width(), grown);
  return label;
}

}  // namespace lumetra
