// What every layer of one run reads and nothing changes once the interface
// version is accepted: where its messages go and the version. The firmware, the
// request and the block are passed on their own to the code that needs them.
#ifndef VORT64_BASE_RUN_CONTEXT_H_
#define VORT64_BASE_RUN_CONTEXT_H_

#include "base/interface_version.h"
#include "base/messages.h"

namespace vort64 {

struct RunContext {
  MessageSink& messages;
  const InterfaceVersion version;
};

}  // namespace vort64

#endif  // VORT64_BASE_RUN_CONTEXT_H_
