/*
 * Checks the keyboard calls against a scripted terminal and a virtual clock, so a wait of minutes
 * costs no real time and its end can be asserted to the millisecond. Type makes keys ready at once
 * and TypeAt makes them due some milliseconds from now; the read or wait under test then moves the
 * shared clock on until a key or its own deadline comes. Tests that install a terminal or clock of
 * their own put the fixture's back before that local object goes.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/run_time.h"
#include "host/seams.h"
#include "screen/video.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

using KeyboardTest = ScreenTest;

TEST_F(KeyboardTest, ReadKeyCodeTakesKeysInOrderAndWaitsForThem) {
  Type({'a', kKeyF10});
  TypeAt(500, {kKeyEsc});
  EXPECT_EQ(ReadKeyCode(), 'a');
  EXPECT_EQ(ReadKeyCode(), kKeyF10);
  EXPECT_EQ(clock.NowMs(), 0u);
  // Esc is due only at 500 ms, so this read has to block and carry the clock there; the two before
  // it found their keys ready and left it at 0.
  EXPECT_EQ(ReadKeyCode(), kKeyEsc);
  EXPECT_EQ(clock.NowMs(), 500u);
}

// The character and the named key share the number 0x8F yet must read back as different codes, so
// a KeyCode has to carry more than that number.
TEST_F(KeyboardTest, ATypedCharacterIsNeverTakenForANamedKey) {
  // Å is 143, as is Shift-Tab's number in the key code table.
  Type({Typed(0x8F), kKeyShiftTab, 'a', kKeyShiftTab, Typed(0x8F)});
  for (const KeyCode expected :
       {KeyCode{0x8F}, kKeyShiftTab, KeyCode{'a'}, kKeyShiftTab, KeyCode{0x8F}}) {
    EXPECT_EQ(ReadKeyCode(), expected);
  }
  EXPECT_FALSE(KeyWaiting());
}

// A terminal that counts the keyboard's looks at it and waits on it.
class CountingTerminal : public host::MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  bool Poll(host::KeyQueue& queue, int timeoutMs) override {
    ++polls;
    return MemoryTerminal::Poll(queue, timeoutMs);
  }
  int polls = 0;
};

// A read without a usable timer should sleep until its key comes. Even one look a second would
// make 600 looks in these ten minutes, far past the limits of 3 and 25.
TEST_F(KeyboardTest, AReadWakesOnlyForItsKeyOrForATimerThatWasSet) {
  CountingTerminal counting(clock);
  host::UseTerminal(counting);
  int calls = 0;
  const auto count = [&calls] { ++calls; };
  struct Case {
    const char* what;
    IdleTimer idle;
    int calls;
    int mostPolls;
  } cases[] = {
      {.what = "no timer", .idle = {}, .calls = 0, .mostPolls = 3},
      {.what = "a call without a time", .idle = {.call = count}, .calls = 0, .mostPolls = 3},
      {.what = "every minute",
       .idle = {.call = count, .everyMs = 60000},
       .calls = 10,
       .mostPolls = 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    counting.polls = 0;
    counting.TypeAt(10 * 60000, {'k'});
    EXPECT_EQ(ReadKeyCode(c.idle), 'k');
    // The tenth minute falls at the same moment as the key, and one call more than the table says
    // is accepted: 10 or 11 with the timer, 0 or 1 without.
    EXPECT_GE(calls, c.calls);
    EXPECT_LE(calls, c.calls + 1);
    EXPECT_LE(counting.polls, c.mostPolls);
  }
  host::UseTerminal(terminal);
}

TEST_F(KeyboardTest, TheQueueHoldsFifteenTypedKeysAndAPasteUpToTheLongestField) {
  host::KeyQueue& queue = host::TypeAhead();
  for (int i = 0; i < 20; ++i) queue.Push('a');
  EXPECT_EQ(KeyBufferCount(), 15) << "a 16th typed key is dropped";
  // The second argument marks the character as pasted. Pasted characters go on filling the queue
  // past the 15 at which typed ones stop, up to kPasteCapacity.
  for (int i = 0; i < 100; ++i) queue.Push(host::Keystroke::Character('p', true));
  EXPECT_EQ(KeyBufferCount(), host::KeyQueue::kPasteCapacity);
  static_assert(host::KeyQueue::kPasteCapacity >= 79, "a path of 79 characters pastes whole");
  queue.Push('t');
  EXPECT_EQ(KeyBufferCount(), host::KeyQueue::kPasteCapacity);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKeyCode(), 'a');
  // Keys come out in the order they went in, and the dropped ones leave no trace: 15 of the 20
  // typed, then pasted ones up to the capacity, and no 't'.
  for (int i = 15; i < host::KeyQueue::kPasteCapacity; ++i) EXPECT_EQ(ReadKeyCode(), 'p');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, KeyWaitingLooksWithoutWaiting) {
  EXPECT_FALSE(KeyWaiting());
  TypeAt(10, {'x'});
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(clock.NowMs(), 0u);
  clock.DelayMs(10);
  EXPECT_TRUE(KeyWaiting());
  // Looking a second time shows that the first look left the key in place.
  EXPECT_TRUE(KeyWaiting());
}

TEST_F(KeyboardTest, KeyBufferCountAndClear) {
  Type({'1', '2', '3'});
  EXPECT_EQ(KeyBufferCount(), 3);
  ClearKeyBuffer();
  EXPECT_EQ(KeyBufferCount(), 0);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, WaitsDropKeysTypedAhead) {
  Type({'a'});
  // 'b' goes straight into the queue while 'a' comes through the fixture's script; the wait must
  // drop both, or it would end at once instead of at 30000 ms.
  host::TypeAhead().Push('b');
  EXPECT_EQ(WaitKeyTimeout(30000), 0);
  EXPECT_EQ(clock.NowMs(), 30000u);

  Type({'c'});
  TypeAt(40, {'d'});
  EXPECT_EQ(WaitKey(), 'd');
}

// Keys that arrive at the same moment count as one answer: the wait returns the last and takes the
// others with it, so none is left to answer the next question.
TEST_F(KeyboardTest, WaitEndsWithTheLastOfSeveralKeys) {
  TypeAt(100, {'a', 'b', kKeyDown});
  EXPECT_EQ(WaitKeyTimeout(30000), kKeyDown);
  EXPECT_EQ(clock.NowMs(), 100u);
  EXPECT_FALSE(KeyWaiting());
  TypeAt(7, {'y', 'n'});
  EXPECT_EQ(WaitKey(), 'n');
}

// The deadline itself still belongs to the wait: a key at exactly 30000 ms is returned, one at
// 30001 is too late. 65535 is the largest time the parameter can hold.
TEST_F(KeyboardTest, WaitKeyTimeoutRunsOutOnTime) {
  struct Case {
    std::uint16_t ms;
    std::uint64_t keyAt;  // 0: no key
    KeyCode result;
    std::uint64_t endsAt;
  } cases[] = {
      {.ms = 30000, .keyAt = 0, .result = 0, .endsAt = 30000},
      {.ms = 30000, .keyAt = 29999, .result = 'k', .endsAt = 29999},
      {.ms = 30000, .keyAt = 30000, .result = 'k', .endsAt = 30000},
      {.ms = 30000, .keyAt = 30001, .result = 0, .endsAt = 30000},
      {.ms = 0, .keyAt = 0, .result = 0, .endsAt = 0},
      {.ms = 65535, .keyAt = 0, .result = 0, .endsAt = 65535},
  };
  for (const Case& c : cases) {
    const std::uint64_t start = clock.NowMs();
    if (c.keyAt != 0) TypeAt(c.keyAt, {'k'});
    EXPECT_EQ(WaitKeyTimeout(c.ms), c.result) << "key at " << c.keyAt;
    EXPECT_EQ(clock.NowMs() - start, c.endsAt) << "key at " << c.keyAt;
    // The key due at 30001 is still to come when its case ends, so time moves past it and the
    // buffer is cleared before the next case.
    clock.DelayMs(10);
    ClearKeyBuffer();
  }
}

// A clock that moves on between two readings: the wait must not take the deadline's passing
// for a long time still to go.
TEST_F(KeyboardTest, WaitKeyTimeoutEndsAtItsDeadlineWhenTheClockMovesBetweenReadings) {
  // Each reading gives the current time and then moves it on by 2 ms. With a 1 ms wait begun at 0,
  // the next reading is already 2, and 1 - 2 in unsigned arithmetic would be an enormous time
  // left.
  struct SteppingClock : host::Clock {
    explicit SteppingClock(host::VirtualClock& clock) : time(clock) {}
    std::uint64_t NowMs() override {
      const std::uint64_t now = time.NowMs();
      time.AdvanceTo(now + 2);
      return now;
    }
    void DelayMs(unsigned ms) override { time.DelayMs(ms); }
    host::Date Today() override { return time.Today(); }
    host::VirtualClock& time;
  } stepping(clock);
  host::UseClock(stepping);
  for (const int ms : {1, 2, 3, 30, 31}) {
    const std::uint64_t start = clock.NowMs();
    EXPECT_EQ(WaitKeyTimeout(static_cast<std::uint16_t>(ms)), 0);
    // The start and end are read from the inner clock, which does not step when read; the 10 ms of
    // slack leaves room for the steps the wait's own readings cause.
    EXPECT_LT(clock.NowMs() - start, static_cast<std::uint64_t>(ms) + 10) << ms << " ms";
  }
  host::UseClock(clock);
}

// A quarter of 10000 ms is 2500: a key at 2499 is dropped and the wait runs its full time, while
// one at 2500 ends it there.
TEST_F(KeyboardTest, WaitKeyOrTimeCannotBeCutShortInItsFirstQuarter) {
  struct Case {
    std::uint64_t keyAt;  // 0: no key
    KeyCode result;
    std::uint64_t endsAt;
  } cases[] = {
      {.keyAt = 0, .result = 0, .endsAt = 10000},
      {.keyAt = 1000, .result = 0, .endsAt = 10000},
      {.keyAt = 2499, .result = 0, .endsAt = 10000},
      {.keyAt = 2500, .result = 'k', .endsAt = 2500},
      {.keyAt = 4000, .result = 'k', .endsAt = 4000},
  };
  for (const Case& c : cases) {
    const std::uint64_t start = clock.NowMs();
    if (c.keyAt != 0) TypeAt(c.keyAt, {'k'});
    EXPECT_EQ(WaitKeyOrTime(10000), c.result) << "key at " << c.keyAt;
    EXPECT_EQ(clock.NowMs() - start, c.endsAt) << "key at " << c.keyAt;
  }
  // A key dropped early does not keep a later one from ending the wait.
  TypeAt(100, {'a'});
  TypeAt(3000, {'b'});
  EXPECT_EQ(WaitKeyOrTime(10000), 'b');
}

TEST_F(KeyboardTest, WaitsShowTheScreenBeforeBlocking) {
  WriteAt("shown", 1, 1, 0x1F);
  TypeAt(5, {'x'});
  WaitKey();
  EXPECT_EQ(terminal.shown().cells, host::Video().cells);
  const int shows = terminal.shows();
  WriteAt("again", 1, 2, 0x1F);
  // No key comes this time, so the wait that runs out must bring the screen up to date as well.
  WaitKeyTimeout(10);
  EXPECT_GT(terminal.shows(), shows);
  EXPECT_EQ(terminal.shown().cells, host::Video().cells);
}

// The request stays for the rest of the process, so the wait runs in a child of its own.
TEST_F(KeyboardTest, AnEndRequestDuringAWaitUnwindsToTheProgramsStart) {
  // The key at 1000 ms comes after the end request at 500, so a wait that missed the request would
  // return and the child would leave with 99 instead of 0.
  EXPECT_EXIT(
      {
        TypeAt(1000, {host::KeyCode{'x'}});
        clock.At(500, [] { host::RequestEnd(); });
        try {
          WaitKey();
        } catch (const host::EndOfProgram&) {
          std::fputs("unwound", stderr);
          std::_Exit(0);
        }
        std::_Exit(99);
      },
      testing::ExitedWithCode(0), "unwound");
}

}  // namespace
