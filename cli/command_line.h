// The command line read once, into what it asks for: the switches that go
// with any function, the password's source, the function's form and its
// item argument. Nothing here needs the firmware: the checks that depend on
// the interface version and the catalog (ParseRequest, cli/parser.h) work
// from this reading and never look at the arguments again.
//
//   program /password PASSWORD                                  check the password
//   program /password PASSWORD /load-factory-default            (or /load-user-default, /show-settings)
//   program /? | /h | -h | --help | /help | -?                  the usage
//   program --version | /version                                the program's version
//   program /json ...                                           any of these, answered in JSON
//   program /password PASSWORD /FUNCTION "ITEM=VALUE"           one setting or one file
//   program /password PASSWORD /import-custom-settings FILE.xml /result-file PATH
//                                                               the import's result file at PATH
//   program /password-file FILE ...                             the password as FILE's first line
//
// position 0 is the program, 1 the password switch, 2 the current password,
// 3 the function switch, 4 the item argument or file name.
#ifndef VORT64_CLI_COMMAND_LINE_H_
#define VORT64_CLI_COMMAND_LINE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/functions.h"
#include "base/messages.h"

namespace vort64 {

struct CommandLine {
  // What the command line asks for before any function.
  enum class Asks {
    kFunction,             // a function (or nothing), once the firmware is reached
    kVersion,              // "--version" or "/version" alone: answered before the firmware
    kUsageBeforeFirmware,  // "-h", "--help", "/help" or "-?" first: answered before the firmware
    kUsage,                // "/?" or "/h" first: the usage, after the version line
  };

  // "/json" (in any case) as the first argument: the run's answer is one
  // JSON document on standard output. The rest is read as if it had not
  // been typed.
  bool json = false;
  Asks asks = Asks::kFunction;

  // How many arguments the parse sees, the program's name included, once
  // "/json", "/result-file PATH", "/suspend-bitlocker" and a dropped
  // "/ignore_precheck" are taken out: 1 to 5 for a form, more for "Too many
  // arguments". The positions below are empty where the count has none.
  size_t count = 0;
  // Each as the C runtime would see it (up to a NUL).
  std::wstring passwordSwitch;  // position 1 as typed
  std::wstring password;        // position 2 as typed: the password, or the password file's name
  std::wstring functionSwitch;  // position 3 as typed
  std::wstring itemArgument;    // position 4 as typed
  // "/password-file FILE" (the switch in any case) at position 1: the
  // password is FILE's first line, read once the version is known.
  bool passwordFromFile = false;
  // The word of the function switch: lower case, without its first
  // character; empty where it is longer than any argument.
  std::wstring functionWord;
  // The form the command line names: by its function word (any case), or
  // the password check for "/password PASSWORD" alone; null for none.
  const CommandForm* form = nullptr;

  // "/result-file PATH" after the import's file: the path as typed (UTF-8).
  std::string resultFile;
  // "/suspend-bitlocker" after the function's switch.
  bool suspendBitLocker = false;

  // Where "/result-file" or "/suspend-bitlocker" stands where it cannot:
  // the refusal's messages (the usage included), said after any message of
  // the password file, before anything else of the parse.
  std::optional<Messages> refusal;
};

// Reads `args` (args[0] is the program) once. Says nothing: what it finds
// wrong it keeps in `refusal`.
CommandLine ReadCommandLine(std::span<const std::wstring> args);

// How many of the arguments the parser is to see: a sixth argument
// "/ignore_precheck" or "/i" (any case) is dropped; otherwise all of them.
size_t EffectiveArgumentCount(std::span<const std::wstring> args);

// The function of a five-argument command line: "get", "set",
// "export-raw-settings", "import-raw-settings", "export-custom-settings",
// "import-custom-settings", "check-custom-settings", "get-default" and
// "set-default"; nothing for any other word.
std::optional<Function> ItemFunction(std::wstring_view functionWord);

}  // namespace vort64

#endif  // VORT64_CLI_COMMAND_LINE_H_
