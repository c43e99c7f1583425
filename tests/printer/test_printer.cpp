// The Qt printer: pages into a PDF file read back with pdftotext, sizes in points,
// the font check, and failures that leave no half-written file behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/printer/printer.h"
#include "platform/vb_error.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and gathers its standard output in pieces of up to 4095
// characters. If the pipe can't be opened the result is empty, so a caller searching it fails its
// check instead of crashing.
std::string CommandOutput(const std::string& command) {
  std::string out;
  // pclose as the deleter closes the pipe and waits for the command on every way out; unique_ptr
  // doesn't call it for a null pipe.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    // TearDown empties it, so tests may count its entries.
    dir_ = fs::temp_directory_path() / ("lumetra-printer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Only builds the target; no file exists until a test or a print job makes one.
  PrinterTarget Pdf(const std::string& name) {
    return {PrinterTarget::Kind::Pdf, "", (dir_ / name).string()};
  }
  fs::path dir_;
};

TEST_F(PrinterTest, PrintsPagesIntoAPdfFile) {
  PrinterTarget target = Pdf("report.pdf");
  auto device = OpenPrintJob(target, "Report");
  // SetFont returns a message, empty when the font is accepted. The width checked next depends on
  // this font, hence the ASSERT.
  ASSERT_EQ(device->SetFont({"Courier New", 10, false, false}), "");
  EXPECT_EQ(CharactersPerLine(*device), 90);  // 7.5 in of 6-point characters
  device->PrintLine("First line \xE9t\xE9");  // Windows-1252 e-acute
  // Print leaves the line open, so the font can change in the middle of it; EndLine closes it. The
  // text read back must hold both pieces on one line.
  device->Print("code ");
  device->SetFont({"Courier New", 10, false, true});
  device->Print("' comment");
  device->EndLine();
  device->NewPage();
  EXPECT_EQ(device->Page(), 2);
  device->PrintLine("Second page");
  // Lines past the bottom of the page continue on the next one.
  int perPage = LinesPerPage(*device);
  ASSERT_GT(perPage, 40);
  // "Second page" already takes one line of page 2, so these perPage lines are one more than still
  // fit and the last one opens page 3.
  for (int i = 0; i < perPage; ++i) device->PrintLine("line " + std::to_string(i));
  EXPECT_EQ(device->Page(), 3);
  device->EndJob();

  // The blanks are matched as pdfinfo prints them, so the search depends on its column layout.
  EXPECT_NE(CommandOutput("pdfinfo " + target.pdfFile).find("Pages:           3"),
            std::string::npos);
  std::string text = CommandOutput("pdftotext -layout " + target.pdfFile + " -");
  // The single byte E9 comes back as the UTF-8 pair C3 A9.
  EXPECT_NE(text.find("First line \xC3\xA9t\xC3\xA9"), std::string::npos) << text;
  EXPECT_NE(text.find("code ' comment"), std::string::npos);
  EXPECT_NE(text.find("Second page"), std::string::npos);
  // This is the line that went over to page 3: it must not be lost at the page break.
  EXPECT_NE(text.find("line " + std::to_string(perPage - 1)), std::string::npos);
}

// The page chosen in the printer setup holds for a PDF file as for a printer; the
// text's width follows the page.
TEST_F(PrinterTest, APdfFileIsOnThePageThePrinterSetupChose) {
  struct Case {
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    const char* pdfinfoSize;
    // For example A4 landscape: (842 - 72) / 6 = 128.3, so 128 whole characters.
    int characters;  // Courier New 10: (page width - 1 inch) / 6 points
  };
  const Case cases[] = {
      {QPageSize::A4, QPageLayout::Landscape, "842 x 595 pts (A4)", 128},
      {QPageSize::Letter, QPageLayout::Landscape, "792 x 612 pts (letter)", 120},
      // Last, so the later tests print on the page a PDF file starts on.
      {QPageSize::Letter, QPageLayout::Portrait, "612 x 792 pts (letter)", 90},
  };
  for (const Case& c : cases) {
    // Must come before OpenPrintJob, and stays in force for jobs opened later in this process.
    KeepPageSetup(QPageSize(c.size), c.orientation);
    PrinterTarget target = Pdf("page.pdf");
    auto device = OpenPrintJob(target, "Report");
    ASSERT_EQ(device->SetFont({"Courier New", 10, false, false}), "");
    EXPECT_EQ(CharactersPerLine(*device), c.characters) << c.pdfinfoSize;
    device->PrintLine("text");
    device->EndJob();
    EXPECT_NE(CommandOutput("pdfinfo " + target.pdfFile).find(c.pdfinfoSize), std::string::npos)
        << CommandOutput("pdfinfo " + target.pdfFile);
  }
}

// A PDF is written to a work file: until the job ends the old file is whole, and
// a cancelled job (or a killed one) leaves it so; a new file appears only complete.
TEST_F(PrinterTest, AnAbortedJobKeepsTheOldFile) {
  PrinterTarget fresh = Pdf("aborted.pdf");
  auto device = OpenPrintJob(fresh, "Report");
  device->PrintLine("partial");
  device->AbortJob();
  EXPECT_FALSE(fs::exists(fresh.pdfFile));

  PrinterTarget target = Pdf("kept.pdf");
  {
    std::FILE* old = std::fopen(target.pdfFile.c_str(), "wb");
    // Exactly 20 bytes: the size checks below use that number to tell the old file from a new one.
    std::fputs("the last good report", old);
    std::fclose(old);
  }
  device = OpenPrintJob(target, "Report");
  for (int i = 0; i < 200; ++i) device->PrintLine("line " + std::to_string(i));
  device->NewPage();
  EXPECT_EQ(fs::file_size(target.pdfFile), 20u) << "the old file is untouched while printing";
  device->AbortJob();
  EXPECT_EQ(fs::file_size(target.pdfFile), 20u);
  // The one entry is kept.pdf; a work file left here, or aborted.pdf, would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << "no work file left";

  device = OpenPrintJob(target, "Report");
  device->PrintLine("the new report");
  device->EndJob();
  EXPECT_NE(CommandOutput("pdftotext " + target.pdfFile + " -").find("the new report"),
            std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

TEST_F(PrinterTest, AnUnwritableFileIsAPrinterErrorNamingIt) {
  // SetUp doesn't make missing-dir, so the file can't be created. The try block spans the whole
  // job, so the error may come from opening, printing or ending it.
  PrinterTarget target = Pdf("missing-dir/report.pdf");
  try {
    auto device = OpenPrintJob(target, "Report");
    device->PrintLine("x");
    device->EndJob();
    FAIL() << "no error";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), 482);
    EXPECT_NE(std::string(e.what()).find("missing-dir/report.pdf"), std::string::npos);
  }
}

TEST(PrinterFont, RefusesWhatThePrinterCannotDo) {
  struct Case {
    TextFont font;
    std::string message;
  };
  // Each refused font has one thing wrong with it, so the message shows which check refused it. An
  // empty message means the font is allowed.
  const Case cases[] = {
      {{"Courier New", 10, false, false}, ""},
      {{"Courier New", 12, true, true}, ""},
      {{"No Such Typeface Anywhere", 10, false, false}, "Font Name Not Allowable."},
      {{"Courier New", 0, false, false}, "Font Size Not Allowable."},
      {{"Courier New", 5000, false, false}, "Font Size Not Allowable."},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPrinterFont(c.font), c.message) << c.font.name;
}

TEST(PrinterSetup, StartsOnThePdfFileInUseAndItsButtonSaysOk) {
  setenv("LUMETRA_PRINTER", "pdf:/tmp/lumetra-setup-test.pdf", 1);
  QString buttonText, fileText;
  // Set before ShowPrinterSetup, which doesn't return while the dialog is open: the timer fires in
  // the dialog's own event loop, reads the texts and closes it.
  QTimer::singleShot(200, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) buttonText = ok->text();
    // The dialog's file field is recognised by its text ending in .pdf.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (edit->text().endsWith(".pdf")) fileText = edit->text();
    static_cast<QDialog*>(dialog)->reject();
  });
  ShowPrinterSetup(nullptr);
  unsetenv("LUMETRA_PRINTER");
  EXPECT_EQ(buttonText, "OK");
  EXPECT_EQ(fileText, "/tmp/lumetra-setup-test.pdf");
}

TEST(PrinterTarget, TheEnvironmentNamesAPdfFile) {
  setenv("LUMETRA_PRINTER", "pdf:/tmp/x.pdf", 1);
  auto target = DefaultPrinterTarget();
  // Unset before the ASSERT, which would leave the test at once and let the variable reach later
  // tests.
  unsetenv("LUMETRA_PRINTER");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->kind, PrinterTarget::Kind::Pdf);
  EXPECT_EQ(target->pdfFile, "/tmp/x.pdf");
}

}  // namespace
}  // namespace lumetra

int main(int argc, char** argv) {
  // QApplication picks its platform when constructed, so this must come first. Offscreen needs no
  // display; a platform set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // the setup dialog is a widget
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
