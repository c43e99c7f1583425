/*
 * Shows help topics in one window shared by the whole program, with a searchable list beside the
 * text. F1, links, list entries and buttons lead to ShowTopic, which loads the file when needed,
 * renders the topic as HTML and calls Present to bring the window forward. Present also makes the
 * window a child of an open modal window, and eventFilter undoes that when the modal one goes
 * away. SetHelpFile has to name the file before the first request; a later call makes the next
 * request load again.
 */
#include "platform/gui/help_window.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/gui/center_form.h"
#include "platform/gui/help_topics.h"

namespace lumetra {

namespace {
// Kept outside the window so that the file can be set before the window exists.
std::filesystem::path helpFile;
HelpWindow* instance = nullptr;
// The dynamic property that holds a window's topic number; its presence also marks that the F1
// shortcut is installed.
constexpr const char* kTopicProperty = "lumetraHelpTopic";
constexpr int kTopicRole = Qt::UserRole + 1;

// The paragraph markers choose the tags, and text from the file is escaped so that "<" or "&"
// shows as written. The paragraphs "- a", "- b", "c" become a list of two items, closed before the
// plain paragraph c.
QString TopicHtml(const HelpEngine& engine, const HelpTopic& topic) {
  QString html = QStringLiteral("<h2>%1</h2>").arg(topic.title.toHtmlEscaped());
  bool inList = false;
  for (const QString& paragraph : topic.paragraphs) {
    const bool item = paragraph.startsWith(QLatin1String("- "));
    if (item && !inList) html += QStringLiteral("<ul>");
    if (!item && inList) html += QStringLiteral("</ul>");
    inList = item;
    if (item) {
      html += QStringLiteral("<li>%1</li>").arg(paragraph.mid(2).toHtmlEscaped());
    } else if (paragraph.startsWith(QLatin1String("= "))) {
      html += QStringLiteral("<h3>%1</h3>").arg(paragraph.mid(2).toHtmlEscaped());
    } else {
      html += QStringLiteral("<p>%1</p>").arg(paragraph.toHtmlEscaped());
    }
  }
  // A list that runs to the end of the topic has no later paragraph to close it.
  if (inList) html += QStringLiteral("</ul>");
  if (!topic.seeAlso.empty()) {
    html += QStringLiteral("<p><b>See also:</b> ");
    QStringList links;
    for (int number : topic.seeAlso) {
      if (const HelpTopic* other = engine.Topic(number)) {
        // The topic: scheme is the one the anchorClicked handler in the constructor recognises.
        links << QStringLiteral("<a href=\"topic:%1\">%2</a>")
                     .arg(number)
                     .arg(other->title.toHtmlEscaped());
      }
    }
    html += links.join(QStringLiteral(", ")) + QStringLiteral("</p>");
  }
  return html;
}
}  // namespace

void HelpWindow::SetHelpFile(const std::filesystem::path& file) {
  helpFile = file;
  // Just the flag is cleared: the old topics stay in use until the next EnsureLoaded.
  if (instance != nullptr) instance->loaded_ = false;
}

std::filesystem::path HelpWindow::HelpFile() { return helpFile; }

HelpWindow& HelpWindow::Instance() {
  if (instance == nullptr) {
    instance = new HelpWindow();
    // The window has no lasting parent to delete it, and a widget must not outlive the application
    // object, so it goes when the application is about to quit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance, [] {
      delete instance;
      instance = nullptr;
    });
  }
  return *instance;
}

void HelpWindow::CloseHelp() {
  if (instance != nullptr) instance->hide();
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
  setWindowTitle(QStringLiteral("Lumetra 96 Help"));
  // An open help window must not keep the program running once its other windows are closed.
  setAttribute(Qt::WA_QuitOnClose, false);

  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search for a word or keyword"));
  search_->setClearButtonEnabled(true);
  list_ = new QListWidget(this);
  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  auto* howTo = new QPushButton(QStringLiteral("&How To Use Help"), this);
  auto* close = new QPushButton(QStringLiteral("Cl&ose"), this);
  text_ = new QTextBrowser(this);
  // The browser would try to load a link as a document; with this off it just emits anchorClicked.
  text_->setOpenLinks(false);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(search_);
  leftLayout->addWidget(list_);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(contents);
  buttons->addWidget(howTo);
  buttons->addWidget(close);
  leftLayout->addLayout(buttons);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(left);
  splitter->addWidget(text_);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  resize(820, 520);

  // Also runs when code changes the text, which ShowSearch relies on to fill the results.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& query) {
    if (query.trimmed().isEmpty()) {
      FillContents();
    } else {
      FillResults(query);
    }
  });
  // Enter takes the first row, which after a search is the best match.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    if (list_->count() > 0) ShowTopic(list_->item(0)->data(kTopicRole).toInt());
  });
  // Activation covers the keyboard, the click below a single mouse click. Where both fire, the
  // topic is simply shown twice.
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(kTopicRole).toInt()); });
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(kTopicRole).toInt()); });
  connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // For "topic:1057" the scheme is "topic" and the path "1057". Links with other schemes do
    // nothing.
    if (url.scheme() == QLatin1String("topic")) ShowTopic(url.path().toInt());
  });
  connect(contents, &QPushButton::clicked, this, &HelpWindow::ShowContents);
  connect(howTo, &QPushButton::clicked, this, &HelpWindow::ShowHowToUseHelp);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::hide);
}

void HelpWindow::EnsureLoaded() {
  if (loaded_) return;
  // Set before the attempt, so a file that fails is not read again on each request; the message
  // stays in loadError_ for ShowTopic until SetHelpFile clears the flag.
  loaded_ = true;
  loadError_.clear();
  if (!engine_.Load(helpFile, &loadError_)) {
    loadError_ = QStringLiteral("The help file %1 cannot be read. %2")
                     .arg(QString::fromStdString(helpFile.string()), loadError_);
  }
  FillContents();
}

const HelpEngine& HelpWindow::Engine() {
  EnsureLoaded();
  return engine_;
}

void HelpWindow::FillContents() {
  list_->clear();
  for (const HelpTopic& topic : engine_.Contents()) {
    auto* item = new QListWidgetItem(topic.title, list_);
    item->setData(kTopicRole, topic.number);
  }
}

void HelpWindow::FillResults(const QString& query) {
  list_->clear();
  for (const HelpTopic* topic : engine_.Search(query)) {
    auto* item = new QListWidgetItem(topic->title, list_);
    item->setData(kTopicRole, topic->number);
  }
}

void HelpWindow::ShowTopic(int number) {
  EnsureLoaded();
  if (!loadError_.isEmpty()) {
    text_->setPlainText(loadError_);
  } else if (const HelpTopic* topic = engine_.Topic(number)) {
    current_ = number;
    text_->setHtml(TopicHtml(engine_, *topic));
    // Highlights the topic if the present list, contents or search results, holds it. Setting the
    // row emits neither a click nor an activation, so ShowTopic is not called again.
    for (int i = 0; i < list_->count(); ++i) {
      if (list_->item(i)->data(kTopicRole).toInt() == number) list_->setCurrentRow(i);
    }
  } else {
    current_ = 0;
    text_->setPlainText(QStringLiteral("There is no help topic %1.").arg(number));
  }
  Present();
}

void HelpWindow::ShowContents() {
  EnsureLoaded();
  search_->clear();
  // Clearing an already empty search line emits no signal, so the list is filled here as well.
  FillContents();
  ShowTopic(help::kContents);
}

void HelpWindow::ShowSearch(const QString& query) {
  EnsureLoaded();
  search_->setText(query);
  // Setting an empty text on an empty line emits no textChanged, so the contents are filled
  // directly.
  if (query.isEmpty()) FillContents();
  Present();
  // Selecting the text lets the next typing replace the old query.
  search_->setFocus();
  search_->selectAll();
}

void HelpWindow::ShowHowToUseHelp() { ShowTopic(help::kHowToUseHelp); }

void HelpWindow::Present() {
  // A modal window blocks every other top-level window. While one is open the
  // help window becomes its child window, so it can still be read and used.
  QWidget* modal = QApplication::activeModalWidget();
  // The help window cannot be its own parent.
  if (modal == this) modal = nullptr;
  if (modal != modalOwner_.data()) {
    if (modalOwner_) modalOwner_->removeEventFilter(this);
    // setParent hides the window and may lose its place, so the geometry is saved and restored
    // around it; show() below makes it visible again.
    const QRect where = geometry();
    setParent(modal, Qt::Window);
    setGeometry(where);
    modalOwner_ = modal;
    if (modal != nullptr) modal->installEventFilter(this);
  }
  // Opened the first time over the window it is asked from, wholly on screen.
  if (!isVisible() && !placed_) {
    PlaceOver(this, modal != nullptr ? modal : QApplication::activeWindow());
    // From now on the window reopens where the user left it.
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  // The modal window is going away: stand on our own again before it takes
  // its children with it.
  if (watched == modalOwner_.data() &&
      (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
    modalOwner_->removeEventFilter(this);
    modalOwner_ = nullptr;
    // Read before setParent, which hides the window. Without this a help window in use would
    // vanish together with the dialog.
    const bool wasVisible = isVisible();
    const QRect where = geometry();
    setParent(nullptr, Qt::Window);
    setGeometry(where);
    if (wasVisible) show();
  }
  // The event is passed on, so the modal window still hides or closes as usual.
  return QWidget::eventFilter(watched, event);
}

void InstallHelpKey(QWidget* window, int topic) {
  if (window == nullptr) return;
  // Read before the property is set, since setting it makes it valid. A repeated call thus changes
  // the topic without adding a second F1 shortcut.
  const bool installed = window->property(kTopicProperty).isValid();
  window->setProperty(kTopicProperty, topic);
  if (installed) return;
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
  shortcut->setContext(Qt::WindowShortcut);
  // The topic is looked up at the key press, so a later InstallHelpKey call takes effect.
  QObject::connect(shortcut, &QShortcut::activated, window, [window] { ShowHelpFor(window); });
}

int HelpTopicOf(const QWidget* window) {
  // A window without a topic of its own takes that of its nearest ancestor; 0 means none was
  // found, and ShowHelpFor then opens the contents.
  for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
    const QVariant topic = w->property(kTopicProperty);
    if (topic.isValid()) return topic.toInt();
  }
  return 0;
}

void ShowHelpFor(const QWidget* window) {
  const int topic = HelpTopicOf(window);
  HelpWindow::Instance().ShowTopic(topic != 0 ? topic : help::kContents);
}

}  // namespace lumetra
