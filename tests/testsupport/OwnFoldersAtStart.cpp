// Linked into every program of the tests, those with a main of their own
// too: the user's folders are the test's own before main runs.
#include "OwnFolders.h"

namespace {
const QString ownFolders = TestSupport::keepUserFoldersInside();
} // namespace
