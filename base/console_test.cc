#include "base/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vort64 {
namespace {

// A message handed back by a lower layer lands where the Console's function
// of its stream would put it, quiet or not, in JSON mode or not; the usage
// is the command line reader's to say, never the console's.
TEST(ConsoleTest, WriteSaysEachStreamAsItsFunction) {
  using Stream = Message::Stream;
  const struct {
    Stream stream;
    bool quiet;
    const char* out;
    const char* err;
  } cases[] = {
      {Stream::kSay, false, "x", ""},    {Stream::kSay, true, "", ""},  {Stream::kComplain, false, "", "x"},
      {Stream::kComplain, true, "", ""}, {Stream::kErr, true, "", "x"}, {Stream::kOut, true, "x", ""},
      {Stream::kUsage, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stream) * 2 + c.quiet);
    std::ostringstream out, err;
    Console console(out, err);
    if (c.quiet) console.SetQuiet();
    console.Write(Message{c.stream, "x"});
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

// "/json": standard output holds the document alone; the lines are held and
// said on standard error at the end, all of them for a run that failed, only
// the standard-error ones for a run that succeeded. A prompt sees every line
// held before it.
TEST(ConsoleTest, JsonModeHoldsTheLinesUntilTheRunsEnd) {
  const Messages messages = {
      {Message::Stream::kSay, "version\n"}, {Message::Stream::kErr, "Error: a\n"}, {Message::Stream::kOut, "b\n"}};
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed);
    std::ostringstream out, err;
    Console console(out, err);
    console.SetJson();
    console.Write(messages);
    EXPECT_EQ(err.str(), "");
    console.Document("{}\n");
    console.FinishJson(failed);
    EXPECT_EQ(out.str(), "{}\n");
    EXPECT_EQ(err.str(), failed ? "version\nError: a\nb\n" : "Error: a\n");
  }
  std::ostringstream out, err;
  Console console(out, err);
  console.SetJson();
  console.Write(messages);
  console.BeforeInput();
  EXPECT_EQ(err.str(), "version\nError: a\nb\n");
  console.FinishJson(false);
  EXPECT_EQ(err.str(), "version\nError: a\nb\n");
  EXPECT_EQ(out.str(), "");
}

// The first cause of a failed run: the first "Error: " line, or else the
// first line on standard error.
TEST(ConsoleTest, TheFirstErrorLineIsTheCause) {
  std::ostringstream out, err;
  Console console(out, err);
  EXPECT_EQ(console.firstError(), "");
  console.Err("password: line 1 of pw.txt refused\n");
  EXPECT_EQ(console.firstError(), "password: line 1 of pw.txt refused\n");
  console.Out("Error: on standard output\n");
  console.Err("Error: the first\n");
  console.Err("Error: the second\n");
  EXPECT_EQ(console.firstError(), "Error: the first\n");
}

TEST(ConsoleTest, WriteKeepsTheOrderOfTheMessages) {
  std::ostringstream out, err;
  Console console(out, err);
  const Messages messages = {{Message::Stream::kErr, "a\n"},
                             {Message::Stream::kSay, "b\n"},
                             {Message::Stream::kErr, "c\n"},
                             {Message::Stream::kOut, "d"}};
  console.Write(messages);
  EXPECT_EQ(out.str(), "b\nd");
  EXPECT_EQ(err.str(), "a\nc\n");
}

}  // namespace
}  // namespace vort64
