/*
 * Makes a uniquely named folder for the object's lifetime and deletes it with its contents at the
 * end.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rpgtest-XXXXXX").string();
    // mkdtemp replaces the six X in place, so afterwards the pattern holds the name of the folder
    // it created.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have taken away the folder's write permission, without which its entries could
    // not be removed. Errors go to `ec` because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
