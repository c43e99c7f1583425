/*
 * Turns one walk over a trace into one of three text forms. ExportTrace makes the writer for the
 * format and hands it to WalkTraceCalls, which calls Enter, Leave and Resources in record order;
 * Finish then takes the returned CallWalk for what is known only at the end. The two JSON writers
 * put out events as they arrive, while the folded writer collects a tree and writes its lines in
 * Finish. When the walk throws, neither Finish nor the final Flush runs.
 */
#include "profile/trace_export.h"

#include <cstdint>
#include <vector>

#include "platform/saturating.h"
#include "profile/text_out.h"

namespace lumetra {

namespace {

constexpr const char* kExporter = "Lumetra 96";

// The passed-variable text '"Index=3"Name=Smith' as JSON object members.
void WritePassedArgs(TextOut& out, std::string_view passed) {
  // Each round drops the leading quote and takes the text up to the next one, which stays in front
  // for the next round. The sample above gives the members Index with 3 and Name with Smith.
  bool first = true;
  int unnamed = 0;
  while (!passed.empty()) {
    passed.remove_prefix(1);  // the double quote
    const size_t next = passed.find('"');
    const std::string_view piece = passed.substr(0, next);
    passed = next == std::string_view::npos ? std::string_view() : passed.substr(next);
    // Two quotes in a row leave an empty piece; it is passed over before the comma goes out, so no
    // stray separator appears.
    if (piece.empty()) continue;
    // The first '=' splits, so Expr=a=b becomes the member Expr with the value a=b.
    const size_t equals = piece.find('=');
    out << (first ? "" : ",");
    first = false;
    if (equals == std::string_view::npos) {
      out.Json("arg" + std::to_string(++unnamed)) << ':';
      out.Json(piece);
    } else {
      out.Json(piece.substr(0, equals)) << ':';
      out.Json(piece.substr(equals + 1));
    }
  }
}

// A time of the trace in milliseconds as the microseconds the viewers read: the
// digits with three zeros after them, exact for every value (no multiplication
// that could overflow), written straight into the output.
struct Microseconds {
  long long ms;
};
TextOut& operator<<(TextOut& out, Microseconds time) {
  out << time.ms;
  // 5 becomes 5000, but 0 stays a single 0, as JSON allows no leading zeros.
  return time.ms == 0 ? out : out << "000";
}

// The constructor opens the event array with two metadata events, so each later event can begin
// with a comma; Finish closes the array and the object.
class ChromeWriter : public CallVisitor {
 public:
  ChromeWriter(TextOut& out, const std::string& processName) : out_(out) {
    out_ << "{\"traceEvents\":[\n{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"tid\":1,"
            "\"args\":{\"name\":";
    out_.Json(processName) << "}},\n{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":1,"
                              "\"args\":{\"name\":\"Visual Basic program\"}}";
  }

  void Enter(const CallFrame& frame, const ProcedureInfo& procedure, size_t,
             std::string_view passed) override {
    out_ << ",\n{" << Fragment(frame.procedure, procedure)
         << ",\"ph\":\"B\",\"ts\":" << Microseconds{frame.start} << ",\"pid\":1,\"tid\":1";
    if (!passed.empty()) {
      out_ << ",\"args\":{";
      WritePassedArgs(out_, passed);
      out_ << '}';
    }
    out_ << '}';
  }

  // An end event needs no name: it closes the latest open begin event of its thread, which fits
  // because Leave closes the innermost call.
  void Leave(const CallFrame&, long long end, CallEnd how) override {
    out_ << ",\n{\"ph\":\"E\",\"ts\":" << Microseconds{end} << ",\"pid\":1,\"tid\":1";
    if (how == CallEnd::WithCaller)
      out_ << ",\"args\":{\"closed\":\"no exit record: closed with its caller\"}";
    else if (how == CallEnd::TraceEnd)
      out_ << ",\"args\":{\"closed\":\"no exit record: still open at the end of the trace\"}";
    out_ << '}';
  }

  // Counters belong to the process (no "tid"); each is written when it changes.
  void Resources(long long time, const ResourceSample& sample) override {
    // haveSample_ forces the first sample out even when its values equal the zeros in last_. GDI
    // and USER share one counter, so a change in either writes both.
    if (!haveSample_ || sample.gdi != last_.gdi || sample.user != last_.user) {
      out_ << ",\n{\"name\":\"Free resources %\",\"ph\":\"C\",\"ts\":" << Microseconds{time}
           << ",\"pid\":1,\"args\":{\"GDI\":" << sample.gdi << ",\"USR\":" << sample.user << "}}";
    }
    if (!haveSample_ || sample.heap != last_.heap) {
      out_ << ",\n{\"name\":\"Free memory\",\"ph\":\"C\",\"ts\":" << Microseconds{time}
           << ",\"pid\":1,\"args\":{\"bytes\":" << sample.heap << "}}";
    }
    last_ = sample;
    haveSample_ = true;
  }

  void Finish(const CallWalk& walk) {
    out_ << "\n],\"displayTimeUnit\":\"ms\",\"otherData\":{\"exporter\":\"" << kExporter
         << "\",\"started\":";
    out_.Json(walk.startDateTime) << "}}\n";
  }

 private:
  // "name":...,"cat":... of a procedure, made once.
  const std::string& Fragment(int id, const ProcedureInfo& procedure) {
    // An empty string marks a procedure whose text is not built yet. The returned reference holds
    // only until the next resize, so it must be used at once.
    if (static_cast<size_t>(id) >= fragments_.size()) fragments_.resize(id + 1);
    std::string& fragment = fragments_[id];
    if (fragment.empty())
      fragment =
          "\"name\":" + JsonString(procedure.name) + ",\"cat\":" + JsonString(procedure.file);
    return fragment;
  }

  TextOut& out_;
  std::vector<std::string> fragments_;
  ResourceSample last_;
  bool haveSample_ = false;
};

// Events name procedures by CallFrame::procedure, and Finish writes the frames in the order of
// CallWalk::procedures. Sorting or filtering the frames there would tie events to the wrong names.
class SpeedscopeWriter : public CallVisitor {
 public:
  SpeedscopeWriter(TextOut& out, const std::string& processName) : out_(out) {
    // The frames are written last: they are known only at the end, and JSON
    // readers take an object's members in any order.
    out_ << "{\"$schema\":\"https://www.speedscope.app/file-format-schema.json\",\"exporter\":\""
         << kExporter << "\",\"name\":";
    out_.Json(processName)
        << ",\"activeProfileIndex\":0,\"profiles\":[{\"type\":\"evented\",\"name\":";
    out_.Json(processName) << ",\"unit\":\"milliseconds\",\"startValue\":0,\"events\":[";
  }

  void Enter(const CallFrame& frame, const ProcedureInfo&, size_t, std::string_view) override {
    Event('O', frame.procedure, frame.start);
  }
  void Leave(const CallFrame& frame, long long end, CallEnd) override {
    Event('C', frame.procedure, end);
  }

  void Finish(const CallWalk& walk) {
    // Takes in the last event as well as the last record, so no event lies beyond the end.
    out_ << "\n],\"endValue\":" << std::max(walk.lastTime, lastAt_)
         << "}],\"shared\":{\"frames\":[";
    for (size_t i = 0; i < walk.procedures.size(); ++i) {
      out_ << (i ? ",\n" : "\n") << "{\"name\":";
      out_.Json(walk.procedures[i].name) << ",\"file\":";
      out_.Json(walk.procedures[i].file) << '}';
    }
    out_ << "\n]}}\n";
  }

 private:
  void Event(char type, int frame, long long at) {
    out_ << (first_ ? "\n" : ",\n") << "{\"type\":\"" << type << "\",\"frame\":" << frame
         << ",\"at\":" << at << '}';
    first_ = false;
    lastAt_ = at;
  }

  TextOut& out_;
  bool first_ = true;
  long long lastAt_ = 0;
};

// The distinct stacks as a tree: a node per (caller's node, procedure).
class FoldedWriter : public CallVisitor {
 public:
  explicit FoldedWriter(TextOut& out) : out_(out) {}

  void Enter(const CallFrame& frame, const ProcedureInfo&, size_t, std::string_view) override {
    const int parent = path_.empty() ? -1 : path_.back();
    // Adding one turns the root's parent -1 into 0. Parent 2 with procedure 5 gives 3 in the upper
    // half and 5 in the lower, so different pairs have different keys.
    const uint64_t key =
        (static_cast<uint64_t>(parent + 1) << 32) | static_cast<uint32_t>(frame.procedure);
    path_.push_back(NodeFor(key, parent, frame.procedure));
  }

  void Leave(const CallFrame& frame, long long end, CallEnd) override {
    // Calls made from this one have closed by now, so childTime is complete. A call from 100 to
    // 180 with 30 ms in its children adds 50 to its stack.
    nodes_[path_.back()].self = SaturatingAdd(
        nodes_[path_.back()].self, SaturatingSub(SaturatingSub(end, frame.start), frame.childTime));
    path_.pop_back();
  }

  void Finish(const CallWalk& walk) {
    std::vector<std::string> names;
    for (const ProcedureInfo& p : walk.procedures) {
      std::string name = p.label;
      for (char& c : name)
        if (c == ';' || c == '\n' || c == '\r') c = ':';
      names.push_back(std::move(name));
    }
    // Depth first, children in the order they were first called: each line is the
    // path so far, extended and cut back as the walk goes down and up.
    const int count = static_cast<int>(nodes_.size());
    // Linked lists kept in arrays: lastChild lets a node be appended in one step, and nodes are
    // numbered as first entered, so siblings keep that order.
    std::vector<int> firstChild(count, -1), nextSibling(count, -1), lastChild(count, -1);
    std::vector<int> roots;
    for (int i = 0; i < count; ++i) {
      const int parent = nodes_[i].parent;
      if (parent < 0) {
        roots.push_back(i);
      } else {
        (lastChild[parent] < 0 ? firstChild[parent] : nextSibling[lastChild[parent]]) = i;
        lastChild[parent] = i;
      }
    }
    std::string path;
    std::vector<std::pair<int, size_t>> pending;  // node, path length before it
    // The last item pushed comes off first, so roots go in reversed, as the children do below.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.emplace_back(*root, 0);
    std::vector<int> children;
    while (!pending.empty()) {
      const auto [node, length] = pending.back();
      pending.pop_back();
      // Cuts the path back to the caller's: after A;B, a sibling C with length 1 leaves A and
      // makes A;C.
      path.resize(length);
      if (length > 0) path += ';';
      path += names[nodes_[node].procedure];
      out_ << path << ' ' << nodes_[node].self << '\n';
      children.clear();
      for (int c = firstChild[node]; c >= 0; c = nextSibling[c]) children.push_back(c);
      for (auto c = children.rbegin(); c != children.rend(); ++c)
        pending.emplace_back(*c, path.size());
    }
  }

 private:
  // One distinct stack; parent is -1 for a root, and self sums the own time of all calls that had
  // this stack.
  struct Node {
    int parent;
    int procedure;
    long long self;
  };
  // The node of (parent, procedure), made when new: open addressing, as a node per
  // call of a deep program makes a node-based map the slowest part of the export.
  int NodeFor(uint64_t key, int parent, int procedure) {
    if (slots_.empty()) {
      slots_.assign(1 << 12, -1);
      keys_.assign(slots_.size(), 0);
    }
    size_t mask = slots_.size() - 1;
    // Linear probing. The size is a power of two, so the mask replaces a division, and the table
    // stays at most half full, so the search reaches a free slot.
    size_t i = Mix(key) & mask;
    for (; slots_[i] >= 0; i = (i + 1) & mask)
      if (keys_[i] == key) return slots_[i];
    const int node = static_cast<int>(nodes_.size());
    nodes_.push_back({parent, procedure, 0});
    slots_[i] = node;
    keys_[i] = key;
    // The 2049th node makes 4098 exceed 4096 slots and doubles the table.
    if (2 * nodes_.size() > slots_.size()) Grow();
    return node;
  }
  void Grow() {
    std::vector<int> slots(slots_.size() * 2, -1);
    std::vector<uint64_t> keys(slots.size(), 0);
    const size_t mask = slots.size() - 1;
    for (size_t k = 0; k < slots_.size(); ++k) {
      if (slots_[k] < 0) continue;
      // The mask has changed, so each entry is placed anew; keys are distinct and need no
      // comparing.
      size_t i = Mix(keys_[k]) & mask;
      while (slots[i] >= 0) i = (i + 1) & mask;
      slots[i] = slots_[k];
      keys[i] = keys_[k];
    }
    slots_.swap(slots);
    keys_.swap(keys);
  }
  // The mask keeps only low bits, where the bare key holds just the procedure. Folding the upper
  // half down keeps one procedure under many callers from starting at the same slot.
  static uint64_t Mix(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    return key ^ (key >> 33);
  }

  TextOut& out_;
  std::vector<Node> nodes_;
  std::vector<int> slots_;
  // Valid only where slots_ holds a node: 0 is also the real key of procedure 0 called as a root.
  std::vector<uint64_t> keys_;
  std::vector<int> path_;
};

}  // namespace

// Compares with ExportFormatName, so both directions share one set of names. The match is exact,
// and format stays untouched on false.
bool ParseExportFormat(std::string_view text, ExportFormat& format) {
  for (ExportFormat f : {ExportFormat::Chrome, ExportFormat::Speedscope, ExportFormat::Folded})
    if (text == ExportFormatName(f)) {
      format = f;
      return true;
    }
  return false;
}

const char* ExportFormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::Chrome:
      return "chrome";
    case ExportFormat::Speedscope:
      return "speedscope";
    case ExportFormat::Folded:
      return "folded";
  }
  return "";
}

const char* ExportFileSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::Chrome:
      return ".json";
    case ExportFormat::Speedscope:
      return ".speedscope.json";
    case ExportFormat::Folded:
      return ".folded";
  }
  return "";
}

CallWalk ExportTrace(const std::filesystem::path& traceFile, ExportFormat format,
                     const std::string& processName, std::ostream& stream,
                     OperationProgress* progress) {
  TextOut out(stream);
  CallWalk walk;
  switch (format) {
    case ExportFormat::Chrome: {
      ChromeWriter writer(out, processName);
      walk = WalkTraceCalls(traceFile, writer, progress);
      writer.Finish(walk);
      break;
    }
    case ExportFormat::Speedscope: {
      SpeedscopeWriter writer(out, processName);
      walk = WalkTraceCalls(traceFile, writer, progress);
      writer.Finish(walk);
      break;
    }
    case ExportFormat::Folded: {
      FoldedWriter writer(out);
      walk = WalkTraceCalls(traceFile, writer, progress);
      writer.Finish(walk);
      break;
    }
  }
  out.Flush();
  return walk;
}

}  // namespace lumetra
