// The Linux package as CPack makes it from a build tree, for the tests that
// install it on a real BBS the way the sysop's guide says.
#pragma once

#include <string>

namespace linux_package {

/// Installs the build tree `native_tree` into `folder`/installed and packs
/// it there, as the package the guide's install commands unpack. False,
/// saying why, when either step fails.
bool pack(const std::string& native_tree, const std::string& folder, std::string& why_not);

}  // namespace linux_package
