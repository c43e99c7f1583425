// The help file LUMTR96.HLP: plain text, read once. Its format:
//
//   ; a comment (a ";" in the first column)
//   @topic 1192 Trace Code Manager     a topic: context number, then title
//   @keywords trace code; instrument   index entries, separated by ";"
//   @see 1057 1082                      related topics
//   Text lines. A blank line ends a paragraph; a line starting "- " is a list
//   item; a line starting "= " is a sub-heading.
//
// Topics are listed in the contents in file order.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace lumetra {

struct HelpTopic {
  int number = 0;
  QString title;
  QStringList keywords;
  QStringList paragraphs;  // list items keep their "- ", sub-headings their "= "
  std::vector<int> seeAlso;
};

class HelpEngine {
 public:
  // false with the reason (and the line number) when the file cannot be read or
  // is not a help file; the topics read so far are dropped.
  bool Load(const std::filesystem::path& file, QString* error = nullptr);
  bool Parse(const QString& text, QString* error = nullptr);

  bool IsLoaded() const { return !topics_.empty(); }
  const std::vector<HelpTopic>& Contents() const { return topics_; }
  const HelpTopic* Topic(int number) const;
  const HelpTopic* HowToUseHelp() const;
  // Every keyword once, sorted without regard to case.
  QStringList Keywords() const;
  // Topics for a query, best first: keywords equal to it, keywords starting
  // with it, then titles
  // holding it, then topics whose text holds every word of it. Case is ignored.
  std::vector<const HelpTopic*> Search(const QString& query) const;

 private:
  std::vector<HelpTopic> topics_;
};

}  // namespace lumetra
