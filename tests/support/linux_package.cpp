// The Linux package for the real-BBS tests (linux_package.h).
#include "tests/support/linux_package.h"

#include <filesystem>

#include "tests/support/harness.h"

namespace linux_package {

// Works in two steps, since the package is made from the installed folder and not from the build
// tree; the second step runs only if the first succeeded. `why_not` is set only on failure.
bool pack(const std::string& native_tree, const std::string& folder, std::string& why_not) {
    std::filesystem::create_directories(folder + "/installed");
    harness::RunResult installed = harness::run({"cmake", "--install", native_tree, "--prefix", folder + "/installed"}, {});
    if (installed.status != 0) {
        why_not = "cmake --install: " + installed.out + installed.err;
        return false;
    }
    // The empty project list stops cpack from running its own install, and the ";." puts the
    // installed folder's contents at the package's root.
    harness::RunResult packed =
        harness::run({"cpack", "--config", native_tree + "/CPackConfig.cmake", "-B", folder, "-D",
                      "CPACK_INSTALL_CMAKE_PROJECTS=", "-D", "CPACK_INSTALLED_DIRECTORIES=" + folder + "/installed;."},
                     {});
    if (packed.status != 0) {
        why_not = "cpack: " + packed.out + packed.err;
        return false;
    }
    return true;
}

}  // namespace linux_package
