#include "cli/command_line.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "base/parsed_request.h"
#include "base/text.h"
#include "base/text_rules.h"
#include "cli/messages.h"

namespace vort64 {
namespace {

// The argument positions.
constexpr size_t kPasswordSwitch = 1;
constexpr size_t kFunctionSwitch = 3;
constexpr size_t kItemArgument = 4;

constexpr std::wstring_view kJsonSwitch = L"/json";
constexpr std::wstring_view kPasswordSwitchWord = L"/password";
constexpr std::wstring_view kPasswordFileSwitch = L"/password-file";

std::wstring WithoutFirstCharacter(std::wstring_view text) {
  return text.empty() ? std::wstring() : std::wstring(text.substr(1));
}

// Whether `text` is `word` in any case.
bool IsSwitch(std::wstring_view text, std::wstring_view word) {
  return text.size() == word.size() && AsciiToLower(text) == word;
}

// "/result-file PATH": where the custom-settings import's result file goes.
// It follows the import's file (a "/ignore_precheck" may stand before or
// after it).
constexpr std::wstring_view kResultFileSwitch = L"/result-file";
constexpr size_t kResultFileFirst = 5;

// "/suspend-bitlocker" (any case): anywhere after the function's switch.
constexpr std::wstring_view kSuspendBitLockerSwitch = L"/suspend-bitlocker";

// The switch "/ignore_precheck" or "/i" (any case) that scripts add and the
// program drops.
bool IsPrecheckSwitch(std::wstring_view text) {
  if (text.size() > kMaxArgumentLength) return false;
  const std::wstring lower = AsciiToLower(text);
  return lower == L"/ignore_precheck" || lower == L"/i";
}

// "/?" and "/h" as ever, and the words other programs answer with their usage.
bool IsUsageRequest(std::wstring_view first) {
  for (const std::wstring_view word : {L"/?", L"/h", L"-h", L"--help", L"/help", L"-?"}) {
    if (first == word) return true;
  }
  return false;
}

// The words of the usage that are answered before the firmware.
bool IsUsageRequestBeforeFirmware(std::wstring_view first) {
  return first == L"-h" || first == L"--help" || first == L"/help" || first == L"-?";
}

// The refusal of a switch the command line cannot take: the reason, a blank
// line and the usage.
Messages RefusalWithUsage(std::string_view why) {
  KeptMessages kept;
  kept.Add(ComplainLine(std::string(why) + "\n\n"));
  ShowUsage(kept);
  return kept.kept;
}

// The function a function switch names, as `decode` reads its word (lower
// case, without the "/"); nothing for a switch longer than any argument.
std::optional<Function> FunctionOfSwitch(std::wstring_view functionSwitch,
                                         std::optional<Function> (*decode)(std::wstring_view)) {
  if (functionSwitch.size() > kMaxArgumentLength) return std::nullopt;
  return decode(AsciiToLower(WithoutFirstCharacter(functionSwitch)));
}

// The function a function word names ("clear" is "/set" of the TPM clear).
std::optional<Function> FunctionOfWord(std::wstring_view word) {
  if (const CommandForm* form = FormOfWord(word)) return form->function;
  return std::nullopt;
}

// Where the switch `word` stands in `args`, from position `from` on.
std::vector<size_t> PositionsOf(const std::vector<std::wstring>& args, size_t from, std::wstring_view word) {
  std::vector<size_t> at;
  for (size_t i = from; i < args.size(); ++i) {
    if (IsSwitch(args[i], word)) at.push_back(i);
  }
  return at;
}

// Keeps the refusal `why`, with the usage, for the parse to say. Always false.
bool Refuse(CommandLine& line, std::string_view why) {
  line.refusal = RefusalWithUsage(why);
  return false;
}

// Takes "/result-file PATH" out of `rest` (all of `args` on entry) into
// `line.resultFile`. False, with the refusal kept, when the switch stands
// where no result file is written: after another function than the import,
// twice, without a file name, or elsewhere than after the import's file.
bool TakeResultFile(const std::vector<std::wstring>& args, std::vector<std::wstring>& rest, CommandLine& line) {
  const std::vector<size_t> at = PositionsOf(args, kResultFileFirst, kResultFileSwitch);
  if (at.empty()) return true;
  const auto refuse = [&line](std::string_view why) { return Refuse(line, why); };
  const std::optional<Function> function = FunctionOfSwitch(args[kFunctionSwitch], ItemFunction);
  if (!function || FactsOf(*function).writes != FunctionWrites::kResultFile) {
    return refuse("/result-file is taken by /import-custom-settings only: no other function writes a result file.");
  }
  if (at.size() > 1) return refuse("/result-file is given twice.");
  const size_t i = at.front();
  if (i != kResultFileFirst && !(i == kResultFileFirst + 1 && IsPrecheckSwitch(args[kResultFileFirst]))) {
    return refuse(
        "/result-file stands right after the custom-settings file: /import-custom-settings FILE.xml "
        "/result-file PATH.");
  }
  if (i + 1 >= args.size() || args[i + 1].empty()) return refuse("/result-file needs the name of a file.");
  const std::wstring_view path = args[i + 1];
  if (path.size() > kMaxArgumentLength) {
    return refuse("/result-file: the file name is longer than " + std::to_string(kMaxArgumentLength) + " characters.");
  }
  line.resultFile = WideToUtf8(path);
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + static_cast<std::ptrdiff_t>(i + 2));
  return true;
}

// Takes "/suspend-bitlocker" out of `rest` into `line.suspendBitLocker`.
// False, with the refusal kept, when the function writes no settings or the
// switch is given twice.
bool TakeSuspendBitLocker(std::vector<std::wstring>& rest, CommandLine& line) {
  const std::vector<size_t> at = PositionsOf(rest, kFunctionSwitch + 1, kSuspendBitLockerSwitch);
  if (at.empty()) return true;
  const auto refuse = [&line](std::string_view why) { return Refuse(line, why); };
  const std::optional<Function> function = FunctionOfSwitch(rest[kFunctionSwitch], FunctionOfWord);
  if (!function || !WritesSettings(*function)) {
    return refuse(
        "/suspend-bitlocker goes with a function that writes settings: /set, /clear, /set-default, "
        "/load-factory-default, /load-user-default, /import-raw-settings, /import-custom-settings.");
  }
  if (at.size() > 1) return refuse("/suspend-bitlocker is given twice.");
  line.suspendBitLocker = true;
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at.front()));
  return true;
}

// The form `line` names, once its positions are read.
const CommandForm* FormNamed(const CommandLine& line) {
  if (line.count == 3) {
    const bool password = IsSwitch(line.passwordSwitch, kPasswordSwitchWord) || line.passwordFromFile;
    return password ? FirstFormOf(Function::kPassword) : nullptr;
  }
  if (line.count < 4) return nullptr;
  return FormOfWord(line.functionWord);
}

}  // namespace

size_t EffectiveArgumentCount(std::span<const std::wstring> args) {
  if (args.size() != 6) return args.size();
  return IsPrecheckSwitch(CText(args[5])) ? 5 : args.size();
}

CommandLine ReadCommandLine(std::span<const std::wstring> typed) {
  CommandLine line;
  // Each argument as the C runtime would see it.
  std::vector<std::wstring> args;
  for (const std::wstring& arg : typed) args.emplace_back(CText(arg));
  line.json = args.size() >= 2 && IsSwitch(args[1], kJsonSwitch);
  if (line.json) args.erase(args.begin() + 1);

  const std::wstring_view first = args.size() >= 2 ? std::wstring_view(args[1]) : std::wstring_view();
  if (args.size() == 2 && (first == L"--version" || first == L"/version")) {
    line.asks = CommandLine::Asks::kVersion;
  } else if (args.size() >= 2 && IsUsageRequestBeforeFirmware(first)) {
    line.asks = CommandLine::Asks::kUsageBeforeFirmware;
  } else if (args.size() >= 2 && IsUsageRequest(first)) {
    line.asks = CommandLine::Asks::kUsage;
  }
  line.passwordFromFile = args.size() >= 3 && AsciiToLower(args[kPasswordSwitch]) == kPasswordFileSwitch;

  // A sixth "/ignore_precheck" is dropped before the switches are taken
  // out, and again after.
  args.resize(EffectiveArgumentCount(args));
  std::vector<std::wstring> rest = args;
  // A usage request is answered whatever follows it.
  const bool usage = line.asks == CommandLine::Asks::kUsage || line.asks == CommandLine::Asks::kUsageBeforeFirmware;
  if (!usage && TakeResultFile(args, rest, line)) TakeSuspendBitLocker(rest, line);
  rest.resize(EffectiveArgumentCount(rest));

  line.count = rest.size();
  std::wstring* const positions[] = {nullptr, &line.passwordSwitch, &line.password, &line.functionSwitch,
                                     &line.itemArgument};
  for (size_t i = kPasswordSwitch; i <= kItemArgument && i < rest.size(); ++i) *positions[i] = rest[i];
  if (line.functionSwitch.size() <= kMaxArgumentLength) {
    line.functionWord = AsciiToLower(WithoutFirstCharacter(line.functionSwitch));
  }
  line.form = FormNamed(line);
  return line;
}

std::optional<Function> ItemFunction(std::wstring_view functionWord) {
  for (const Function function : kFunctions) {
    const FunctionFacts facts = FactsOf(function);
    const bool takesItem = facts.takes != FunctionTakes::kNothing && facts.takes != FunctionTakes::kNoWord;
    if (takesItem && functionWord == facts.word) return function;
  }
  return std::nullopt;
}

}  // namespace vort64
