// Linked into every test program: each works under a temporary folder of its own, which the
// client's default storage and cache folders lie under. ctest runs the programs at once, and a
// setting that one writes there must not reach another; the programs a test starts inherit it.
#include <stdlib.h>

#include "support/TempFolder.h"

namespace {

class OwnTemporaryFolder {
  public:
    OwnTemporaryFolder() { ::setenv("TMPDIR", folder_.path().c_str(), 1); }

  private:
    testsupport::TempFolder folder_;
};

const OwnTemporaryFolder own;

}  // namespace
