// Every function of the program described once: the words that ask for it
// and the usage's line of each, what its command line takes, which file it writes, whether a setting is
// shown after it succeeded, and whether it needs the firmware. The parser,
// the output checks and the display read it here; FactsOf switches over
// every Function without a default, so a function added to the enum and
// left out here does not compile.
#ifndef VORT64_BASE_FUNCTIONS_H_
#define VORT64_BASE_FUNCTIONS_H_

#include <array>
#include <string>
#include <string_view>

#include "base/parsed_request.h"

namespace vort64 {

// What the command line gives the function after its word.
enum class FunctionTakes {
  kNothing,       // "/password PW /WORD"
  kSetting,       // "/password PW /WORD NAME" ("/get", "/get-default")
  kSettingValue,  // "/password PW /WORD NAME=VALUE"
  kBinFile,       // "/password PW /WORD FILE.bin"
  kXmlFile,       // "/password PW /WORD FILE.xml"
  kNoWord,        // no word asks for it: the bare program name, or the password alone
};

// The file a function writes besides the firmware.
enum class FunctionWrites {
  kNothing,
  kNamedFile,   // the file its command line names (the exports)
  kResultFile,  // Result.txt (the custom-settings import)
};

// One way the command line asks for a function: a line of the usage each,
// in the usage's order. The parser finds a function by its word here, the
// usage is written from these rows and the JSON answer names the function
// by them.
struct CommandForm {
  std::wstring_view word;  // the switch without its "/"; empty for the password alone
  Function function;       // what runs
  // What the usage shows after the word, its spacing included.
  std::wstring_view operands;
  // The JSON answer's "function" word; empty: the word itself.
  std::string_view answer = {};
  // The switch of the four-argument form counts only as typed here, in
  // lower case (the load-default functions, as scripts have always typed
  // them); the others are read in any case.
  bool exactCase = false;
  // "autotest" as the item of "/get": the self-test instead of a function.
  bool selfTest = false;
};

inline constexpr std::array kCommandForms = {
    CommandForm{L"set", Function::kSet, L"   \"%ItemName%=%Value1%,%Value2%,..\""},
    CommandForm{L"get", Function::kGet, L"   \"%ItemName%\""},
    CommandForm{L"show-settings", Function::kShowSettings, L""},
    CommandForm{L"set", Function::kSet, L"   \"current password=%Old%,%ItemName%=%New%\""},
    // "/clear" runs as a "/set" of the TPM clear setting.
    CommandForm{L"clear", Function::kSet, L" \"tpm\""},
    CommandForm{L"get-default", Function::kGetDefault, L" \"%ItemName%\""},
    CommandForm{L"set-default", Function::kSetDefault, L" \"%ItemName%=%Value%\""},
    CommandForm{L"load-factory-default", Function::kLoadFactoryDefault, L"", {}, true},
    CommandForm{L"load-user-default", Function::kLoadUserDefault, L"", {}, true},
    CommandForm{L"export-raw-settings", Function::kExportRawSettings, L" FILE.bin"},
    CommandForm{L"import-raw-settings", Function::kImportRawSettings, L" FILE.bin"},
    CommandForm{L"export-custom-settings", Function::kExportCustomSettings, L" FILE.xml"},
    CommandForm{L"import-custom-settings", Function::kImportCustomSettings, L" FILE.xml [/result-file PATH]"},
    CommandForm{L"check-custom-settings", Function::kCheckCustomSettings, L" FILE.xml"},
    CommandForm{L"get", Function::kGet, L" autotest", "self-test", false, true},
    CommandForm{L"rotate-password", Function::kRotatePassword, L""},
    CommandForm{L"", Function::kPassword, L"", "password"},
};

// The first form of `function`: the one that gives its word. Null for a
// function no command line names (kNone).
constexpr const CommandForm* FirstFormOf(Function function) {
  for (const CommandForm& form : kCommandForms) {
    if (form.function == function && !form.selfTest) return &form;
  }
  return nullptr;
}

// The first form whose word is `word` (lower case, without the "/"); null
// for a word no form has.
constexpr const CommandForm* FormOfWord(std::wstring_view word) {
  if (word.empty()) return nullptr;
  for (const CommandForm& form : kCommandForms) {
    if (form.word == word) return &form;
  }
  return nullptr;
}

// The self-test's form.
constexpr const CommandForm& SelfTestForm() {
  for (const CommandForm& form : kCommandForms) {
    if (form.selfTest) return form;
  }
  return kCommandForms.front();
}

// The JSON answer's word of a form: its own, or its word (ASCII).
inline std::string AnswerWord(const CommandForm& form) {
  if (!form.answer.empty()) return std::string(form.answer);
  std::string word;
  for (const wchar_t c : form.word) word.push_back(static_cast<char>(c));
  return word;
}

struct FunctionFacts {
  std::wstring_view word;  // without its "/" (its first form's); empty for kNoWord
  FunctionTakes takes;
  FunctionWrites writes;
  bool showsSetting;  // after success the display shows the setting (or, for /show-settings, all of them)
  bool needsFirmware;
};

namespace functions_detail {
constexpr FunctionFacts Facts(Function function) {
  using T = FunctionTakes;
  using W = FunctionWrites;
  switch (function) {
    case Function::kNone: return {L"", T::kNoWord, W::kNothing, false, false};
    case Function::kPassword: return {L"", T::kNoWord, W::kNothing, false, true};
    case Function::kLoadFactoryDefault: return {L"", T::kNothing, W::kNothing, false, true};
    case Function::kLoadUserDefault: return {L"", T::kNothing, W::kNothing, false, true};
    case Function::kGet: return {L"", T::kSetting, W::kNothing, true, true};
    case Function::kSet: return {L"", T::kSettingValue, W::kNothing, true, true};
    case Function::kGetDefault: return {L"", T::kSetting, W::kNothing, true, true};
    case Function::kSetDefault: return {L"", T::kSettingValue, W::kNothing, true, true};
    case Function::kExportRawSettings: return {L"", T::kBinFile, W::kNamedFile, false, true};
    case Function::kImportRawSettings: return {L"", T::kBinFile, W::kNothing, false, true};
    case Function::kExportCustomSettings: return {L"", T::kXmlFile, W::kNamedFile, false, true};
    case Function::kImportCustomSettings: return {L"", T::kXmlFile, W::kResultFile, false, true};
    case Function::kCheckCustomSettings: return {L"", T::kXmlFile, W::kNothing, false, true};
    case Function::kShowSettings: return {L"", T::kNothing, W::kNothing, true, true};
    case Function::kRotatePassword: return {L"", T::kNothing, W::kNothing, false, true};
  }
  return {L"", T::kNoWord, W::kNothing, false, false};
}
}  // namespace functions_detail

// The facts of a function, its word from its first form.
constexpr FunctionFacts FactsOf(Function function) {
  FunctionFacts facts = functions_detail::Facts(function);
  if (const CommandForm* form = FirstFormOf(function)) facts.word = form->word;
  return facts;
}

// Whether the function writes settings to the firmware: the ones
// "/suspend-bitlocker" goes with.
constexpr bool WritesSettings(Function function) {
  switch (function) {
    case Function::kSet:
    case Function::kSetDefault:
    case Function::kLoadFactoryDefault:
    case Function::kLoadUserDefault:
    case Function::kImportRawSettings:
    case Function::kImportCustomSettings: return true;
    case Function::kNone:
    case Function::kPassword:
    case Function::kGet:
    case Function::kGetDefault:
    case Function::kExportRawSettings:
    case Function::kExportCustomSettings:
    case Function::kCheckCustomSettings:
    case Function::kShowSettings:
    case Function::kRotatePassword: break;
  }
  return false;
}

// Every function, in the enum's order.
inline constexpr std::array kFunctions = {
    Function::kNone,
    Function::kPassword,
    Function::kLoadFactoryDefault,
    Function::kLoadUserDefault,
    Function::kGet,
    Function::kSet,
    Function::kGetDefault,
    Function::kSetDefault,
    Function::kExportRawSettings,
    Function::kImportRawSettings,
    Function::kExportCustomSettings,
    Function::kImportCustomSettings,
    Function::kCheckCustomSettings,
    Function::kShowSettings,
    Function::kRotatePassword,
};
static_assert(static_cast<size_t>(kFunctions.back()) + 1 == kFunctions.size(), "every function, in order");

}  // namespace vort64

#endif  // VORT64_BASE_FUNCTIONS_H_
