// The printer: a TextDevice over QPrinter. Output goes to the system's printer, or
// into a PDF file when LUMETRA_PRINTER=pdf:FILE names one or when the system has no
// printer (the windows tell the user and ask for the file; the CLI needs the
// variable or an explicit PDF file).
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <memory>
#include <optional>
#include <string>

#include "platform/text_device.h"

class QWidget;

namespace lumetra {

struct PrinterTarget {
  enum class Kind { System, Pdf };
  Kind kind = Kind::System;
  std::string printerName;  // Kind::System: "" for the system's default printer
  std::string pdfFile;      // Kind::Pdf: the file written (UTF-8 path)
};

// LUMETRA_PRINTER=pdf:FILE gives that file; otherwise the system's printer when it
// has one (or the one chosen in the printer setup dialog); otherwise nothing.
std::optional<PrinterTarget> DefaultPrinterTarget();

// Starts a print job; the first page is open. Throws VBError (482, "Printer error",
// naming the file for a PDF) when the output cannot be opened.
std::unique_ptr<TextDevice> OpenPrintJob(const PrinterTarget& target, const std::string& jobName);

// For the windows: the default target, or, when the system has no printer, the
// user is told so and asked for a PDF file. nullptr when the user cancels.
std::unique_ptr<TextDevice> OpenPrintJobFor(QWidget* parent, const std::string& jobName);

// The printer setup dialog; the choice holds for the rest of the session.
void ShowPrinterSetup(QWidget* parent);

// The page size and orientation every later job prints on, a PDF file's too (the
// setup dialog keeps its choice here). Until one is kept a PDF file is on Letter
// portrait and a printer on its own default page.
void KeepPageSetup(const QPageSize& size, QPageLayout::Orientation orientation);

// Whether the printer can print in this font: "" when it can, else the message for
// the first attribute refused, in the order name, size, bold, italic:
// "Font Name Not Allowable.", "Font Size Not Allowable.",
// "Bold Font Not Allowable For NAME.", "Italic Font Not Allowable For NAME.".
std::string CheckPrinterFont(const TextFont& font);

// Printing needs a QGuiApplication; the CLI calls this before its first job. It
// creates one (offscreen when there is no display) unless one exists.
void EnsurePrintingApplication();

}  // namespace lumetra
