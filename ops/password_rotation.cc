#include "ops/password_rotation.h"

#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/text.h"
#include "catalog/catalog.h"
#include "ops/apply_settings.h"
#include "ops/firmware_calls.h"
#include "ops/run_record.h"

namespace vort64 {
namespace {

using Kind = OperationResult::Kind;

constexpr wchar_t kSupervisorSetting[] = L"set supervisor password";

// A NUL-padded password field as text.
std::wstring FieldText(std::string_view field) { return Utf8ToWide(field.substr(0, field.find('\0'))); }

// What the status byte says of the supervisor password: set, clear, or
// nothing where the version has no such byte or marks it not supported.
std::optional<bool> SupervisorSet(const SettingCatalog& catalog, std::span<const uint8_t> block) {
  return PasswordIsSet(catalog, {PasswordItem::kSupervisor}, block);
}

OperationResult Failed(MessageSink& messages, const OperationResult& result, const std::string& cause) {
  messages.Add(ErrLine("Error: " + cause + ": the supervisor password was not rotated.\n"));
  return result;
}

}  // namespace

OperationResult RotateSupervisorPassword(Operations& ops, const ParsedRequest& request, std::span<uint8_t> buffer) {
  MessageSink& messages = ops.messages();
  const std::string_view password = request.CurrentPassword();
  const MethodOutcome read = GetBiosOptions(ops, password, buffer);
  if (!read.passed()) {
    const OperationResult failed = OperationResult::FromRead(read);
    return Failed(messages, failed, FailureCause(failed));
  }
  const RunPasswords& passwords = ops.session.passwords;
  const size_t accepted = passwords.inUse;  // 0: the first line
  const std::optional<bool> wasSet = SupervisorSet(ops.catalog, buffer);
  if (accepted == 0 && wasSet == true) {
    if (ops.record) ops.record->rotation = RunRecord::Rotation{};
    return {Kind::kDone};
  }

  // The change, as "/set" reads it: from the line accepted to the first
  // line, or the first line set where the notebook may have none.
  if (!ops.settings) return {Kind::kNothingRan};
  const std::wstring wanted = FieldText(password);
  const ParsedSetting parsed =
      accepted == 0
          ? ops.settings->Parse(kSupervisorSetting, wanted)
          : ops.settings->ParseWithOldPassword(kSupervisorSetting, wanted, FieldText(passwords.earlier[accepted - 1]));
  if (parsed.kind != ParsedSetting::Kind::kRequest) {
    return Failed(messages, {Kind::kValueRefused}, "this interface version takes no such supervisor password");
  }
  const ParsedRequest& change = parsed.request;
  std::vector<uint8_t> block(buffer.begin(), buffer.end());
  std::vector<uint8_t> readBack(kSettingsBufferSize, 0);
  const Applied applied = ApplySettings(
      ops, {.target = OptionBlock::kCurrent, .password = password, .settings = {&change}, .sayWhy = false}, block,
      readBack);
  const OperationResult& outcome = applied.outcomes.front();
  if (!outcome.blockSent) return Failed(messages, {Kind::kValueRefused}, "the password field refused the first line");
  if (outcome.kind == Kind::kNotTheSame || (outcome.succeeded() && SupervisorSet(ops.catalog, readBack) == false)) {
    return Failed(messages, OperationResult{Kind::kNotTheSame}.Sent(),
                  "the firmware does not show the new supervisor password as set");
  }
  if (!outcome.succeeded()) return Failed(messages, outcome, FailureCause(outcome));
  if (ops.record) {
    using Change = RunRecord::Rotation::Change;
    RunRecord::Rotation& r = ops.record->rotation.emplace();
    r.change = accepted != 0 ? Change::kChanged : wasSet == false ? Change::kSetWhereNone : Change::kSetFirst;
    r.fromLine = accepted + 1;
    // Code 8: the firmware took the change and asks for a restart to make
    // it work, so it may be in force only from the next start.
    r.rebootRequired = outcome.rebootRequired();
    r.readBackSet = SupervisorSet(ops.catalog, readBack) == true;
  }
  return outcome;
}

}  // namespace vort64
