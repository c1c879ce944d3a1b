#include "cli/value_parsers.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/messages.h"
#include "base/option_block.h"
#include "base/text.h"
#include "base/text_rules.h"
#include "catalog/catalog.h"
#include "catalog/password_settings.h"
#include "cli/messages.h"

namespace vort64 {
namespace {

constexpr std::string_view kPasswordTooLong = "The length of password is too long.\n";
constexpr std::string_view kPasswordInvalid = "Password has invalid characters.\n\n";

bool AllPrintableAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return IsPrintableAscii(c); });
}

}  // namespace

std::wstring CurrentPasswordAsKept(const RunContext& ctx, std::wstring_view passwordText) {
  if (!ctx.version.Holds(InterfaceRule::kPasswordCaseKept)) return AsciiToUpper(passwordText);
  return std::wstring(passwordText);
}

bool ParseCurrentPassword(const RunContext& ctx, std::wstring_view switchText, std::wstring_view passwordText,
                          ParsedRequest& out) {
  MessageSink& sink = ctx.messages;
  if (AsciiToLower(switchText) != L"/password") {
    sink.Add(ComplainLine("Invalid argument\n\n"));
    ShowUsage(sink);
    return false;
  }
  const std::wstring password = CurrentPasswordAsKept(ctx, passwordText);
  if (password.size() > ctx.version.PasswordMaxLength()) {
    sink.Add(ComplainLine(kPasswordTooLong));
    ShowUsage(sink);
    return false;
  }
  if (!AllPrintableAscii(password)) {
    sink.Add(ComplainLine(kPasswordInvalid));
    ShowUsage(sink);
    return false;
  }
  const std::string narrow = AsciiNarrow(password);
  StoreFixedText(out.currentPassword, narrow);
  return true;
}

void SayReadingLines(MessageSink& sink, std::span<const Message> lines) {
  for (const Message& line : lines) {
    if (line.stream == Message::Stream::kUsage) {
      ShowUsage(sink);
    } else {
      sink.Add(line);
    }
  }
}

}  // namespace vort64
