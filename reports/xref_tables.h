// The cross reference's tables: every declaration (global constants and variables,
// form- and module-level, procedure-level) and every procedure of a project, each
// with the places that refer to it, in the order they were found.
//
// Entry texts are built as the work files show them:
//   globals          kind digit + declaration          "1X = 5", "2Counter"
//   module level     "3" + file + " " + declaration    "3FORM1.FRM Counter"
//   procedure level  "4" + file + " " + procedure + " " + declaration
//   procedures       file + " " + procedure            "FORM1.FRM Command1_Click"
// where a declaration is the text after its keyword with type clauses removed and
// bound lists collapsed to "()"; a constant keeps its value. After the search
// tables are built every declaration text ends with ":", the key terminator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumetra {

// A place that refers to an item: a procedure (file and name) and the line within
// it, the header counting 0 and every following physical line from 1.
struct XrefReference {
  uint32_t referrer = 0;  // index into XrefTables::referrers
  int32_t line = 0;       // within the procedure, as the reports show it
};

struct XrefReferrer {
  uint32_t file = 0;  // index into XrefTables::files
  std::string procedure;
  int32_t headerLine = 0;  // the physical line of the procedure's header, from 1
  // The physical line of the file, from 1, of a reference from this procedure.
  int32_t FileLine(const XrefReference& r) const { return headerLine + r.line; }
};

// An item's references in the order found: a stretch of XrefTables' one store of
// references, which the tables keep for as long as they live.
class XrefReferenceList {
 public:
  XrefReferenceList() = default;
  XrefReferenceList(const XrefReference* first, size_t count)
      : first_(first), count_(static_cast<uint32_t>(count)) {}
  const XrefReference* begin() const { return first_; }
  const XrefReference* end() const { return first_ + count_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  const XrefReference* first_ = nullptr;
  uint32_t count_ = 0;
};

// Who uses an item that nothing in the project refers to: such an item is never
// "UnReferenced", and the reports name its use instead.
enum class XrefUse : uint8_t {
  None,
  Interface,   // a Public member of a public class or control of an ActiveX component
  Implements,  // a procedure of an interface the class implements ("IFoo_Bar")
  Events,      // a handler of a WithEvents object's event ("mTimer_Tick")
};

struct XrefEntry {
  std::string text;
  uint32_t file = 0;         // declaring file
  std::string procedure;     // declaring procedure (procedure level and procedures)
  int kind = 0;              // 1..4 declarations, 5 procedures
  int32_t declaredLine = 0;  // physical line of the file, from 1
  XrefUse use = XrefUse::None;
  uint32_t useOf = 0;  // Implements, Events: the interface or object, in XrefTables::useNames
  XrefReferenceList references;

  // A declaration's item as declared ("Counter", "X = 5", "a()"): its text after
  // the kind digit, the file (fileName, the declaring file) and the procedure,
  // without the key terminator.
  std::string_view Declaration(std::string_view fileName) const {
    std::string_view item = text;
    size_t skip = 1;  // the kind digit
    if (kind == 3 || kind == 4) skip += fileName.size() + 1;
    if (kind == 4) skip += procedure.size() + 1;
    item.remove_prefix(std::min(skip, item.size()));
    if (!item.empty() && item.back() == ':') item.remove_suffix(1);
    return item;
  }
};

struct XrefTables {
  XrefTables() = default;
  // The entries' reference lists point into referenceStore: the tables move (the
  // store's buffer goes with them) but are never copied.
  XrefTables(XrefTables&&) = default;
  XrefTables& operator=(XrefTables&&) = default;
  XrefTables(const XrefTables&) = delete;
  XrefTables& operator=(const XrefTables&) = delete;

  std::vector<std::string> files;  // as the project file lists them
  std::vector<XrefReferrer> referrers;
  std::vector<XrefEntry> GlobalDeclarations;
  std::vector<XrefEntry> ModuleDeclarations;
  std::vector<XrefEntry> ProcedureDeclarations;
  std::vector<XrefEntry> ProcedureTable;
  std::vector<XrefReference> referenceStore;         // every entry's references, entry by entry
  std::vector<std::string> useNames{std::string()};  // interfaces and WithEvents objects

  size_t DeclarationCount() const {
    return GlobalDeclarations.size() + ModuleDeclarations.size() + ProcedureDeclarations.size();
  }
};

// Texts compared without regard to case (ASCII letters), ascending.
int CompareXrefTexts(std::string_view a, std::string_view b);

// The Shell sort of entries 1 to ElementCount by their text: halving gaps, and
// entries exchanged while the earlier text is greater than or equal to the later
// one, so that equal texts change places too. The three share one algorithm; their
// element types are one here.
void SortShortRecordArray(size_t ElementCount, std::vector<XrefEntry>& StringArray);
void SortLongRecordArray(size_t ElementCount, std::vector<XrefEntry>& StringArray);
void SortProceduresArray(size_t ElementCount, std::vector<XrefEntry>& StringArray);
// The same order reached faster: a table without equal texts has only one sorted
// order, which any sort finds; a table with equal texts is given to the Shell sort,
// whose exchanges decide where each of them ends.
void SortXrefTable(std::vector<XrefEntry>& table);
// The order SortXrefTable gives a table without equal texts: order[i] is the entry
// that goes to place i. false (order undefined) when two texts are equal.
bool XrefSortOrder(const std::vector<XrefEntry>& table, std::vector<uint32_t>& order);
// Puts the entries in that order.
void ApplyXrefOrder(std::vector<XrefEntry>& table, const std::vector<uint32_t>& order);

// The search keys, lower-cased, as each table's texts are compared with a word.
std::string ProcedureLevelSearchKey(std::string_view text);  // also module level
std::string GlobalSearchKey(std::string_view text);
std::string ProcedureNameKey(std::string_view text);  // the name after the file
std::string LowerXref(std::string_view text);
// A file name as the tables' texts and keys hold it. Their parts are split at
// blanks, so a blank inside a file name ("My Module.bas") stands as a control
// character no Windows file name holds; XrefShownText turns it back.
inline constexpr char kXrefFileBlank = '\x1f';
std::string XrefFileKeyName(std::string_view name);
std::string_view XrefShownText(std::string_view text, std::string& buffer);
// The name a key gives for FindMembers: the word after its last blank, without the
// terminator, a trailing "()" and a type's name before a dot.
std::string_view XrefMemberName(std::string_view key);

// The four-level lookup of a word, first match wins, either through hash indexes
// of the tables' keys (each key mapped to its first entry) or by the linear search
// over the sorted tables; both give the same entries.
struct XrefLookupKeys {
  // What the caller gives, lower-cased.
  std::string filePrefix;         // file + " "
  std::string procedurePrefix;    // file + " " + procedure + " "
  std::string word;               // as scanned, "()" appended when used with "("
  std::string bare;               // the word without a trailing "()"
  bool procedureAllowed = false;  // the word is not the current procedure's own name
  // The keys, built by Find as far as it needs them:
  std::string procedureLevel;     // file + " " + procedure + " " + word + ":"
  std::string moduleLevel;        // file + " " + word + ":"
  std::string global;             // word + ":"
  std::string sameFileProcedure;  // file + " " + name
};

struct XrefMatch {
  std::vector<XrefEntry>* table = nullptr;
  size_t index = 0;
};

class XrefLookup {
 public:
  virtual ~XrefLookup() = default;
  virtual XrefMatch Find(XrefLookupKeys& keys) = 0;
  // Every procedure and every module-level or global item named name (lower-cased;
  // a type's member by its own name, an array without "()"), in table order: what
  // a name after a dot may be, types not being resolved.
  virtual void FindMembers(std::string_view name, std::vector<XrefMatch>& into) = 0;
  // Whether the project declares a procedure named word (any case), which is also
  // a reserved word.
  virtual bool DeclaresReservedProcedure(std::string_view word) = 0;
  // The parser enters a procedure: keys.filePrefix and keys.procedurePrefix are set.
  virtual void EnterProcedure(const XrefLookupKeys& keys) {}
};

// A quick hash of a key's bytes (FNV-1a), for the lookups of every scanned word.
struct XrefKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The hash indexes of the tables' keys; read only once built, so several parsers
// may share them.
struct XrefHashIndex {
  // threads: the indexes built at once (the same indexes for any number).
  // members: the index of FindMembers is built too (VB4 and later).
  explicit XrefHashIndex(const XrefTables& tables, unsigned threads = 1, bool members = false);
  using Index = std::unordered_map<std::string, size_t, XrefKeyHash, std::equal_to<>>;
  // Procedure- and module-level keys need no index: a parser looks them up among
  // the current procedure's and file's own entries (XrefHashLookup::EnterProcedure).
  Index global, sameFile, anyFile;
  // The word part of every key of every table: a word outside it matches nothing,
  // which saves most words (library calls, controls) five misses.
  std::unordered_set<std::string, XrefKeyHash, std::equal_to<>> words;
  // By name, as FindMembers gives them: the table (0 global, 1 module level, 3
  // procedures) and the entry.
  std::unordered_map<std::string, std::vector<std::pair<uint8_t, uint32_t>>, XrefKeyHash,
                     std::equal_to<>>
      members;
  std::unordered_set<std::string, XrefKeyHash, std::equal_to<>> reservedProcedures;
  // The names of global arrays: only they are looked up again as "name():".
  std::unordered_set<std::string, XrefKeyHash, std::equal_to<>> globalArrays;
};

class XrefHashLookup : public XrefLookup {
 public:
  explicit XrefHashLookup(XrefTables& tables);
  XrefHashLookup(XrefTables& tables, std::shared_ptr<const XrefHashIndex> index);
  XrefMatch Find(XrefLookupKeys& keys) override;
  void FindMembers(std::string_view name, std::vector<XrefMatch>& into) override;
  bool DeclaresReservedProcedure(std::string_view word) override;
  // The current procedure's own declarations and those of its file, found once:
  // they stand together in the sorted tables.
  void EnterProcedure(const XrefLookupKeys& keys) override;
  const std::shared_ptr<const XrefHashIndex>& SharedIndex() const { return index_; }

 private:
  struct Local {
    std::string word;  // the key after the prefix: word + ":"
    size_t index;
    size_t name;  // the length of the name, without ":" or "():"
    bool array;   // "name():"
  };
  static void Collect(const std::vector<XrefEntry>& table, const std::string& lowerPrefix,
                      char kind, std::vector<Local>& into);
  XrefTables& tables_;
  std::shared_ptr<const XrefHashIndex> index_;
  std::vector<Local> procedureLocals_, moduleLocals_;
  std::string localFile_;
};

class XrefLinearLookup : public XrefLookup {
 public:
  explicit XrefLinearLookup(XrefTables& tables) : tables_(tables) {}
  XrefMatch Find(XrefLookupKeys& keys) override;
  void FindMembers(std::string_view name, std::vector<XrefMatch>& into) override;
  bool DeclaresReservedProcedure(std::string_view word) override;

 private:
  XrefTables& tables_;
};

}  // namespace lumetra
