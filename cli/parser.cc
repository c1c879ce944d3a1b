#include "cli/parser.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/functions.h"
#include "base/messages.h"
#include "base/text.h"
#include "base/text_rules.h"
#include "catalog/aliases.h"
#include "catalog/password_settings.h"
#include "catalog/setting_kind.h"
#include "catalog/value_codecs.h"
#include "cli/messages.h"
#include "cli/password_file.h"
#include "cli/value_parsers.h"

namespace vort64 {
namespace {

std::wstring WithoutFirstCharacter(std::wstring_view text) {
  return text.empty() ? std::wstring() : std::wstring(text.substr(1));
}

// The command line as one parse reads it: its positions, with the password
// its source gave ("/password-file FILE" reads as "/password" and FILE's
// first line).
class Reading {
 public:
  Reading(const CommandLine& line, std::wstring_view password) : line_(line), password_(password) {}
  const CommandLine& line() const { return line_; }
  size_t count() const { return line_.count; }
  std::wstring_view passwordSwitch() const {
    return line_.passwordFromFile ? std::wstring_view(L"/password") : std::wstring_view(line_.passwordSwitch);
  }
  std::wstring_view password() const { return password_; }
  std::wstring_view functionSwitch() const { return line_.functionSwitch; }
  std::wstring_view itemArgument() const { return line_.itemArgument; }

 private:
  const CommandLine& line_;
  std::wstring_view password_;
};

// The block that repeats what was understood. `value` is the text of the
// value line, or nothing for a block without one.
void WriteEcho(const RunContext& ctx, const Reading& typed, const ParsedRequest& request,
               std::optional<std::wstring_view> value) {
  if (ctx.messages.quiet()) return;  // withheld anyway
  // The password itself never shows: a run's output ends up in logs.
  const std::wstring_view password = typed.password();
  std::wstring text = L"Password = " + (password.empty() ? std::wstring() : Utf8ToWide(kPasswordMask)) + L"\n";
  text += L"FunctionName = " + WithoutFirstCharacter(typed.functionSwitch()) + L"\n";
  text += L"Item = " + Utf8ToWide(Printable(request.itemText)) + L"\n";
  if (value) {
    text += L"Value = " + Utf8ToWide(Printable(*value)) + L"\n";
    if (const auto bit = PasswordFlagBit(ctx.version, request.itemName)) {
      text += L"Item = flag for setting\nValue = " + std::to_wstring(*bit) + L"\n";
    }
  }
  text += L"\n";
  ctx.messages.Add(SayLine(WideToUtf8(text)));
}

// The raw and the custom-settings file operations: the item argument
// is the file name.
bool ParseFileRequest(const RunContext& ctx, const Reading& typed, ParsedRequest& out, std::wstring_view valueText,
                      std::string& fileName, std::string_view extension) {
  MessageSink& sink = ctx.messages;
  if (!valueText.empty()) {
    sink.Add(ErrLine("Invalid argument\n\n"));
    ShowUsage(sink);
    return false;
  }
  if (!ParseCurrentPassword(ctx, typed.passwordSwitch(), typed.password(), out)) return false;
  WriteEcho(ctx, typed, out, std::nullopt);
  // A file name keeps its case; its extension is found in any case.
  out.itemName = out.itemText;
  fileName = WideToUtf8(std::wstring_view(out.itemName).substr(0, kMaxArgumentLength));
  if (WideToUtf8(AsciiToLower(Utf8ToWide(fileName))).find(extension) == std::string::npos) {
    sink.Add(OutLine(" File : " + Printable(fileName) + " not " + std::string(extension) + " file \n\n"));
    return false;
  }
  if (out.function == Function::kImportCustomSettings || out.function == Function::kCheckCustomSettings) {
    out.quietOutput = true;
  }
  return true;
}

// Reads the value text of a "set" or "set-default" with the codec of the
// setting's kind, says its lines and keeps the value; the reading, which
// holds the echo's value line.
// With `markRefused`, the not-supported mark 255 is refused in silence.
ValueReading ReadValue(const RunContext& ctx, const SettingInfo& setting, ParsedRequest& out,
                       std::wstring_view valueText, bool markRefused = false) {
  ValueReading reading = CodecOf(setting.kind).read(ctx.version, setting, out.itemName, valueText);
  if (markRefused && reading.notSupportedMark) return reading;
  SayReadingLines(ctx.messages, reading.lines);
  if (reading.read) {
    out.value = reading.value;
    out.unlistedValue = reading.unlisted;
    out.newPasswordSlot = reading.passwordSlot;
  }
  return reading;
}

// Splits "current password=OLD,ITEM=VALUE" into the old password, the item
// text and the value text. False when the "=" or the "," is missing.
bool SplitCurrentPasswordForm(std::wstring& itemText, std::wstring& valueText, std::wstring& oldPassword) {
  std::wstring rest(valueText);
  InPlaceTokenizer equals(rest);
  const auto before = equals.Next(L"=");
  if (!before || !equals.EndedByDelimiter()) return false;
  const std::wstring newValue(equals.Rest());
  std::wstring head(*before);
  InPlaceTokenizer comma(head);
  const auto old = comma.Next(L",");
  if (!old || !comma.EndedByDelimiter()) return false;
  oldPassword = std::wstring(*old);
  itemText = std::wstring(comma.Rest());
  valueText = newValue;
  return true;
}

bool ParseItemRequest(const RunContext& ctx, const SettingCatalog& catalog, const Reading& typed, ParsedRequest& out) {
  MessageSink& sink = ctx.messages;
  std::wstring itemArgument(typed.itemArgument());
  InPlaceTokenizer tokens(itemArgument);
  const auto item = tokens.Next(L"=");
  std::wstring itemText = item ? std::wstring(*item) : std::wstring();
  std::wstring valueText(tokens.Rest());

  if (itemText == L"current password") {
    std::wstring oldPassword;
    if (!SplitCurrentPasswordForm(itemText, valueText, oldPassword)) {
      ShowUsage(sink);
      return false;
    }
    out.formPassword = oldPassword;
  }

  out.itemText = itemText;
  const ResolvedName resolved =
      ResolveSettingName(catalog, typed.line().functionWord, AsciiToLower(itemText), valueText);
  if (resolved.echoesName) sink.Add(OutLine(WideToUtf8(resolved.name + L"\n")));
  const std::wstring& functionWord = resolved.functionWord;
  out.itemName = resolved.name;
  valueText = resolved.valueText;
  out.valueText = valueText;

  const auto function = ItemFunction(functionWord);
  if (!function) {
    sink.Add(ComplainLine("Invalid Function Name\n\n"));
    ShowUsage(sink);
    return false;
  }
  out.function = *function;
  switch (FactsOf(out.function).takes) {
    case FunctionTakes::kXmlFile: return ParseFileRequest(ctx, typed, out, valueText, out.xmlFileName, ".xml");
    case FunctionTakes::kBinFile: return ParseFileRequest(ctx, typed, out, valueText, out.binFileName, ".bin");
    case FunctionTakes::kSetting:
    case FunctionTakes::kSettingValue:
    case FunctionTakes::kNothing:
    case FunctionTakes::kNoWord: break;
  }

  const SettingInfo* setting = catalog.FindSetting(out.itemName);
  if (!setting) {
    sink.Add(ErrLine("Invalid Item auto test\n\n"));
    sink.Add(ErrLine(WideToUtf8(out.itemName + L"\n")));
    if (out.itemName == L"autotest") {
      sink.Add(ErrLine("true auto test\n\n"));
      out.selfTest = true;
    } else {
      sink.Add(ErrLine("Invalid Item\n\n"));
      if (!IsKnownSettingName(out.itemName)) {
        sink.Add(ErrLine(Printable(out.itemName) + ": " + UnknownSettingText(out.itemName) + "\n\n"));
      }
      ShowUsage(sink);
      return false;
    }
  }

  if (FixedText(out.currentPassword).empty()) {
    if (!ParseCurrentPassword(ctx, typed.passwordSwitch(), typed.password(), out)) return false;
  }

  if (out.function == Function::kGet) {
    if (!valueText.empty()) {
      sink.Add(ErrLine("Invalid argument\n\n"));
      ShowUsage(sink);
      return false;
    }
    WriteEcho(ctx, typed, out, std::nullopt);
    return true;
  }
  if (FactsOf(out.function).takes != FunctionTakes::kSettingValue) return true;

  // The self-test's "autotest" is no setting: its value reads as a plain one.
  const SettingInfo plain;
  const SettingInfo& row = setting ? *setting : plain;
  const ValueReading value = ReadValue(ctx, row, out, valueText);
  if (!value.read) return false;
  WriteEcho(ctx, typed, out, value.echo);
  return true;
}

// The form a four-argument command line names by its switch: "/" and the
// word of a form that takes nothing after it, as typed where the form
// counts only so, else in any case.
const CommandForm* FourArgumentForm(std::wstring_view functionSwitch) {
  if (functionSwitch.empty() || functionSwitch.front() != L'/') return nullptr;
  const std::wstring_view typed = functionSwitch.substr(1);
  const std::wstring lower = AsciiToLower(typed);
  for (const CommandForm& form : kCommandForms) {
    if (form.word.empty() || FactsOf(form.function).takes != FunctionTakes::kNothing) continue;
    if (form.word == (form.exactCase ? typed : std::wstring_view(lower))) return &form;
  }
  return nullptr;
}

bool ParseArguments(const RunContext& ctx, const SettingCatalog& catalog, const Reading& typed, ParsedRequest& out) {
  MessageSink& sink = ctx.messages;
  const size_t count = typed.count();
  if (count <= 1) {
    ShowUsage(sink);
    return false;
  }
  if (typed.line().asks == CommandLine::Asks::kUsage || typed.line().asks == CommandLine::Asks::kUsageBeforeFirmware) {
    ShowUsage(sink);
    return false;
  }
  if (count > 5) {
    sink.Add(ComplainLine("Too many arguments\n\n"));
    ShowUsage(sink);
    return false;
  }
  // The switches and the item argument must fit the working copies.
  for (const std::wstring_view argument : {typed.passwordSwitch(), typed.functionSwitch(), typed.itemArgument()}) {
    if (argument.size() > kMaxArgumentLength) {
      ShowUsage(sink);
      return false;
    }
  }

  switch (count) {
    case 2: return true;
    case 3:
      if (typed.passwordSwitch() != L"/password") {
        ShowUsage(sink);
        return false;
      }
      if (!ParseCurrentPassword(ctx, typed.passwordSwitch(), typed.password(), out)) return false;
      out.function = Function::kPassword;
      return true;
    case 4: {
      if (AsciiToLower(WithoutFirstCharacter(typed.passwordSwitch())) != L"password") {
        sink.Add(ErrLine("Invalid Function Name\n"));
        ShowUsage(sink);
        return false;
      }
      const CommandForm* form = FourArgumentForm(typed.functionSwitch());
      if (!form) {
        ShowUsage(sink);
        return false;
      }
      if (!ParseCurrentPassword(ctx, typed.passwordSwitch(), typed.password(), out)) return false;
      // The password to rotate to: an empty one would clear the supervisor password.
      if (form->function == Function::kRotatePassword && FixedText(out.currentPassword).empty()) {
        sink.Add(ComplainLine("Rotation: the first password is empty, so there is no password to rotate to.\n\n"));
        ShowUsage(sink);
        return false;
      }
      out.function = form->function;
      return true;
    }
    default: return ParseItemRequest(ctx, catalog, typed, out);
  }
}

}  // namespace

namespace {

// Reads one setting as "/set" would once its item argument is split: the
// item text and the value text, with the old password of the
// current-password form if it was given.
ParsedSetting ReadSetting(const RunContext& ctx, const SettingCatalog& catalog, const ParsedRequest& run,
                          const std::wstring& itemText, const std::wstring& valueText,
                          std::optional<std::wstring> formPassword) {
  ParsedSetting result;
  ParsedRequest& out = result.request;
  out.currentPassword = run.currentPassword;
  out.quietOutput = ctx.messages.quiet();
  out.formPassword = std::move(formPassword);
  out.itemText = itemText;
  const ResolvedName resolved = ResolveSettingName(catalog, L"set", AsciiToLower(itemText), valueText);
  if (resolved.echoesName) ctx.messages.Add(OutLine(WideToUtf8(resolved.name + L"\n")));
  out.itemName = resolved.name;
  out.valueText = valueText;
  out.function = Function::kSet;
  const SettingInfo* setting = catalog.FindSetting(out.itemName);
  if (!setting) {
    result.kind =
        IsKnownSettingName(out.itemName) ? ParsedSetting::Kind::kUnknownName : ParsedSetting::Kind::kNoSuchName;
    return result;
  }
  // 255 is the firmware's mark of a plain setting it does not support, as an
  // export writes it; it is never written as a value, and not complained of.
  const ValueReading reading = ReadValue(ctx, *setting, out, valueText, /*markRefused=*/true);
  if (!reading.read) {
    result.refusal =
        reading.notSupportedMark ? ParsedSetting::Refusal::kNotSupportedMark : ParsedSetting::Refusal::kBadValue;
    return result;
  }
  result.kind = ParsedSetting::Kind::kRequest;
  return result;
}

// A setting refused before its name is read.
ParsedSetting Refused(const RunContext& ctx, const ParsedRequest& run, ParsedSetting::Refusal refusal) {
  ParsedSetting result;
  result.request.currentPassword = run.currentPassword;
  result.request.quietOutput = ctx.messages.quiet();
  result.refusal = refusal;
  return result;
}

}  // namespace

ParsedSetting ParseSetting(const RunContext& ctx, const SettingCatalog& catalog, const ParsedRequest& run,
                           std::wstring_view name, std::wstring_view value) {
  // The item argument "NAME=VALUE" as the command line would hold it.
  if (name.size() + 1 + value.size() > kMaxArgumentLength) {
    return Refused(ctx, run, ParsedSetting::Refusal::kTooLong);
  }
  std::wstring itemText(CText(name));
  std::wstring valueText(CText(value));
  std::optional<std::wstring> formPassword;
  if (itemText == L"current password") {
    std::wstring oldPassword;
    if (!SplitCurrentPasswordForm(itemText, valueText, oldPassword)) {
      return Refused(ctx, run, ParsedSetting::Refusal::kBadValue);
    }
    formPassword = oldPassword;
  }
  return ReadSetting(ctx, catalog, run, itemText, valueText, std::move(formPassword));
}

ParsedSetting ParseSettingWithOldPassword(const RunContext& ctx, const SettingCatalog& catalog,
                                          const ParsedRequest& run, std::wstring_view name, std::wstring_view value,
                                          std::wstring_view oldPassword) {
  // As long as "current password=OLD,NAME=VALUE" would be.
  constexpr std::wstring_view kForm = L"current password";
  if (kForm.size() + 1 + oldPassword.size() + 1 + name.size() + 1 + value.size() > kMaxArgumentLength) {
    return Refused(ctx, run, ParsedSetting::Refusal::kTooLong);
  }
  return ReadSetting(ctx, catalog, run, std::wstring(CText(name)), std::wstring(CText(value)),
                     std::wstring(CText(oldPassword)));
}

bool ParseRequest(const RunContext& ctx, const SettingCatalog& catalog, const CommandLine& line, ParsedRequest& out,
                  EarlierPasswords* earlier) {
  out.quietOutput = ctx.messages.quiet();
  out.resultFileName = line.resultFile;
  out.suspendBitLocker = line.suspendBitLocker;
  // "/password-file FILE" gives the password the parse reads, before
  // anything else of the command line is judged.
  std::wstring password = line.password;
  if (line.passwordFromFile) {
    const auto read = PasswordOfFile(ctx.messages, line.password, earlier);
    if (!read) return false;
    password = *read;
  }
  if (line.refusal) {
    ctx.messages.Add(*line.refusal);
    return false;
  }
  return ParseArguments(ctx, catalog, Reading(line, password), out);
}

bool ParseCommandLine(const RunContext& ctx, const SettingCatalog& catalog, std::span<const std::wstring> args,
                      ParsedRequest& out) {
  return ParseRequest(ctx, catalog, ReadCommandLine(args), out);
}

}  // namespace vort64
