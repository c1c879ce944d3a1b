#include "app/verdict_line.h"

#include "base/text.h"
#include "ops/outcome.h"
#include "ops/result_files.h"

namespace vort64 {
namespace {

// At most kMostVerdictLineBytes bytes, cut between two characters and
// marked "...".
std::string Capped(std::string line) {
  if (line.size() <= kMostVerdictLineBytes) return line;
  size_t cut = kMostVerdictLineBytes - 3;
  // Not within a character: back to the first byte of one.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  line.resize(cut);
  return line + "...";
}

std::string Failed(std::string_view what, std::string_view cause, int exitCode) {
  if (cause.empty()) return std::string(what) + ": exit code " + std::to_string(exitCode);
  return std::string(what) + ": " + std::string(cause);
}

std::string CheckLine(const RunRecord::CheckCounts& c) {
  return std::to_string(c.settings) + " settings: " + std::to_string(c.same) + " same, " + std::to_string(c.differ) +
         " differ, " + std::to_string(c.unsupported) + " not supported, " + std::to_string(c.invalid) + " invalid";
}

// "Overall result : Fail (3 settings, 2 failed): the first wi-fi (Invalid
// Parameter)": the verdict as Result.txt has it, the counts, and the first
// setting that failed with its word, or the cause that failed it where the
// firmware's call did.
std::string ImportLine(const RunRecord& record) {
  size_t failed = 0;
  const RunRecord::Imported* first = nullptr;
  for (const RunRecord::Imported& item : record.imported) {
    if (RuleFor(item.outcome).verdict != VerdictEffect::kFails) continue;
    ++failed;
    if (!first) first = &item;
  }
  const size_t count = record.imported.size();
  std::string line = WideToUtf8(VerdictLine(*record.verdict)) + " (" + std::to_string(count) +
                     (count == 1 ? " setting, " : " settings, ") + std::to_string(failed) + " failed)";
  if (!first) return line;
  const OperationResult& cause = first->outcome;
  if (cause.kind == OperationResult::Kind::kReadFailed || cause.kind == OperationResult::Kind::kFirmwareRefused) {
    return line + ": " + FailureCause(cause);
  }
  return line + ": the first " + Printable(first->name) + " (" + WideToUtf8(RuleFor(cause).resultWord) + ")";
}

std::string RotationLine(const RunRecord::Rotation& r) {
  using Change = RunRecord::Rotation::Change;
  if (r.change == Change::kInForce)
    return "Supervisor password: the first line is in force already; nothing was changed.";
  std::string from = "changed from line " + std::to_string(r.fromLine) + " to line 1";
  if (r.change == Change::kSetWhereNone) from = "set (the notebook had none)";
  if (r.change == Change::kSetFirst) from = "set to the first line";
  if (r.rebootRequired) from += ", in force from the next start (the firmware answered 8: reboot required)";
  return "Supervisor password: " + from + "; read back" + (r.readBackSet ? ", the status byte says it is set" : "") +
         ".";
}

}  // namespace

std::string FirstCause(std::string_view firstError) {
  std::string_view cause = firstError;
  while (!cause.empty() && (cause.front() == '\n' || cause.front() == ' ')) cause.remove_prefix(1);
  if (cause.starts_with("Error: ")) cause.remove_prefix(7);
  cause = cause.substr(0, cause.find('\n'));
  while (!cause.empty() && cause.back() == ' ') cause.remove_suffix(1);
  return std::string(cause);
}

std::optional<std::string> ClosingLine(const RunFacts& facts, int exitCode, std::string_view cause) {
  if (!facts.request || facts.request->selfTest) return std::nullopt;
  const RunRecord& record = facts.record;
  const bool passed = exitCode == kExitSuccess;
  switch (facts.request->function) {
    case Function::kCheckCustomSettings:
      if ((passed || exitCode == kExitDrift) && record.checkCounts) return Capped(CheckLine(*record.checkCounts));
      return Capped(Failed("Check failed", cause, exitCode));
    case Function::kImportCustomSettings:
      if (record.resultFileWritten && record.verdict) {
        if (passed) return Capped(ImportLine(record));
        if (*record.verdict == ImportVerdict::kFail) return Capped(ImportLine(record));
      }
      return Capped(Failed("Import failed", cause, exitCode));
    case Function::kRotatePassword:
      if (passed && record.rotation) return Capped(RotationLine(*record.rotation));
      return Capped(Failed("Rotation failed", cause, exitCode));
    default: break;
  }
  return std::nullopt;
}

}  // namespace vort64
