/*
 * Turns the help text into a list of topics and answers lookups on it. Load reads the file and
 * hands its text to Parse, which builds a local list line by line and moves it into topics_ only
 * after every check has passed; a failure empties topics_, so an earlier help text is lost as
 * well. Topic and Search return pointers into topics_, which the next Load or Parse makes invalid.
 */
#include "platform/gui/help_engine.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "platform/gui/help_topics.h"

namespace lumetra {

bool HelpEngine::Load(const std::filesystem::path& file, QString* error) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) {
    topics_.clear();
    if (error) *error = QStringLiteral("Cannot open %1: %2").arg(in.fileName(), in.errorString());
    return false;
  }
  return Parse(QString::fromUtf8(in.readAll()), error);
}

bool HelpEngine::Parse(const QString& text, QString* error) {
  std::vector<HelpTopic> topics;
  std::set<int> numbers;
  QString paragraph;
  // Lines gather in `paragraph` until something ends it. Calling this with nothing gathered does
  // no harm, so each branch may call it freely.
  auto endParagraph = [&] {
    if (!paragraph.isEmpty() && !topics.empty()) topics.back().paragraphs << paragraph;
    paragraph.clear();
  };
  // Returns false so that callers can write "return fail(...)". The error text is optional, but
  // topics_ is cleared either way.
  auto fail = [&](int line, const QString& why) {
    topics_.clear();
    if (error) *error = QStringLiteral("Line %1: %2").arg(line).arg(why);
    return false;
  };

  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const int lineNumber = i + 1;
    // A comment line is skipped without ending the paragraph, so the text lines before and after
    // it are joined.
    if (line.startsWith(QLatin1Char(';'))) continue;

    if (line.startsWith(QLatin1String("@topic"))) {
      // The pending paragraph has to be stored before the new topic is added, or it would go to
      // that topic.
      endParagraph();
      // The number and a title that is not blank are both required. "@topics 5 X" also reaches
      // this branch and is refused, because white space must follow "@topic".
      static const QRegularExpression header(QStringLiteral("^@topic\\s+(\\d+)\\s+(\\S.*)$"));
      const auto match = header.match(line.trimmed());
      if (!match.hasMatch())
        return fail(lineNumber, QStringLiteral("expected \"@topic number title\""));
      HelpTopic topic;
      topic.number = match.captured(1).toInt();
      topic.title = match.captured(2).trimmed();
      if (!numbers.insert(topic.number).second) {
        return fail(lineNumber, QStringLiteral("topic %1 is defined twice").arg(topic.number));
      }
      topics.push_back(topic);
      continue;
    }
    if (line.startsWith(QLatin1Char('@'))) {
      if (topics.empty()) return fail(lineNumber, QStringLiteral("text before the first topic"));
      endParagraph();
      const qsizetype space = line.indexOf(QLatin1Char(' '));
      const QString directive = line.left(space < 0 ? line.size() : space);
      const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
      if (directive == QLatin1String("@keywords")) {
        // Blank entries are dropped: "trace code; ; instrument" gives two keywords.
        for (const QString& keyword : rest.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
          if (!keyword.trimmed().isEmpty()) topics.back().keywords << keyword.trimmed();
        }
      } else if (directive == QLatin1String("@see")) {
        for (const QString& word : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
          bool ok = false;
          const int number = word.toInt(&ok);
          if (!ok)
            return fail(lineNumber, QStringLiteral("\"%1\" is not a topic number").arg(word));
          // Whether the number exists is checked only after the last line, so a topic may refer to
          // one further down.
          topics.back().seeAlso.push_back(number);
        }
      } else {
        return fail(lineNumber, QStringLiteral("unknown directive %1").arg(directive));
      }
      continue;
    }

    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
      endParagraph();
      continue;
    }
    if (topics.empty()) return fail(lineNumber, QStringLiteral("text before the first topic"));
    // The marker is looked for in the trimmed line, so it may be indented, and it needs the space
    // after it. A list item stays open and takes in the text lines that follow; a sub-heading is
    // closed at once, so the next line starts a paragraph.
    if (trimmed.startsWith(QLatin1String("- ")) || trimmed.startsWith(QLatin1String("= "))) {
      endParagraph();
      paragraph = trimmed;
      if (trimmed.startsWith(QLatin1String("= "))) endParagraph();
      continue;
    }
    paragraph += paragraph.isEmpty() ? trimmed : QLatin1Char(' ') + trimmed;
  }
  // The text may end without a blank line; the last paragraph is stored here.
  endParagraph();

  if (topics.empty()) return fail(lines.size(), QStringLiteral("the file holds no topics"));
  for (const HelpTopic& topic : topics) {
    for (int see : topic.seeAlso) {
      if (!numbers.count(see)) {
        topics_.clear();
        if (error) {
          *error = QStringLiteral("Topic %1 refers to topic %2, which does not exist")
                       .arg(topic.number)
                       .arg(see);
        }
        return false;
      }
    }
  }
  topics_ = std::move(topics);
  return true;
}

// Returns null for an unknown number, so callers must check.
const HelpTopic* HelpEngine::Topic(int number) const {
  for (const HelpTopic& topic : topics_) {
    if (topic.number == number) return &topic;
  }
  return nullptr;
}

const HelpTopic* HelpEngine::HowToUseHelp() const { return Topic(help::kHowToUseHelp); }

QStringList HelpEngine::Keywords() const {
  QStringList keywords;
  for (const HelpTopic& topic : topics_) keywords << topic.keywords;
  // Duplicates are compared with case, while the order below ignores it: "Trace" and "trace" both
  // stay and sort as equals.
  keywords.removeDuplicates();
  std::sort(keywords.begin(), keywords.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return keywords;
}

// Runs four passes from the strictest match to the loosest. A topic keeps the place of its first
// hit, because `add` ignores one already found, and within a pass topics come in file order.
std::vector<const HelpTopic*> HelpEngine::Search(const QString& query) const {
  // Runs of white space shrink to one space and the ends are trimmed, so a blank query finds
  // nothing.
  const QString wanted = query.simplified();
  std::vector<const HelpTopic*> found;
  if (wanted.isEmpty()) return found;
  auto add = [&found](const HelpTopic* topic) {
    if (std::find(found.begin(), found.end(), topic) == found.end()) found.push_back(topic);
  };
  for (const HelpTopic& topic : topics_) {
    for (const QString& keyword : topic.keywords) {
      if (keyword.compare(wanted, Qt::CaseInsensitive) == 0) add(&topic);
    }
  }
  for (const HelpTopic& topic : topics_) {
    for (const QString& keyword : topic.keywords) {
      if (keyword.startsWith(wanted, Qt::CaseInsensitive)) add(&topic);
    }
  }
  for (const HelpTopic& topic : topics_) {
    if (topic.title.contains(wanted, Qt::CaseInsensitive)) add(&topic);
  }
  const QStringList words = wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const HelpTopic& topic : topics_) {
    // The parts are joined with spaces so that words do not run together across them. Each word
    // may be found in a different part, and inside a longer word: "trac" matches "Trace".
    const QString body = topic.title + QLatin1Char(' ') + topic.keywords.join(QLatin1Char(' ')) +
                         QLatin1Char(' ') + topic.paragraphs.join(QLatin1Char(' '));
    const bool all = std::all_of(words.begin(), words.end(), [&body](const QString& word) {
      return body.contains(word, Qt::CaseInsensitive);
    });
    if (all) add(&topic);
  }
  return found;
}

}  // namespace lumetra
