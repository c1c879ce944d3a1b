// The program's console: every message goes through here, so tests can
// capture both streams and the quiet mode of the XML import and the JSON
// mode of "/json" are honoured in one place.
#ifndef VORT64_BASE_CONSOLE_H_
#define VORT64_BASE_CONSOLE_H_

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"

namespace vort64 {

class Console final : public MessageSink {
 public:
  Console(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // quietOutput: switched on for the custom-settings import and never off again.
  bool quiet() const override { return quiet_; }
  void SetQuiet() { quiet_ = true; }

  // "/json": standard output holds the run's one JSON document and nothing
  // else. The lines meant for standard output are held, and so are those for
  // standard error, in their order: FinishJson writes them on standard error
  // when the run failed, and only the standard-error ones when it succeeded
  // (the document says what the text would), so a run that succeeds writes
  // nothing on standard error that it would not write without "/json".
  bool json() const { return json_; }
  void SetJson() { json_ = true; }
  // The run's JSON document, on standard output (JSON mode only).
  void Document(std::string_view text) { out_ << text; }
  // JSON mode: says what was held, as the run's exit code asks.
  void FinishJson(bool failed);

  // Standard output (held in JSON mode), whatever the quiet mode.
  void Out(std::string_view text) { Emit(false, text); }
  void OutWide(std::wstring_view text);
  // Standard output, withheld while quiet.
  void Say(std::string_view text) {
    if (!quiet_) Out(text);
  }
  void SayWide(std::wstring_view text) {
    if (!quiet_) OutWide(text);
  }
  // Standard error, whatever the quiet mode.
  void Err(std::string_view text) { Emit(true, text); }
  // Standard error, withheld while quiet.
  void Complain(std::string_view text) {
    if (!quiet_) Err(text);
  }
  void ErrWide(std::wstring_view text);

  // The first cause of a run that failed: the first text it said on
  // standard error that starts "Error: ", or else the first text it said
  // there (whether held or not). Empty when it said none.
  const std::string& firstError() const { return firstError_; }

  // A message a lower layer handed back, on the function its stream names.
  // The usage text is not the console's to say: a kUsage message is not
  // written (the command line's reader says it, see SayReadingLines).
  void Write(const Message& message);
  void Write(std::span<const Message> messages) {
    for (const Message& message : messages) Write(message);
  }
  void Add(const Message& message) override { Write(message); }
  using MessageSink::Add;
  // In JSON mode what was held is said first: the person at the prompt
  // sees every line before it.
  void BeforeInput() override;

  void Flush() {
    out_.flush();
    err_.flush();
  }

 private:
  void Emit(bool toErr, std::string_view text);

  std::ostream& out_;
  std::ostream& err_;
  bool quiet_ = false;
  bool json_ = false;
  struct Held {
    bool toErr;
    std::string text;
  };
  std::vector<Held> held_;
  std::string firstError_;
};

}  // namespace vort64

#endif  // VORT64_BASE_CONSOLE_H_
