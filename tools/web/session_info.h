// What the page builds its controls from: the open patch's rate, block, length and outputs,
// and each module's identity and pin table (as `modhost info --json` names the fields), with
// the value the patch gives each pin, the wire that feeds it and a delay time's reach at the
// patch's rate.
#ifndef TOOLS_WEB_SESSION_INFO_H
#define TOOLS_WEB_SESSION_INFO_H

#include <string>

#include "tools/web/session.h"

namespace web {

std::string describeSession(Session& session);

// Every linked deliverable with its identity and about text.
std::string describeLinked();

}  // namespace web

#endif
