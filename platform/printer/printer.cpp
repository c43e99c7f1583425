/*
 * Decides where printing goes and opens jobs there. The target comes from the environment, else
 * from the choice made in the setup dialog, else from the system's printers; OpenPrintJob turns it
 * into a configured QPrinter and hands that to a text device. The setup dialog works on a QPrinter
 * of its own and leaves the chosen target and page in function-local statics, which later jobs
 * read when they open. The application object has to exist before a QPrinter is made or a font is
 * looked up, so those paths create it first where needed.
 */
#include "platform/printer/printer.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/gui/text_1252.h"
#include "platform/printer/qt_text_device.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

// The printer chosen in the setup dialog, for the rest of the session.
std::optional<PrinterTarget>& ChosenTarget() {
  static std::optional<PrinterTarget> chosen;
  return chosen;
}

// Built at the first call rather than at program start, because a QPrinter needs the application
// object. It lives on, so the dialog opens again with its earlier settings.
QPrinter& SetupPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

// The page the printer setup chose; none until it was used (a PDF file is then on
// Letter portrait, a printer on its own default).
struct PageSetup {
  QPageSize size;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

std::optional<PageSetup>& KeptPageSetup() {
  static std::optional<PageSetup> setup;
  return setup;
}

constexpr double kMarginPoints = 36;  // half an inch on every side

std::optional<PrinterTarget> TargetFromEnvironment() {
  const char* value = std::getenv("LUMETRA_PRINTER");
  // value[4] is read only after four characters matched, so it is at worst the terminating null.
  // "pdf:out.pdf" gives "out.pdf"; a bare "pdf:" or "PDF:out.pdf" counts as not set.
  if (!value || std::strncmp(value, "pdf:", 4) != 0 || value[4] == '\0') return std::nullopt;
  return PrinterTarget{PrinterTarget::Kind::Pdf, "", value + 4};
}

// The family a font name resolves to, or "" when it names no installed font.
// Aliases count ("Courier New" is served by a metric-compatible family).
QString ResolvedFamily(const QString& name) {
  const QStringList families = QFontDatabase::families();
  // An installed family matches in any case and comes back as the database spells it.
  for (const QString& family : families)
    if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
  QString resolved = QFontInfo(QFont(name)).family();
  // Qt answers an unknown name with a substitute family. Asking for a name that no font has shows
  // which one that is, and a name resolving to the same family counts as not installed.
  QString fallback = QFontInfo(QFont(QStringLiteral("No Such Font Family 7q"))).family();
  if (resolved.isEmpty() || resolved == fallback) return QString();
  return resolved;
}

// Looks for a word anywhere in a style name, so "Bold" also accepts "Bold Italic" and "SemiBold".
bool HasStyle(const QString& family, std::initializer_list<const char*> words) {
  const QStringList styles = QFontDatabase::styles(family);
  for (const QString& style : styles)
    for (const char* word : words)
      if (style.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

std::optional<PrinterTarget> DefaultPrinterTarget() {
  // The environment comes first: while it names a file, a choice made in the setup dialog does not
  // change the target.
  if (auto fromEnvironment = TargetFromEnvironment()) return fromEnvironment;
  if (ChosenTarget()) return ChosenTarget();
  if (!QPrinterInfo::availablePrinters().isEmpty()) return PrinterTarget{};
  return std::nullopt;
}

std::unique_ptr<TextDevice> OpenPrintJob(const PrinterTarget& target, const std::string& jobName) {
  // Must come before the first QPrinter is made.
  EnsurePrintingApplication();
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(FromWindows1252(jobName));
  std::unique_ptr<SafeRewriter> pdfWork;
  if (target.kind == PrinterTarget::Kind::Pdf) {
    // QPrinter writes the work file (or the FIFO or device named) and replaces
    // nothing itself.
    const std::filesystem::path file = std::filesystem::u8path(target.pdfFile);
    // A failure here is thrown again as error 482 with the file named as the caller gave it, so
    // that callers see a printer error.
    try {
      pdfWork = std::make_unique<SafeRewriter>(file);
    } catch (const VBError& e) {
      throw VBError(482, "Printer error: cannot write " + target.pdfFile + " (" +
                             WithoutFileNamed(e.what(), file.string()) + ")");
    }
    // QPrinter takes a file name, not a stream, so standard output has to be given as /dev/stdout.
    const std::filesystem::path written = !pdfWork->WritesStraight()   ? pdfWork->WorkFile()
                                          : IsStandardOutputName(file) ? "/dev/stdout"
                                                                       : pdfWork->Target();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(written.string()));
    printer->setPageSize(QPageSize(QPageSize::Letter));
  } else {
    // An empty name leaves the QPrinter on the system's default printer; the setup printer's
    // layout is taken over only for a named one.
    if (!target.printerName.empty()) {
      printer->setPrinterName(QString::fromStdString(target.printerName));
      printer->setPageLayout(SetupPrinter().pageLayout());
    }
  }
  // Comes after both branches, so a kept page replaces Letter as well as the layout just copied.
  if (const auto& page = KeptPageSetup()) {
    printer->setPageSize(page->size);
    printer->setPageOrientation(page->orientation);
  }
  printer->setPageMargins(QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                          QPageLayout::Point);
  // The device gets the name the user knows, not the work file's, for its error messages. It stays
  // empty for a system printer.
  std::string pdf = target.kind == PrinterTarget::Kind::Pdf ? target.pdfFile : std::string();
  return std::make_unique<QtTextDevice>(std::move(printer), pdf, std::move(pdfWork));
}

std::unique_ptr<TextDevice> OpenPrintJobFor(QWidget* parent, const std::string& jobName) {
  std::optional<PrinterTarget> target = DefaultPrinterTarget();
  if (!target) {
    QMessageBox::information(parent, QStringLiteral("Lumetra 96"),
                             QStringLiteral("No Printer Is Installed. Choose A PDF File To "
                                            "Print Into."));
    QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Print To PDF File"),
                                                QString(), QStringLiteral("PDF Files (*.pdf)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return nullptr;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QLatin1String(".pdf");
    // This file serves one job only: it is not stored as the chosen target, so the next job asks
    // again.
    target = PrinterTarget{PrinterTarget::Kind::Pdf, "", file.toStdString()};
  }
  return OpenPrintJob(*target, jobName);
}

void ShowPrinterSetup(QWidget* parent) {
  QPrinter& printer = SetupPrinter();
  // The dialog starts on where printing goes now: a PDF file named by the
  // setting or chosen before shows as that file.
  if (std::optional<PrinterTarget> current = DefaultPrinterTarget();
      current && current->kind == PrinterTarget::Kind::Pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(current->pdfFile));
  }
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  // A setup box chooses the printer; it prints nothing, so its button says OK.
  for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
  // Cancelling leaves the chosen target and the kept page as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  KeepPageSetup(printer.pageLayout().pageSize(), printer.pageLayout().orientation());
  // PDF output without a file name cannot be a target, so it falls to the system branch.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    ChosenTarget() =
        PrinterTarget{PrinterTarget::Kind::Pdf, "", printer.outputFileName().toStdString()};
  } else {
    ChosenTarget() =
        PrinterTarget{PrinterTarget::Kind::System, printer.printerName().toStdString(), ""};
  }
}

void KeepPageSetup(const QPageSize& size, QPageLayout::Orientation orientation) {
  // An invalid size is ignored together with its orientation, and the page kept before stays.
  if (size.isValid()) KeptPageSetup() = PageSetup{size, orientation};
}

std::string CheckPrinterFont(const TextFont& font) {
  EnsurePrintingApplication();
  QString family = ResolvedFamily(FromWindows1252(font.name));
  if (family.isEmpty()) return "Font Name Not Allowable.";
  // The negated form also refuses a size that is not a number, since such a value fails every
  // comparison.
  if (!(font.points >= 1 && font.points <= 1000)) return "Font Size Not Allowable.";
  // Styles are looked up under the resolved family, because an alias has no entry of its own; the
  // message keeps the name that was asked for.
  if (font.bold && !HasStyle(family, {"Bold", "Black", "Heavy"}))
    return "Bold Font Not Allowable For " + font.name + ".";
  if (font.italic && !HasStyle(family, {"Italic", "Oblique"}))
    return "Italic Font Not Allowable For " + font.name + ".";
  return "";
}

void EnsurePrintingApplication() {
  if (QCoreApplication::instance()) return;
  // Without a display Qt would end the process while starting its platform plugin. A platform
  // already named in the environment is left alone.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QGuiApplication holds on to argc and argv for its whole life, so they are static like the
  // application itself.
  static int argc = 1;
  static char name[] = "lumetra";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

}  // namespace lumetra
