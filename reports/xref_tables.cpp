/*
 * Sorts the cross-reference tables by text, derives lower-cased search keys from the entries'
 * texts, and finds the entry a scanned word refers to. The hash lookup and the linear lookup try
 * the same levels in the same order: procedure, module, global, then procedures of the same file
 * and of any file. Sorting has to come first, because the indexes, the collected locals and the
 * matches hold positions in the tables, and the hash lookup finds a procedure's locals by binary
 * search. With the hash lookup, EnterProcedure must run before Find, which reads the locals it
 * collected.
 */
#include "reports/xref_tables.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "platform/parallel.h"
#include "platform/vb_value.h"
#include "reports/xref_lines.h"

namespace lumetra {

namespace {

char Lower(char c) { return XrefLowerChar(c); }

// 1-based, as the tables are counted.
void ShellSort(size_t n, std::vector<XrefEntry>& a) {
  // A count beyond the table is cut to its size, so the index arithmetic below stays inside the
  // vector.
  n = std::min(n, a.size());
  size_t gap = n;
  for (;;) {
    gap /= 2;
    if (gap == 0) break;
    // Each pass compares places i and i + gap and carries an exchange back in steps of gap. With n
    // = 5 the gaps are 2 and 1; the pass of gap 2 starts from the pairs 1-3, 2-4 and 3-5.
    for (size_t i = 1; i + gap <= n; ++i) {
      size_t j = i;
      while (j >= 1) {
        // Only a strictly smaller earlier text stops the exchanges, so equal texts are swapped:
        // two entries with the same text leave a table of two in reverse order. Changing this to
        // <= would move duplicates, and with them the entry that a first-match lookup returns.
        if (CompareXrefTexts(a[j - 1].text, a[j + gap - 1].text) < 0) break;
        std::swap(a[j - 1], a[j + gap - 1]);
        // j is unsigned, so this test must come before the subtraction: at j <= gap there is no
        // earlier partner, and j - gap would reach 0 or wrap round.
        if (j <= gap) break;
        j -= gap;
      }
    }
  }
}

// The empty case is tested because substr(1) of an empty view throws.
std::string_view WithoutKindDigit(std::string_view text) {
  return text.empty() ? text : text.substr(1);
}

}  // namespace

// Bytes are compared as unsigned after lower-casing, which is also how string_view compares. The
// byte comparison in XrefSortOrder therefore gives the same order, and Collect can search the
// sorted tables with this function.
int CompareXrefTexts(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  // Fields padded with blanks: a shorter text sorts first.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void SortShortRecordArray(size_t ElementCount, std::vector<XrefEntry>& StringArray) {
  ShellSort(ElementCount, StringArray);
}
void SortLongRecordArray(size_t ElementCount, std::vector<XrefEntry>& StringArray) {
  ShellSort(ElementCount, StringArray);
}
void SortProceduresArray(size_t ElementCount, std::vector<XrefEntry>& StringArray) {
  ShellSort(ElementCount, StringArray);
}

bool XrefSortOrder(const std::vector<XrefEntry>& table, std::vector<uint32_t>& order) {
  // Lower-cased once, into one buffer: then a comparison of two texts is one of bytes.
  size_t total = 0;
  for (const XrefEntry& e : table) total += e.text.size();
  std::string lowered;
  lowered.reserve(total);
  // One offset more than there are entries: text i runs from start[i] to start[i + 1], so the last
  // one needs the end of the buffer as its bound.
  std::vector<uint32_t> start(table.size() + 1);
  for (size_t i = 0; i < table.size(); ++i) {
    start[i] = static_cast<uint32_t>(lowered.size());
    for (char c : table[i].text) lowered += Lower(c);
  }
  start[table.size()] = static_cast<uint32_t>(lowered.size());
  auto key = [&](uint32_t i) {
    return std::string_view(lowered.data() + start[i], start[i + 1] - start[i]);
  };
  order.resize(table.size());
  std::iota(order.begin(), order.end(), uint32_t{0});
  // Sorting the positions leaves the entries where they are. That std::sort is not stable does not
  // matter, since a table with equal texts is refused just below.
  std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return key(x) < key(y); });
  // Equal texts stand next to each other after the sort, so comparing neighbours finds every
  // duplicate.
  for (size_t i = 1; i < order.size(); ++i)
    if (key(order[i - 1]) == key(order[i])) return false;
  return true;
}

// The order must name each entry exactly once: entries are moved out, so one named twice would be
// moved from again and one left out would be lost. Positions taken before this call no longer fit
// the table.
void ApplyXrefOrder(std::vector<XrefEntry>& table, const std::vector<uint32_t>& order) {
  std::vector<XrefEntry> sorted;
  sorted.reserve(table.size());
  for (uint32_t i : order) sorted.push_back(std::move(table[i]));
  table.swap(sorted);
}

void SortXrefTable(std::vector<XrefEntry>& table) {
  std::vector<uint32_t> order;
  if (XrefSortOrder(table, order))
    ApplyXrefOrder(table, order);
  else
    ShellSort(table.size(), table);
}

// ProcedureNameKey splits a text at its first blank, so a blank left in the file name would put
// part of that name into the procedure's key. One character replaces one, so the length stays the
// same.
std::string XrefFileKeyName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == ' ') c = kXrefFileBlank;
  return out;
}

// The result points either into text or into buffer, so it holds only while both are alive and
// buffer is unchanged.
std::string_view XrefShownText(std::string_view text, std::string& buffer) {
  if (text.find(kXrefFileBlank) == std::string_view::npos) return text;
  buffer.assign(text);
  for (char& c : buffer)
    if (c == kXrefFileBlank) c = ' ';
  return buffer;
}

std::string LowerXref(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

namespace {
// Turns an entry's text into its key in the caller's string, so its memory can be reused.
// "4FORM1.FRM Load Const X = 5:" loses the digit, is cut at " = " and given a new ":", loses
// "Const " and ends as "form1.frm load x:". A text without " = " keeps the ending it has.
void ProcedureLevelSearchKeyInto(std::string_view text, std::string& key) {
  key.assign(RTrimView(WithoutKindDigit(text)));
  const size_t equals = key.find(" = ");
  if (equals != std::string::npos) {
    // "X      = 1" of a column-aligned constant: the name without the blanks.
    size_t end = equals;
    while (end > 0 && key[end - 1] == ' ') --end;
    key.erase(end);
    key += ':';
  }
  // This follows the cut at " = ", so a constant's value is no longer there to be searched. It
  // also precedes the lower-casing, because the search is case-sensitive.
  const size_t constant = key.find(" Const ");
  if (constant != std::string::npos) key.erase(constant + 1, 6);  // " Const " -> " "
  for (char& c : key) c = Lower(c);
}
}  // namespace

std::string ProcedureLevelSearchKey(std::string_view text) {
  std::string key;
  ProcedureLevelSearchKeyInto(text, key);
  return key;
}

// Everything from the first blank on is replaced by the terminator: "1X = 5:" gives "x:".
// "2Counter:" has no blank and gives "counter:", so the terminator must already be in such a text.
std::string GlobalSearchKey(std::string_view text) {
  std::string key = RTrim(WithoutKindDigit(text));
  const size_t blank = key.find(' ');
  if (blank != std::string::npos) {
    key.erase(blank);
    key += ':';
  }
  return LowerXref(key);
}

// A text without a blank has no name part and gives an empty key.
std::string ProcedureNameKey(std::string_view text) {
  const size_t blank = text.find(' ');
  return LowerXref(
      RTrim(blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1)));
}

namespace {
std::string SameFileKey(std::string_view text) { return LowerXref(RTrim(text)); }

// The key of one lookup level, built from the caller's pieces.
const std::string& BuildKey(XrefLookupKeys& k, int level) {
  switch (level) {
    case 0:
      return k.procedureLevel.assign(k.procedurePrefix).append(k.word).append(":");
    case 1:
      return k.moduleLevel.assign(k.filePrefix).append(k.word).append(":");
    case 2:
      return k.global.assign(k.word).append(":");
    default:
      return k.sameFileProcedure.assign(k.filePrefix).append(k.bare);
  }
}
}  // namespace

namespace {
XrefHashIndex::Index BuildIndex(const std::vector<XrefEntry>& table,
                                std::string (*key)(std::string_view)) {
  XrefHashIndex::Index index;
  index.reserve(table.size());
  // emplace leaves an existing key alone, so the lowest position wins, as in a linear search from
  // the start.
  for (size_t i = 0; i < table.size(); ++i) index.emplace(key(table[i].text), i);  // first kept
  return index;
}
}  // namespace

namespace {
// The word part of a key: after its last blank, without the terminator and "()".
std::string_view KeyWord(std::string_view key) {
  const size_t blank = key.rfind(' ');
  if (blank != std::string_view::npos) key.remove_prefix(blank + 1);
  if (!key.empty() && key.back() == ':') key.remove_suffix(1);
  if (key.size() >= 2 && key.substr(key.size() - 2) == "()") key.remove_suffix(2);
  return key;
}
}  // namespace

std::string_view XrefMemberName(std::string_view key) {
  // The part up to the last blank goes first, so the dot of a file name is not taken for a type's:
  // "form1.frm point.x:" gives "point.x", then "x".
  key = KeyWord(key);
  const size_t dot = key.rfind('.');
  if (dot != std::string_view::npos) key.remove_prefix(dot + 1);
  return key;
}

XrefHashIndex::XrefHashIndex(const XrefTables& tables, unsigned threads, bool withMembers) {
  auto addWord = [](std::unordered_set<std::string, XrefKeyHash, std::equal_to<>>& into,
                    std::string_view key) {
    key = KeyWord(key);
    if (into.find(key) == into.end()) into.emplace(key);
  };
  // Gathered apart from words, which also takes in the keys of the three indexes once these are
  // complete.
  decltype(words) declared;
  auto buildDeclared = [&] {
    for (const XrefEntry& e : tables.ProcedureDeclarations)
      addWord(declared, ProcedureLevelSearchKey(e.text));
    for (const XrefEntry& e : tables.ModuleDeclarations)
      addWord(declared, ProcedureLevelSearchKey(e.text));
  };
  auto buildMembers = [&] {
    // Reserved names are collected even without members, since DeclaresReservedProcedure needs
    // them in either case.
    for (const XrefEntry& e : tables.ProcedureTable) {
      const size_t blank = e.text.find(' ');
      if (blank == std::string::npos) continue;
      if (IsReservedXrefWord(RTrimView(std::string_view(e.text).substr(blank + 1))))
        reservedProcedures.insert(ProcedureNameKey(e.text));
    }
    if (!withMembers) return;
    const std::vector<XrefEntry>* list[] = {&tables.GlobalDeclarations, &tables.ModuleDeclarations,
                                            nullptr, &tables.ProcedureTable};
    std::string (*keyOf[])(std::string_view) = {GlobalSearchKey, ProcedureLevelSearchKey, nullptr,
                                                ProcedureNameKey};
    // Table 2, the procedure level, is left out. Going through 0, 1 and 3 with rising positions
    // gives each name's list the order in which the linear FindMembers finds its entries.
    for (uint8_t t : {uint8_t{0}, uint8_t{1}, uint8_t{3}}) {
      for (size_t i = 0; i < list[t]->size(); ++i) {
        const std::string key = keyOf[t]((*list[t])[i].text);
        const std::string_view name = t == 3 ? std::string_view(key) : XrefMemberName(key);
        if (name.empty()) continue;
        auto it = members.find(name);
        if (it == members.end()) it = members.emplace(std::string(name), 0).first;
        it->second.emplace_back(t, static_cast<uint32_t>(i));
      }
    }
  };
  // The five parts may run at once without a lock because each only reads the tables and fills
  // containers that no other part touches. A new part must keep to that.
  std::function<void()> parts[] = {
      [&] { global = BuildIndex(tables.GlobalDeclarations, GlobalSearchKey); },
      [&] { sameFile = BuildIndex(tables.ProcedureTable, SameFileKey); },
      [&] { anyFile = BuildIndex(tables.ProcedureTable, ProcedureNameKey); }, buildDeclared,
      buildMembers};
  ParallelFor(
      std::size(parts), [&](size_t part) { parts[part](); }, threads <= 1 ? 0 : threads);
  words = std::move(declared);
  for (const auto& [key, entry] : global) {
    // A global key contains no blank, so its word starts at position 0 and word.size() is where
    // "():" would begin. For "buf():" the word is "buf" and the comparison looks at position 3.
    const std::string_view word = KeyWord(key);
    if (key.size() >= word.size() + 3 && key.compare(word.size(), 3, "():") == 0)
      globalArrays.emplace(word);
  }
  for (const Index* index : {&global, &sameFile, &anyFile})
    for (const auto& [key, entry] : *index) addWord(words, key);
}

// This index is built without members, so FindMembers gives an empty list through it; an index
// that has them is passed to the other constructor.
XrefHashLookup::XrefHashLookup(XrefTables& tables)
    : tables_(tables), index_(std::make_shared<const XrefHashIndex>(tables)) {}

// The index must have been built from these tables in their present order, because its positions
// are applied to them directly.
XrefHashLookup::XrefHashLookup(XrefTables& tables, std::shared_ptr<const XrefHashIndex> index)
    : tables_(tables), index_(std::move(index)) {}

void XrefHashLookup::Collect(const std::vector<XrefEntry>& table, const std::string& lowerPrefix,
                             char kind, std::vector<Local>& into) {
  into.clear();
  const std::string textPrefix = std::string(1, kind) + lowerPrefix;
  // Requires the table to be sorted by CompareXrefTexts. The entries with this prefix then form
  // one run, which starts here and ends at the first text that differs from the prefix.
  auto first = std::lower_bound(
      table.begin(), table.end(), textPrefix,
      [](const XrefEntry& e, const std::string& p) { return CompareXrefTexts(e.text, p) < 0; });
  for (auto it = first; it != table.end(); ++it) {
    if (it->text.size() < textPrefix.size() ||
        CompareXrefTexts(std::string_view(it->text).substr(0, textPrefix.size()), textPrefix) != 0)
      break;
    thread_local std::string key;  // reused: Collect runs for every procedure
    ProcedureLevelSearchKeyInto(it->text, key);
    // The key is trimmed and cut, so it can lose the prefix its text had: "3FORM1.FRM " becomes
    // "form1.frm". Such an entry is passed over without ending the run.
    if (key.compare(0, lowerPrefix.size(), lowerPrefix) != 0) continue;
    std::string word = key.substr(lowerPrefix.size());
    const bool array = word.size() >= 3 && word.compare(word.size() - 3, 3, "():") == 0;
    // The length of the name alone: "buf():" has 6 characters and gives 3, "x:" gives 1, and a
    // word without ":" counts whole.
    const size_t name = word.size() - (array ? 3 : (word.empty() || word.back() != ':' ? 0 : 1));
    into.push_back({std::move(word), static_cast<size_t>(it - table.begin()), name, array});
  }
}

void XrefHashLookup::EnterProcedure(const XrefLookupKeys& keys) {
  Collect(tables_.ProcedureDeclarations, keys.procedurePrefix, '4', procedureLocals_);
  // The module-level list is kept while the parser stays in one file; the procedure's own list is
  // collected on every call.
  if (keys.filePrefix != localFile_) {
    Collect(tables_.ModuleDeclarations, keys.filePrefix, '3', moduleLocals_);
    localFile_ = keys.filePrefix;
  }
}

XrefMatch XrefHashLookup::Find(XrefLookupKeys& keys) {
  using Index = XrefHashIndex::Index;
  auto in = [](const Index& index, const std::string& key, std::vector<XrefEntry>& table) {
    auto it = index.find(key);
    return it == index.end() ? XrefMatch{} : XrefMatch{&table, it->second};
  };
  const XrefHashIndex& x = *index_;
  // words covers all files and levels, so a hit proves nothing about this place; it only means
  // that the levels below are worth trying.
  if (x.words.count(keys.bare) == 0) return {};
  // A name without "()" is also the array of that name ("UBound(buf)", "Fill buf").
  const bool plain = keys.word.size() == keys.bare.size();
  // word + ":" (then word + "():") against the current procedure's and file's own
  // declarations.
  auto local = [&keys, plain](const std::vector<Local>& locals, std::vector<XrefEntry>& table) {
    // keys.word is the bare name, or the name and "()" (then only "name():" is it).
    const size_t n = keys.bare.size();
    const bool wantArray = !plain;
    XrefMatch array;  // the first "name():" of a plain name, taken when no "name:" is found
    for (const Local& l : locals) {
      // Comparing the length first makes the prefix comparison one of whole names, so "buf" does
      // not match "buffer:".
      if (l.name != n || l.word.compare(0, n, keys.bare) != 0) continue;
      // A plain "buf" returns at once on "buf:", even if "buf():" came earlier in the list; a word
      // with "()" accepts only the array.
      if (l.array == wantArray) return XrefMatch{&table, l.index};
      if (plain && !array.table) array = XrefMatch{&table, l.index};
    }
    return array;
  };
  XrefMatch m = local(procedureLocals_, tables_.ProcedureDeclarations);
  if (!m.table) m = local(moduleLocals_, tables_.ModuleDeclarations);
  if (!m.table) m = in(x.global, BuildKey(keys, 2), tables_.GlobalDeclarations);
  // A word with "()" has already been looked up as "name():" in the line above, so only a plain
  // name needs this second try.
  if (!m.table && plain && x.globalArrays.count(keys.bare) != 0)
    m = in(x.global, keys.global.assign(keys.word).append("():"), tables_.GlobalDeclarations);
  // Procedures come last, so a variable of the same name hides them. The bare name is used because
  // their keys have no "()", and a procedure of the same file is preferred to one elsewhere.
  if (!m.table && keys.procedureAllowed) {
    m = in(x.sameFile, BuildKey(keys, 3), tables_.ProcedureTable);
    if (!m.table) m = in(x.anyFile, keys.bare, tables_.ProcedureTable);
  }
  return m;
}

XrefMatch XrefLinearLookup::Find(XrefLookupKeys& keys) {
  auto in = [](std::vector<XrefEntry>& table, const std::string& key,
               std::string (*keyOf)(std::string_view)) {
    for (size_t i = 0; i < table.size(); ++i)
      if (keyOf(table[i].text) == key) return XrefMatch{&table, i};
    return XrefMatch{};
  };
  const bool plain = keys.word.size() == keys.bare.size();
  // Each level by the word, then (a name without "()") by the array of that name.
  auto level = [&](std::vector<XrefEntry>& table, int n, std::string (*keyOf)(std::string_view)) {
    // A copy, so that the insertion below leaves the caller's keys alone.
    std::string key = BuildKey(keys, n);
    XrefMatch found = in(table, key, keyOf);
    // The "()" goes in before the terminator: "buf:" becomes "buf():". Both forms are tried before
    // the next level, so a local array is found ahead of a global "buf".
    if (!found.table && plain) found = in(table, key.insert(key.size() - 1, "()"), keyOf);
    return found;
  };
  XrefMatch m = level(tables_.ProcedureDeclarations, 0, ProcedureLevelSearchKey);
  if (!m.table) m = level(tables_.ModuleDeclarations, 1, ProcedureLevelSearchKey);
  if (!m.table) m = level(tables_.GlobalDeclarations, 2, GlobalSearchKey);
  if (!m.table && keys.procedureAllowed) {
    m = in(tables_.ProcedureTable, BuildKey(keys, 3), SameFileKey);
    if (!m.table) m = in(tables_.ProcedureTable, keys.bare, ProcedureNameKey);
  }
  return m;
}

void XrefHashLookup::FindMembers(std::string_view name, std::vector<XrefMatch>& into) {
  into.clear();
  const auto it = index_->members.find(name);
  if (it == index_->members.end()) return;
  std::vector<XrefEntry>* tables[] = {&tables_.GlobalDeclarations, &tables_.ModuleDeclarations,
                                      nullptr, &tables_.ProcedureTable};
  // The stored table numbers index the array above; its null place 2 is not reached, as the index
  // stores only 0, 1 and 3.
  for (const auto& [table, index] : it->second) into.push_back({tables[table], index});
}

bool XrefHashLookup::DeclaresReservedProcedure(std::string_view word) {
  const auto& reserved = index_->reservedProcedures;
  // The test for an empty set avoids lower-casing the word when no procedure has a reserved name.
  return !reserved.empty() && reserved.find(LowerXref(word)) != reserved.end();
}

void XrefLinearLookup::FindMembers(std::string_view name, std::vector<XrefMatch>& into) {
  into.clear();
  for (size_t i = 0; i < tables_.GlobalDeclarations.size(); ++i)
    if (XrefMemberName(GlobalSearchKey(tables_.GlobalDeclarations[i].text)) == name)
      into.push_back({&tables_.GlobalDeclarations, i});
  for (size_t i = 0; i < tables_.ModuleDeclarations.size(); ++i)
    if (XrefMemberName(ProcedureLevelSearchKey(tables_.ModuleDeclarations[i].text)) == name)
      into.push_back({&tables_.ModuleDeclarations, i});
  for (size_t i = 0; i < tables_.ProcedureTable.size(); ++i)
    if (ProcedureNameKey(tables_.ProcedureTable[i].text) == name)
      into.push_back({&tables_.ProcedureTable, i});
}

bool XrefLinearLookup::DeclaresReservedProcedure(std::string_view word) {
  const std::string name = LowerXref(word);
  // Compares with every procedure and does not test whether the word is reserved; the caller is
  // expected to ask only about reserved words, for which the hash lookup gives the same answer.
  for (const XrefEntry& e : tables_.ProcedureTable)
    if (ProcedureNameKey(e.text) == name) return true;
  return false;
}

}  // namespace lumetra
