/*
 * Turns entry and exit calls into trace records, and plays a scripted session through that model
 * to get a sample trace. Each call finds or adds the slot of its label, pushes or unwinds a shared
 * stack of open calls, then fills one record from the slot's counts, the clock and the current
 * resources. The session nests its calls through lambdas that run between a procedure's two
 * records and advance one common clock. The model keeps its state between calls, so they must come
 * in time order.
 */
#include "tests/support/trace_writer.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "model/trace_record.h"
#include "platform/vb_value.h"

namespace lumetra::test {

TraceRunModel::TraceRunModel(ColumnTable columns, std::string startDateTime)
    : columns_(std::move(columns)), startDateTime_(std::move(startDateTime)) {}

// The index identifies the procedure on the stack. Labels are compared with case, and an unknown
// one is added with zero counts.
int TraceRunModel::SlotOf(const std::string& label) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].label == label) return static_cast<int>(i);
  slots_.push_back(Slot{label});
  return static_cast<int>(slots_.size() - 1);
}

std::string TraceRunModel::Call(int kind, const std::string& label, long long timeMs,
                                const std::vector<PassedVariable>& passed) {
  if (startTime_ < 0) startTime_ = timeMs;
  const int i = SlotOf(label);
  Slot& slot = slots_[i];

  // The module's arithmetic: see the comments at the head of LUMTR96.BAS.
  long long elapsed = 0;
  size_t indent = 0;
  if (kind == 1) {
    ++slot.entries;
    // Taken before the push, and on exit after the pop, so both records of a call are indented
    // alike.
    indent = stack_.size();
    stack_.emplace_back(i, timeMs);
  } else {
    ++slot.exits;
    // Searching from the top finds the innermost open call, which matters in recursion. The resize
    // also drops calls above it that reported no exit: with A, B and C open, leaving A empties the
    // stack. An exit without an entry leaves the stack alone and elapsed at 0.
    for (size_t j = stack_.size(); j-- > 0;) {
      if (stack_[j].first != i) continue;
      elapsed = timeMs - stack_[j].second;
      stack_.resize(j);
      break;
    }
    indent = stack_.size();
    slot.time += elapsed;
  }
  const long long total = timeMs - startTime_;
  long long percent = total > 0 ? static_cast<long long>(std::floor(slot.time * 100.0 / total)) : 0;
  // Nested calls of one procedure each add their time, so the sum can pass the total: entered at 0
  // and 10, left at 90 and 100, gives 80 + 100 = 180 ms out of 100.
  if (percent > 100) percent = 100;
  ++lineNumber_;

  TraceRecordData data;
  if (lineNumber_ == 1) data.startDateTime = startDateTime_;
  for (const ColumnDefinition& column : columns_) {
    if (column.ColumnStatus == 0 || EqualsNoCase(column.ColumnHeadings, "ProcedureName")) continue;
    const std::string field = FieldExpression(column);
    std::string value;
    if (field == "LineNumber")
      value = IntText(lineNumber_);
    else if (field == "PreviousLine(I)")
      value = IntText(slot.previousLine);
    else if (field == "ElapsedTime")
      value = IntText(elapsed);
    else if (field == "CumlativeTime")
      value = IntText(slot.time);
    else if (field == "Percent")
      value = IntText(percent);
    else if (field == "TotalTime")
      value = IntText(total);
    else if (field == "EntryCount(I)")
      value = IntText(slot.entries);
    else if (field == "ExitCount(I)")
      value = IntText(slot.exits);
    else if (field == "ProcedureName")
      value = label;
    else if (auto it = watchValues.find(field); it != watchValues.end())
      value = it->second;
    // A field with no built-in value and no entry in watchValues still gets its place, with an
    // empty value.
    data.fields.push_back({field, value});
  }
  data.gdi = resources.gdi;
  data.user = resources.user;
  data.heap = resources.heap;
  data.drive = resources.drive;
  data.diskFree = resources.diskFree;
  data.forms = resources.forms;
  data.procedurePart = std::string(2 * std::min<size_t>(indent, 20), ' ') + label;
  // The nested block: the first empty value ends the list.
  for (const PassedVariable& variable : passed) {
    if (variable.second.empty()) break;
    data.procedurePart += "\"" + variable.first + variable.second;
  }
  // Set only after the fields are filled, so PreviousLine(I) gives the procedure's preceding
  // record, or 0 at its first.
  slot.previousLine = lineNumber_;
  return BuildTraceRecord(data);
}

namespace {

// A scripted session with the inventory demo: start, list, receive, edit, issue,
// About box, end. Durations come from a fixed linear congruential sequence, the
// same on every platform.
class DemoRun {
 public:
  DemoRun() : model_(DefaultColumnTable(), "3/14/1996 10:42:17 AM") {}

  using Body = std::function<void()>;
  void Proc(const std::string& label, std::vector<PassedVariable> passed, int workLo, int workHi,
            const Body& body = {}) {
    now_ += Tick(0, 1);
    records.push_back(model_.Call(1, label, now_, passed));
    now_ += Tick(workLo, workHi);
    if (body) body();
    now_ += Tick(0, 2);
    records.push_back(model_.Call(2, label, now_, passed));
    // Drift comes after the exit record, so its changes first show in the next record.
    Drift();
  }
  void Wait(int lo, int hi) { now_ += Tick(lo, hi); }
  TraceResources& Resources() { return model_.resources; }

  std::vector<std::string> records;

 private:
  long long Tick(int lo, int hi) {
    // The sequence relies on unsigned wraparound. The upper 16 bits are reduced to lo..hi
    // inclusive, so hi must not be below lo. From seed 1996 the first Tick(0, 1) gives 54827 % 2 =
    // 1, which puts the first record at 1 ms.
    seed_ = seed_ * 1103515245u + 12345u;
    return lo + static_cast<long long>((seed_ >> 16) % static_cast<uint32_t>(hi - lo + 1));
  }
  void Drift() {
    TraceResources& r = model_.resources;
    r.heap += (Tick(0, 8) - 4) * 512;
    r.diskFree -= Tick(0, 1) * 4096;
  }

  TraceRunModel model_;
  long long now_ = 0;
  uint32_t seed_ = 1996;
};

struct Item {
  const char* code;
  int onHand, reorder;
  double price;
};

std::string Money(double value) {
  // Format$ of a Currency value: no trailing zeros, no leading zero before ".".
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The point must go before the leading zero is looked at: 0 shrinks to "0." and then to "0",
  // which stays, while 0.12 becomes ".12".
  if (s.back() == '.') s.pop_back();
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return s;
}

}  // namespace

std::vector<std::string> DemoTraceRecords() {
  std::vector<Item> items = {{"BOLT06", 240, 100, .12}, {"NUT006", 310, 150, .04},
                             {"WASH06", 95, 120, .02},  {"BRKT01", 12, 20, 1.35},
                             {"HINGE2", 0, 10, 2.8},    {"SCRW35", 800, 300, .03}};
  DemoRun run;
  auto stockValue = [&] {
    double total = 0;
    for (const Item& item : items) total += item.onHand * item.price;
    return total;
  };
  auto valueAndMoney = [&] {
    run.Proc("StockValue(INVUTIL.BAS)", {}, 0, 1);
    run.Proc("FormatMoney(INVUTIL.BAS)", {{"Amount=", Money(stockValue())}}, 0, 1);
  };
  auto fillList = [&] {
    // One pass writes 30 records: 2 of its own, 4 for each of the 6 items and 4 for the value and
    // its formatting.
    run.Proc("FillList(INVMAIN.FRM)", {}, 2, 6, [&] {
      for (int i = 1; i <= static_cast<int>(items.size()); ++i) {
        const std::string index = IntText(i);
        run.Proc("ItemLine(INVMAIN.FRM)", {{"Index=", index}}, 1, 3, [&] {
          run.Proc("StockStatus(INVUTIL.BAS)", {{"Index=", index}}, 0, 1);
        });
      }
      valueAndMoney();
    });
  };
  auto moveStock = [&](bool receiving, int index, int quantity) {
    const std::string flag = receiving ? "-1" : "0";
    run.Proc("MoveStock(INVMAIN.FRM)", {{"Receiving=", flag}}, 900, 2600, [&] {
      if (quantity <= 0) return;  // the user left the InputBox empty
      run.Proc("AdjustStock(INVUTIL.BAS)",
               {{"Index=", IntText(index)}, {"Quantity=", IntText(quantity)}, {"Receiving=", flag}},
               0, 1);
      // The stock changes before the list is refilled, so the next amount shows it: 25 of item 5
      // at 2.8 raise 83.3 to 153.3.
      items[index - 1].onHand += receiving ? quantity : -quantity;
      fillList();
    });
  };
  auto click = [&](const char* label, const DemoRun::Body& body) {
    run.Wait(1200, 4800);
    run.Proc(label, {}, 0, 2, body);
  };
  auto modalForm = [&](const DemoRun::Body& body) {
    run.Resources().forms = 2;
    run.Resources().gdi -= 2;
    run.Resources().user -= 1;
    body();
    run.Resources().forms = 1;
    // One unit less is given back than was taken, so the session's three modal forms bring gdi
    // from 82 to 79.
    run.Resources().gdi += 1;
    run.Resources().user += 1;
  };
  auto editItem = [&](int index, const std::string& price, bool accepted) {
    click("cmdEdit_Click(INVMAIN.FRM)", [&] {
      modalForm([&] {
        run.Proc("Form_Load(ITEMEDIT.FRM)", {}, 30, 60);
        run.Wait(2500, 7000);
        run.Proc("cmdOK_Click(ITEMEDIT.FRM)", {}, 0, 1, [&] {
          run.Proc("ValidPrice(ITEMEDIT.FRM)", {{"Text=", price}}, 0, accepted ? 1 : 600);
        });
        if (!accepted) {
          run.Wait(1500, 3000);
          run.Proc("cmdCancel_Click(ITEMEDIT.FRM)", {}, 4, 9);
        }
      });
      if (accepted) items[index - 1].price = std::stod(price);
      fillList();
    });
  };

  run.Proc("Form_Load(INVMAIN.FRM)", {}, 120, 260, [&] {
    run.Proc("LoadInventory(INVGLOB.BAS)", {{"FileName=", "INVENTRY.DAT"}}, 25, 60);
    fillList();
  });
  click("cmdReceive_Click(INVMAIN.FRM)", [&] { moveStock(true, 5, 25); });
  editItem(4, "1.40", true);
  click("cmdIssue_Click(INVMAIN.FRM)", [&] { moveStock(false, 2, 120); });
  click("cmdIssue_Click(INVMAIN.FRM)", [&] { moveStock(false, 1, 0); });
  click("cmdAbout_Click(INVMAIN.FRM)", [&] {
    modalForm([&] {
      run.Proc("Form_Load(ABOUT.FRM)", {}, 20, 45, valueAndMoney);
      run.Wait(3000, 6000);
      run.Proc("cmdClose_Click(ABOUT.FRM)", {}, 5, 12);
    });
  });
  click("cmdReceive_Click(INVMAIN.FRM)", [&] { moveStock(true, 3, 100); });
  editItem(5, "0", false);
  click("cmdIssue_Click(INVMAIN.FRM)", [&] { moveStock(false, 6, 350); });
  click("cmdReceive_Click(INVMAIN.FRM)", [&] { moveStock(true, 4, 30); });
  click("cmdIssue_Click(INVMAIN.FRM)", [&] { moveStock(false, 3, 40); });
  run.Wait(2000, 5000);
  run.Proc("Form_Unload(INVMAIN.FRM)", {{"Cancel=", "0"}}, 1500, 3500, [&] {
    run.Proc("SaveInventory(INVGLOB.BAS)", {{"FileName=", "INVENTRY.DAT"}}, 30, 70);
  });
  return run.records;
}

void WriteTraceFile(const std::filesystem::path& file, const std::vector<std::string>& records) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const std::string& record : records) out << record;
  // A failed open leaves the stream in its failed state and the writes do nothing, so this check
  // reports that too.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace lumetra::test
