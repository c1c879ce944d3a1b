#include "base/console.h"

#include "base/text.h"

namespace vort64 {

void Console::OutWide(std::wstring_view text) { Out(WideToUtf8(text)); }

void Console::ErrWide(std::wstring_view text) { Err(WideToUtf8(text)); }

void Console::Emit(bool toErr, std::string_view text) {
  // The first "Error: " line is the cause; before one, the first line.
  if (toErr && (firstError_.empty() || (!firstError_.starts_with("Error: ") && text.starts_with("Error: ")))) {
    firstError_ = text;
  }
  if (json_) {
    held_.push_back({toErr, std::string(text)});
    return;
  }
  (toErr ? err_ : out_) << text;
}

void Console::FinishJson(bool failed) {
  for (const Held& line : held_) {
    if (failed || line.toErr) err_ << line.text;
  }
  held_.clear();
}

void Console::BeforeInput() {
  for (const Held& line : held_) err_ << line.text;
  held_.clear();
  Flush();
}

void Console::Write(const Message& message) {
  switch (message.stream) {
    case Message::Stream::kSay: Say(message.text); break;
    case Message::Stream::kComplain: Complain(message.text); break;
    case Message::Stream::kErr: Err(message.text); break;
    case Message::Stream::kOut: Out(message.text); break;
    case Message::Stream::kUsage: break;
  }
}

}  // namespace vort64
