// The windows that pass over the project's entries say which they leave out: the
// source printer's and the format manager's file lists, the backup window (with
// what a backup leaves out), Procedures by Time and Procedure Search, each with the
// command line's text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <functional>
#include <memory>

#include "model/project_file.h"
#include "model/session.h"
#include "reports_ui/form_procedures_by_time.h"
#include "reports_ui/form_search.h"
#include "sourcetools/backup.h"
#include "sourcetools_ui/form_backup.h"
#include "sourcetools_ui/form_reformat.h"
#include "sourcetools_ui/form_source.h"
#include "tests/ui/fake_main_window_link.h"

namespace lumetra::test {
namespace {

using Opener = std::function<std::unique_ptr<QWidget>(MainWindowLink&)>;

template <typename Form>
Opener Open() {
  return [](MainWindowLink& link) { return std::make_unique<Form>(link); };
}

// The widgets the label overlaps: none but those it stands on.
std::vector<QString> Overlapped(QLabel* label) {
  std::vector<QString> hit;
  const QRect at(label->mapTo(label->window(), QPoint(0, 0)), label->size());
  for (QWidget* other : label->window()->findChildren<QWidget*>()) {
    if (other == label || !other->isVisibleTo(label->window()) || other->isAncestorOf(label))
      continue;
    const QRect rect(other->mapTo(label->window(), QPoint(0, 0)), other->size());
    if (rect.intersects(at))
      hit.push_back(other->objectName() + " " + other->metaObject()->className());
  }
  return hit;
}

TEST(LeftOutEntriesNote, EachWindowOverTheProjectsEntriesSaysWhatItLeavesOut) {
  // Two lower-case entries, a class module and a form not saved as text in a VB3
  // project; none left out in the other. A backup takes all but the class module.
  ToolsProject skipped("skipped_entries", "SKIPPED.MAK");
  ToolsProject plain;
  const std::string note = LeftOutEntriesNote(skipped.link.session_.ProjectFile);
  ASSERT_NE(note.find("4 Project Entries Left Out: "), std::string::npos) << note;
  const std::string backupNote = BackupLeftOutNote(skipped.link.session_.ProjectFile);
  ASSERT_EQ(backupNote.rfind("1 Project Entry Left Out: 1 Class Module (", 0), 0u) << backupNote;
  const struct {
    const char* name;
    Opener open;
    const std::string& note;
  } windows[] = {
      {"source printer", Open<formSource>(), note},
      {"format manager", Open<formReformat>(), note},
      {"backup", Open<formBackup>(), backupNote},
      {"procedures by time", Open<formProceduresByTime>(), note},
      {"procedure search", Open<formSearch>(), note},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    {
      std::unique_ptr<QWidget> form = w.open(skipped.link);
      form->show();
      QApplication::processEvents();
      auto* label = form->findChild<QLabel*>("labLeftOut");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text().toStdString(), w.note);
      EXPECT_TRUE(label->isVisible());
      // All of it within the window, under the window's other controls.
      const QRect at(label->mapTo(form.get(), QPoint(0, 0)), label->size());
      EXPECT_TRUE(form->rect().contains(at)) << at.bottom() << " of " << form->height();
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      EXPECT_TRUE(Overlapped(label).empty()) << Overlapped(label).front().toStdString();
    }
    std::unique_ptr<QWidget> form = w.open(plain.link);
    EXPECT_EQ(form->findChild<QLabel*>("labLeftOut"), nullptr);
  }
}

}  // namespace
}  // namespace lumetra::test
