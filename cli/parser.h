// The request of a command line read once (cli/command_line.h), judged
// against the interface version and the catalog: the current password, the
// function, the setting and its value; the item-name aliases.
#ifndef VORT64_CLI_PARSER_H_
#define VORT64_CLI_PARSER_H_

#include <span>
#include <string_view>

#include "base/parsed_request.h"
#include "base/run_context.h"
#include "base/setting_parser.h"
#include "catalog/catalog.h"
#include "cli/command_line.h"
#include "cli/password_file.h"

namespace vort64 {

// Judges the command line `line` into `out`, which should be freshly made,
// saying its messages in the order the arguments stand: a password file
// that cannot give a password, a switch that stands where it cannot
// ("/result-file", "/suspend-bitlocker"), then the forms by their count.
// `ctx` must carry the accepted interface version and the catalog must be
// complete. Returns true for a request the run can carry out; on false the
// run ends with exit code 101. Asks for quiet output (`out.quietOutput`) for
// "import-custom-settings"; a parse on a quiet sink withholds its messages
// as well. `earlier` receives the password file's earlier passwords.
bool ParseRequest(const RunContext& ctx, const SettingCatalog& catalog, const CommandLine& line, ParsedRequest& out,
                  EarlierPasswords* earlier = nullptr);

// ReadCommandLine and ParseRequest in one: `args` (args[0] is the program)
// as a run reads them.
bool ParseCommandLine(const RunContext& ctx, const SettingCatalog& catalog, std::span<const std::wstring> args,
                      ParsedRequest& out);

// Reads one setting as "/set NAME=VALUE" would: the aliases, the length
// limit of an argument, the catalog and the value parsers of the command
// line, with the current password of `run` (the run's own request). The
// parsers' messages go to the console as they do for "/set" (withheld while
// it is quiet). The custom-settings import applies each Item through it.
ParsedSetting ParseSetting(const RunContext& ctx, const SettingCatalog& catalog, const ParsedRequest& run,
                           std::wstring_view name, std::wstring_view value);

// ParseSetting of the current-password form "current password=OLD,NAME=VALUE"
// given as its parts: the form's text is never made, so an old password that
// holds "," or "=" stays whole.
ParsedSetting ParseSettingWithOldPassword(const RunContext& ctx, const SettingCatalog& catalog,
                                          const ParsedRequest& run, std::wstring_view name, std::wstring_view value,
                                          std::wstring_view oldPassword);

// ParseSetting behind the interface the import is given.
class CommandLineSettings final : public SettingParser {
 public:
  CommandLineSettings(const RunContext& ctx, const SettingCatalog& catalog, const ParsedRequest& run)
      : ctx_(ctx), catalog_(catalog), run_(run) {}
  ParsedSetting Parse(std::wstring_view name, std::wstring_view value) const override {
    return ParseSetting(ctx_, catalog_, run_, name, value);
  }
  ParsedSetting ParseWithOldPassword(std::wstring_view name, std::wstring_view value,
                                     std::wstring_view oldPassword) const override {
    return ParseSettingWithOldPassword(ctx_, catalog_, run_, name, value, oldPassword);
  }

 private:
  const RunContext& ctx_;
  const SettingCatalog& catalog_;
  const ParsedRequest& run_;
};

}  // namespace vort64

#endif  // VORT64_CLI_PARSER_H_
