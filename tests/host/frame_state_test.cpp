// What an operation keeps between periods (its State) is a C++ object in
// the host's zero-filled block: made in place at the note's first init,
// kept through a reinit, destroyed when the note ends, and made anew for
// a later note that reuses the block. The State here holds a std::deque,
// which does not work from zero bytes.
#include <gtest/gtest.h>

#include <deque>

#include "frame/frame.h"
#include "support/host.h"

namespace tovrik {
namespace {

int states_made = 0;
int states_ended = 0;

struct CountedState {
  std::deque<int> periods;
  CountedState() { ++states_made; }
  ~CountedState() { ++states_ended; }
};

// Gives the number of periods this note has run so far, reinit or not.
struct CountPeriods : Operation<1, 0, CountedState> {
  static constexpr bool on_document = false;
  static constexpr Types control_types{"k", "", "tovrik_test_periods"};
  void work() {
    state().periods.push_back(1);
    out()[0] = static_cast<MYFLT>(state().periods.size());
  }
};

class FrameState : public ::testing::Test {
protected:
  void SetUp() override {
    states_made = states_ended = 0;
    add_host_row<Form<CountPeriods, Rate::control>>(
        reinterpret_cast<csnd::Csound *>(host.csound()),
        CountPeriods::control_types.name, Rate::control);
  }
  test::Host host;
};

TEST_F(FrameState, MadeAtInitKeptThroughReinitEndedWithTheNote) {
  ASSERT_TRUE(host.compile(R"(
    giinits init 0
    instr 1
      kperiod timeinstk
      if kperiod % 3 == 0 then
        reinit again
      endif
    again:
      giinits = giinits + 1
      chnset giinits, "inits"
      kcount tovrik_test_periods
      rireturn
      chnset kcount, "count"
    endin
  )")) << host.take_messages();
  host.score("i 1 0 0.01"); // 14 periods of 32 frames
  host.run(10);
  ASSERT_EQ(host.channel("inits"), 4) << host.take_messages();
  EXPECT_EQ(states_made, 1);
  EXPECT_EQ(states_ended, 0);
  // Every period counted in the one state, across the three reinits.
  EXPECT_EQ(host.channel("count"), 10);
  host.run(10);
  EXPECT_EQ(states_made, 1);
  EXPECT_EQ(states_ended, 1);
}

// Notes one after another reuse the instrument's block: each has a state
// of its own, and every state made is destroyed.
TEST_F(FrameState, EachNoteHasItsOwnState) {
  ASSERT_TRUE(host.compile(R"(
    instr 1
      kcount tovrik_test_periods
      chnset kcount, "count"
    endin
  )")) << host.take_messages();
  for (int note = 1; note <= 3; ++note) {
    host.score("i 1 0 0.005"); // 7 periods
    host.run(12);
    EXPECT_EQ(host.channel("count"), 7) << "note " << note;
    EXPECT_EQ(states_made, note);
    EXPECT_EQ(states_ended, note);
  }
  EXPECT_EQ(host.take_messages().find("error"), std::string::npos);
}

} // namespace
} // namespace tovrik
