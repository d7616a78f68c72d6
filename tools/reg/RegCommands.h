#pragma once
// The operations of reg; each returns the process exit code (0 success, 1 failure).
#include "tools/reg/RegArgs.h"

namespace zel::reg {

int RunQuery(const RegArgs& args);
int RunAdd(const RegArgs& args);
int RunDelete(const RegArgs& args);
int RunImport(const RegArgs& args);
int RunExport(const RegArgs& args);

} // namespace zel::reg
