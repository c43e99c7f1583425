// The Reports window's three progress gauges as the report engines see them.
// Percentages only; the gauge itself turns its text white past 49 percent.
#pragma once

namespace lumetra {

// Thrown by a report's printing when its window asked it to stop: the output was
// not finished (a disk file stays as it was, the print job is to be aborted).
struct ReportStopped {};

class ReportGauges {
 public:
  virtual ~ReportGauges() = default;
  // Asked between the records a report prints; true stops it (ReportStopped).
  virtual bool StopRequested() { return false; }
  // gauge 0, 1 or 2; percent 0..100.
  virtual void Gauge(int gauge, int percent) = 0;
  // Every gauge empty again (fill 0, text black).
  virtual void ClearGauges() {
    for (int g = 0; g < 3; ++g) Gauge(g, 0);
  }
};

// A gauge's own filter: a new percentage is shown only when it differs from the
// last one shown and lies within [0, highest].
class GaugeMeter {
 public:
  GaugeMeter(ReportGauges* gauges, int gauge, int highest = 100)
      : gauges_(gauges), gauge_(gauge), highest_(highest) {}
  void Show(long long percent) {
    if (!gauges_ || percent == last_ || percent < 0 || percent > highest_) return;
    last_ = percent;
    gauges_->Gauge(gauge_, static_cast<int>(percent));
  }
  void Force(int percent) {
    last_ = percent;
    if (gauges_) gauges_->Gauge(gauge_, percent);
  }

 private:
  ReportGauges* gauges_;
  int gauge_;
  int highest_;
  long long last_ = -1;
};

}  // namespace lumetra
