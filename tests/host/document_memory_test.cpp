// Writes at control rate into a document's own memory: a text past the
// inline size written every period, by pointer and by key, takes its block
// from the document's free lists, not from the heap.
#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/host.h"
#include "support/warm_allocations.h"

using tovrik::test::Host;

TEST(DocumentMemoryK, LongTextWrittenEveryPeriodTakesNoHeapBlock) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  Host host;
  ASSERT_TRUE(host.compile(R"(
    instr 100
      ih jsonloads "{\"a\": {\"b\": \"x\"}, \"list\": [1, 2]}"
      Stext = "a text of more bytes than fit in a value"
      jsonptrrplvalk ih, "/a/b", Stext
      jsoninsertvalk ih, "c", Stext
      jsonptraddvalk ih, "/list/1", Stext
      jsonptrrmk ih, "/list/1"
      S1 jsongetvalk ih, "c"
      chnset(strlenk(S1), "length")
    endin
  )")) << host.take_messages();
  host.score("i 100 0 -1");
  host.run(10);
  std::size_t allocations;
  {
    tovrik::test::AllocationCounter counter;
    host.run(1000);
    allocations = counter.count();
  }
  EXPECT_GT(host.channel("length"), 14) << host.take_messages();
  EXPECT_EQ(allocations, 0u);
}

// Arrays and copies of documents are made in the memory of the document
// they go into, not on the heap first.
TEST(DocumentMemoryK, ArraysInsertedEveryPeriodTakeNoHeapBlock) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  Host host;
  ASSERT_TRUE(host.compile(R"(
    instr 100
      ih jsonloads "{\"a\": 1}"
      Stexts[] fillarray "a text of more bytes than fit in a value", "x"
      knumbers[] init 3
      jsoninsertvalk ih, "texts", Stexts
      jsoninsertvalk ih, "numbers", knumbers
      S1 jsondumpsk ih
      chnset(strlenk(S1), "length")
    endin
  )")) << host.take_messages();
  host.score("i 100 0 -1");
  host.run(10);
  std::size_t allocations;
  {
    tovrik::test::AllocationCounter counter;
    host.run(1000);
    allocations = counter.count();
  }
  EXPECT_GT(host.channel("length"), 40) << host.take_messages();
  EXPECT_EQ(allocations, 0u);
}

// A text of megabytes written every period keeps the thread's buffer it
// is written into: freed after each text, the buffer was taken from the
// heap again every period (and csound's Ctrl-C, which destroys the host
// from the routine it interrupts, then waited for ever on the heap's lock).
TEST(DocumentMemoryK, MegabyteTextWrittenEveryPeriodTakesNoHeapBlock) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  Host host;
  EXPECT_EQ(tovrik::test::warm_allocations(host, R"(
    instr 100
      ih jsonload ")" TOVRIK_TEST_DATA R"(/corpus/canada.json"
      S1 jsondumpsk ih, 1
      chnset(strlenk(S1), "length")
    endin
  )", 20), 0u);
  EXPECT_GT(host.channel("length"), 1 << 20) << host.take_messages();
}
