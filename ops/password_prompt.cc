#include "ops/password_prompt.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "base/terminal.h"
#include "buffer/assign.h"
#include "buffer/block_fields.h"
#include "buffer/layout.h"
#include "ops/executor.h"
#include "ops/firmware_calls.h"

namespace vort64 {
namespace {

// A typed word is kept up to this many characters; the rest of a longer
// word is read and dropped, so it cannot spill into the next answer.
constexpr size_t kWordLimit = 255;

// One whitespace-delimited word; nothing at the end of the input. A word
// longer than kWordLimit comes back with one character more than the limit.
std::optional<std::string> ReadWord(std::istream& input) {
  std::string word;
  std::istream::int_type c;
  while ((c = input.get()) != std::istream::traits_type::eof() && std::isspace(c)) {
  }
  while (c != std::istream::traits_type::eof() && !std::isspace(c)) {
    if (word.size() <= kWordLimit) word.push_back(static_cast<char>(c));
    c = input.get();
  }
  if (word.empty()) return std::nullopt;
  return word;
}

// A word typed at the prompt: on a terminal it does not show.
std::optional<std::string> ReadUnseen(Operations& ops) {
  const EchoOff unseen(ops.terminal);
  return ReadWord(ops.input);
}

bool AcceptTyped(MessageSink& messages, const std::optional<std::string>& word, size_t limit) {
  if (!word) {
    messages.Add(ErrLine("No password entered.\n"));
    return false;
  }
  if (!std::all_of(word->begin(), word->end(), IsPasswordCharacter)) {
    messages.Add(ErrLine(kInvalidCharacterMessage));
    return false;
  }
  if (word->size() > limit) {
    messages.Add(ErrLine(kPasswordTooLongMessage));
    return false;
  }
  return true;
}

}  // namespace

PromptOutcome PromptPasswordChange(Operations& ops, std::string_view password, std::span<uint8_t> block,
                                   uint32_t offset, uint32_t end, bool supervisor) {
  const RunContext& ctx = ops.ctx;
  MessageSink& messages = ops.messages();
  messages.Add(OutLine("Enter Current password : \n"));
  messages.BeforeInput();
  const auto old = ReadUnseen(ops);
  messages.Add(OutLine("Enter Changed password : \n"));
  messages.BeforeInput();
  const auto fresh = ReadUnseen(ops);

  const size_t limit = std::min<size_t>(kLongFormSlot, ctx.version.PasswordMaxLength());
  if (!AcceptTyped(messages, old, limit) || !AcceptTyped(messages, fresh, limit)) return {};

  Messages said;
  PlacePromptedPasswords(ctx.version, block, offset, end, *old, *fresh, supervisor, said);
  messages.Add(said);
  return {true, SetBiosOptions(ops, password, block)};
}

}  // namespace vort64
