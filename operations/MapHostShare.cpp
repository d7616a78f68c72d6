#include "operations/CzelPluginInstallWizard.h"
#include "support/Globals.h"

// NOT YET BUILT: the sign-on to the host and the connection of its share. Until it exists a
// share-mode scan stops here, as after a failed sign-on.
bool CzelPluginInstallWizard::MapHostShare() {
  Log(L"Connecting the host share is not available in this build; %s was not connected",
      g_strSrcDir);
  return false;
}
