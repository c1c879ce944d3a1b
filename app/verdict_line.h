// The line that ends standard output of the check, the import and the
// rotation, for a management system that keeps only the last line of what
// a script printed: the verdict with its counts, or for a failure its first
// cause, in at most kMostVerdictLineBytes bytes. Built from what the run
// recorded, never from printed text.
#ifndef VORT64_APP_VERDICT_LINE_H_
#define VORT64_APP_VERDICT_LINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/json_output.h"

namespace vort64 {

inline constexpr size_t kMostVerdictLineBytes = 200;

// The first cause a failed run said on standard error, as one line without
// its "Error: " and its line break: "baseline.xml could not be loaded (not
// found): nothing was checked."
std::string FirstCause(std::string_view firstError);

// The verdict line (without its line break) of a run of the check, the
// import or the rotation with this exit code; nothing for other functions.
// `cause`: FirstCause of what the run said on standard error.
std::optional<std::string> ClosingLine(const RunFacts& facts, int exitCode, std::string_view cause);

}  // namespace vort64

#endif  // VORT64_APP_VERDICT_LINE_H_
