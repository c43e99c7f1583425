// Work spread over threads, in the shapes the program needs, and the one rule for
// how many threads a parallel step uses:
//   WorkerCount()       the processors there are, at most kMaxWorkers
//   OrderedPipeline     items made on worker threads a bounded window ahead of the
//                       caller, handed to it in index order (reading and decoding a
//                       file's blocks, laying out a project's files)
//   OrderedRuns         the same, the workers taking runs of items at a time
//   ForEachInOrder      the same as one call: produce on the workers, consume in order
//   ParallelFor         independent tasks on the workers, the caller waiting for all
//   SerialQueue         items handed to one thread of its own that works through
//                       them in order (writing finished blocks while the caller
//                       makes the next ones)
// Slots are reused: an item's buffers stay with its slot, so a long run allocates
// only while the first window fills. Threads wait on 32-bit atomics, each a futex
// of its own (a wider one shares a futex with other addresses, and every notify
// then wakes all their waiters), so a worker or the caller sleeps only when it has
// to and a notify wakes only the thread waiting for that slot.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumetra {

constexpr unsigned kMaxWorkers = 8;

// Threads for one parallel step: the processors there are, at most kMaxWorkers,
// at least 1. LUMETRA_WORKERS (1 to kMaxWorkers) sets it, for tests and benches.
unsigned WorkerCount();

// produce(index, slot) runs on worker threads, at most `window` items ahead of the
// caller; Next() gives the slots back in index order. produce returns false when its
// item is the last (an input whose end shows only when read): the slot still comes
// out of Next(), nothing after it does. An exception thrown by produce comes out of
// Next() at that item's turn. With 0 workers every item is made inside Next().
template <class Slot>
class OrderedPipeline {
 public:
  using Produce = std::function<bool(size_t index, Slot& slot)>;
  static constexpr size_t kUnbounded = std::numeric_limits<size_t>::max() / 4;

  explicit OrderedPipeline(Produce produce, size_t count = kUnbounded,
                           unsigned workers = WorkerCount(), size_t window = 0)
      : produce_(std::move(produce)), end_(count) {
    workers = static_cast<unsigned>(std::min<size_t>(workers, count));
    const size_t slots = workers == 0 ? 1 : std::max<size_t>(window, 2 * workers);
    for (size_t i = 0; i < slots; ++i) {
      entries_.push_back(std::make_unique<Entry>());
      entries_.back()->free.store(Low(i));
    }
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~OrderedPipeline() {
    stop_.store(true);
    for (auto& e : entries_) {  // wakes workers waiting for a slot: they see stop_
      e->free.fetch_add(1u << 31);
      e->free.notify_all();
    }
    for (std::thread& t : threads_) t.join();
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // The next item's slot, or nullptr after the last. Valid until the next call.
  Slot* Next() {
    if (holding_) {
      // The slot may take the item one window on; only that item's worker waits.
      holding_ = false;
      Entry& done = *entries_[read_ % entries_.size()];
      done.free.store(Low(read_ + entries_.size()), std::memory_order_release);
      done.free.notify_one();
      ++read_;
    }
    const size_t i = read_;
    if (failed_ || i >= end_.load(std::memory_order_acquire)) return nullptr;
    Entry& e = *entries_[i % entries_.size()];
    if (threads_.empty()) {
      Fill(e, i);
    } else {
      for (uint32_t f; (f = e.filled.load(std::memory_order_acquire)) != Low(i + 1);)
        e.filled.wait(f);
    }
    if (e.error) {
      failed_ = true;
      std::rethrow_exception(std::exchange(e.error, nullptr));
    }
    holding_ = true;
    return &e.slot;
  }

 private:
  // Item numbers as the slots' atomics hold them: the low 32 bits, compared with
  // wrap-around (a slot's numbers are never more than a window apart).
  static uint32_t Low(size_t index) { return static_cast<uint32_t>(index); }
  static bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

  struct Entry {
    Slot slot{};
    std::atomic<uint32_t> filled{0};  // index + 1 of the item the slot holds
    std::atomic<uint32_t> free{0};    // the item the slot may take next
    std::exception_ptr error;
  };

  void Fill(Entry& e, size_t i) {
    bool more = true;
    try {
      more = produce_(i, e.slot);
    } catch (...) {
      e.error = std::current_exception();
      more = false;
    }
    if (!more) {
      // Nothing after this item; lowered before the item is published, so the
      // caller that sees the item sees the end too.
      size_t end = end_.load();
      while (end > i + 1 && !end_.compare_exchange_weak(end, i + 1)) {
      }
    }
  }

  void Work() {
    const size_t window = entries_.size();
    for (;;) {
      const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      Entry& e = *entries_[i % window];
      // Wait until the caller is done with the slot's previous item. Fewer workers
      // than slots, so no two workers ever wait for one slot.
      for (uint32_t f = e.free.load(std::memory_order_acquire); Before(f, Low(i));
           f = e.free.load(std::memory_order_acquire)) {
        if (stop_.load()) return;
        e.free.wait(f);
      }
      if (stop_.load() || i >= end_.load(std::memory_order_acquire)) return;
      Fill(e, i);
      e.filled.store(i + 1, std::memory_order_release);
      e.filled.notify_one();
    }
  }

  Produce produce_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::thread> threads_;
  std::atomic<size_t> next_{0};  // the next item a worker takes
  size_t read_ = 0;              // the caller's item: those before it are done with
  std::atomic<size_t> end_;      // the first item past the end
  std::atomic<bool> stop_{false};
  bool holding_ = false;  // the caller holds item read_
  bool failed_ = false;   // an item's exception came out: nothing more
};

// OrderedPipeline over runs of consecutive items: a worker makes a whole run at a
// time, so that the threads hand over one run, not every item (each handover may
// wake a thread); Next() still gives the items one by one, in index order. A run
// is at most kMaxRun items, fewer when there are few items to share out.
// produce(index, slot) makes one item; an exception it throws comes out of Next()
// at the turn of that item's run.
template <class Slot>
class OrderedRuns {
 public:
  static constexpr size_t kMaxRun = 16;

  OrderedRuns(std::function<void(size_t index, Slot& slot)> produce, size_t count,
              unsigned workers = WorkerCount())
      : count_(count),
        run_(std::clamp<size_t>(count / (4 * std::max(1u, workers)), 1, kMaxRun)),
        produce_(std::move(produce)),
        pipeline_(
            [this](size_t r, std::vector<Slot>& slots) {
              const size_t first = r * run_, end = std::min(count_, first + run_);
              slots.resize(end - first);
              for (size_t i = first; i < end; ++i) produce_(i, slots[i - first]);
              return true;
            },
            (count + run_ - 1) / run_, workers) {}

  // The next item's slot, or nullptr after the last. Valid until the next call.
  Slot* Next() {
    if (next_ >= count_) return nullptr;
    if (next_ % run_ == 0) slots_ = pipeline_.Next();
    return &(*slots_)[next_++ % run_];
  }

 private:
  const size_t count_;
  const size_t run_;
  std::function<void(size_t, Slot&)> produce_;
  size_t next_ = 0;
  std::vector<Slot>* slots_ = nullptr;
  OrderedPipeline<std::vector<Slot>> pipeline_;  // last: its workers use the rest
};

// produce(index, slot) for index 0..count-1 on worker threads, consume(index, slot)
// on the calling thread in index order. An exception from either ends the run and
// comes out of this call.
template <class Slot, class Produce, class Consume>
void ForEachInOrder(size_t count, Produce produce, Consume consume,
                    unsigned workers = WorkerCount()) {
  OrderedPipeline<Slot> pipeline(
      [&](size_t index, Slot& slot) {
        produce(index, slot);
        return true;
      },
      count, workers);
  for (size_t index = 0; Slot* slot = pipeline.Next(); ++index) consume(index, *slot);
}

// task(index) for index 0..count-1 on worker threads; returns once every task that
// started is done. The exception of the first failing task (in index order) comes
// out of this call, and tasks not yet started then do not run.
template <class Task>
void ParallelFor(size_t count, Task task, unsigned workers = WorkerCount()) {
  struct Done {};
  ForEachInOrder<Done>(
      count, [&](size_t index, Done&) { task(index); }, [](size_t, Done&) {}, workers);
}

// A thread of its own that hands each pushed item to sink, in order. Push waits
// while `depth` items are queued; Drain waits until every item is through. An
// exception thrown by sink stops the queue and comes out of the next Push or Drain
// (items after it are dropped). The destructor drains without throwing.
template <class Item>
class SerialQueue {
 public:
  using Sink = std::function<void(Item&)>;

  explicit SerialQueue(Sink sink, size_t depth = 4)
      : sink_(std::move(sink)), depth_(depth), thread_([this] { Run(); }) {}
  ~SerialQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Queues item (moved from) and gives back an item done with earlier, when there
  // is one, so its buffers serve again.
  void Push(Item& item) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return error_ || queue_.size() < depth_; });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back(std::move(item));
    if (!spare_.empty()) {
      item = std::move(spare_.back());
      spare_.pop_back();
    } else {
      item = Item();
    }
    lock.unlock();
    changed_.notify_all();
  }
  void Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return error_ || (queue_.empty() && !busy_); });
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Item item = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      std::exception_ptr failed;
      try {
        if (!error_) sink_(item);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      busy_ = false;
      if (failed && !error_) error_ = failed;
      if (spare_.size() < depth_) spare_.push_back(std::move(item));
      changed_.notify_all();
    }
  }

  Sink sink_;
  const size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  std::vector<Item> spare_;
  std::exception_ptr error_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: started once the rest is built
};

}  // namespace lumetra
