// A message a lower layer hands back instead of printing it: the stream it
// goes to and its text (UTF-8), in the order it is said. The edge that
// called the layer renders them (app/: the console text, held back under
// "/json"); the layers below only hand them on, through a MessageSink where
// they must reach the edge while the run goes on.
#ifndef VORT64_BASE_MESSAGES_H_
#define VORT64_BASE_MESSAGES_H_

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vort64 {

struct Message {
  // What the Console's functions of the same names do with a text.
  enum class Stream {
    kSay,       // standard output, withheld while quiet (Console::Say)
    kComplain,  // standard error, withheld while quiet (Console::Complain)
    kErr,       // standard error (Console::Err)
    kOut,       // standard output, whatever the quiet mode (Console::Out)
    kUsage,     // the usage text: only the command line's reader says it
  };
  Stream stream;
  std::string text;

  bool operator==(const Message&) const = default;
};

using Messages = std::vector<Message>;

inline Message SayLine(std::string_view text) { return {Message::Stream::kSay, std::string(text)}; }
inline Message ComplainLine(std::string_view text) { return {Message::Stream::kComplain, std::string(text)}; }
inline Message ErrLine(std::string_view text) { return {Message::Stream::kErr, std::string(text)}; }
inline Message OutLine(std::string_view text) { return {Message::Stream::kOut, std::string(text)}; }

// Where the messages of a run go as it makes them, in order: the edge
// renders them (as text on the console, or held for the JSON document's
// run), a test keeps them. The layers below app/ print nothing themselves.
class MessageSink {
 public:
  virtual void Add(const Message& message) = 0;
  void Add(std::span<const Message> messages) {
    for (const Message& message : messages) Add(message);
  }
  // The run reads typed input next (the self-test's password prompt):
  // whatever was added must be seen before it waits.
  virtual void BeforeInput() = 0;
  // Whether the messages meant to be withheld while quiet (kSay, kComplain)
  // are withheld: the command line's reader makes no echo then.
  virtual bool quiet() const = 0;

 protected:
  ~MessageSink() = default;
};

// A sink that keeps what it is given, for a caller that hands the messages
// on as data (and for tests).
class KeptMessages final : public MessageSink {
 public:
  void Add(const Message& message) override { kept.push_back(message); }
  using MessageSink::Add;
  void BeforeInput() override {}
  bool quiet() const override { return false; }
  Messages kept;
};

}  // namespace vort64

#endif  // VORT64_BASE_MESSAGES_H_
