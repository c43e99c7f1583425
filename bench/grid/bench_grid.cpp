// bench_grid TRACE [MIN_READS_CHECK]: opens the main window (offscreen) on a project
// whose LUMTR96.DAT is TRACE, moves to the last row and paints it, then scrolls up
// one page. Prints the wall time, the peak resident memory and how many records
// each step read: the grid must read only the rows it shows.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "idelink/ide_link.h"
#include "mainwin/form_lumetra.h"
#include "model/session.h"
#include "platform/gui/virtual_grid.h"
#include "platform/message_service.h"
#include "tests/fakes/fake_ide_link.h"
#include "tests/fakes/scripted_messages.h"

namespace {

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_grid TRACE\n");
    return 1;
  }
  const fs::path trace = fs::absolute(argv[1]);
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);

  // A scratch project beside nothing else: its trace file is the one given.
  const fs::path work = fs::temp_directory_path() / ("bench_grid_" + std::to_string(getpid()));
  fs::create_directories(work / "project");
  fs::create_directories(work / "windows" / "system");
  std::ofstream(work / "project" / "BENCH.MAK") << "MODULE1.BAS\r\n";
  fs::create_symlink(trace, work / "project" / "LUMTR96.DAT");
  std::ofstream(work / "CURPROJ.INI") << "[User Preferences]\r\nWindowsSounds=0\r\n";
  setenv("LUMETRA_WINDOWS_DIR", (work / "windows").c_str(), 1);
  setenv("LUMETRA_SYSTEM_DIR", (work / "windows" / "system").c_str(), 1);

  lumetra::Session session;
  session.programDirectory = fs::path(argv[0]).parent_path();
  session.configDirectory = work;
  lumetra::ScriptedMessages messages;
  lumetra::test::FakeIdeLink ide;
  lumetra::MainWindowServices services;  // no dialogs, no tool windows, no load panel
  lumetra::formLumetra window(session, messages, ide, services);

  QElapsedTimer timer;
  timer.start();
  lumetra::StartupOptions options;
  options.projectFile = (work / "project" / "BENCH.MAK").string();
  if (!window.Form_Load(options)) {
    for (const auto& shown : messages.shown) std::fprintf(stderr, "%s\n", shown.text.c_str());
    return 1;
  }
  lumetra::VirtualGrid* grid = window.grdTrace();
  grid->MoveToLastRow();
  QApplication::processEvents();
  grid->grab();  // paints the rows in view
  auto [first, last] = grid->VisibleRows();
  if (last + 1 < window.RowCount()) {
    // Once the view has its final size the last row comes fully into view.
    QApplication::processEvents();
    grid->MoveToLastRow();
    grid->grab();
    std::tie(first, last) = grid->VisibleRows();
  }
  const double openMs = timer.nsecsElapsed() / 1e6;
  const long long openReads = window.RecordsRead();

  QScrollBar* bar = grid->VerticalScrollBar();
  const long long before = window.RecordsRead();
  bar->setValue(bar->value() - bar->pageStep());
  grid->grab();
  const long long pageReads = window.RecordsRead() - before;
  const auto [pageFirst, pageLast] = grid->VisibleRows();

  std::printf("records: %lld, current row %lld\n", window.RowCount(), grid->CurrentRow() + 1);
  std::printf("open, last row, paint: %.1f ms (goal < 300 ms)\n", openMs);
  std::printf("peak RSS: %.1f MB (goal < 150 MB)\n", PeakRssKb() / 1024.0);
  std::printf("records read to open and show rows %lld..%lld: %lld\n", first + 1, last + 1,
              openReads);
  std::printf("records read for one page up (rows %lld..%lld, %lld shown): %lld\n", pageFirst + 1,
              pageLast + 1, pageLast - pageFirst + 1, pageReads);
  fs::remove_all(work);
  const bool onlyShown = pageReads <= (pageLast - pageFirst + 1) + 2;
  if (!onlyShown) std::printf("FAIL: the page read more records than it shows\n");
  return onlyShown ? 0 : 1;
}
