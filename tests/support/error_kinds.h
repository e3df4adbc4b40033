// The kinds of file error that a fault build can be told to give (kind=NAME
// in its fault settings, tests/faults/faulty_file_system.cpp), each with the
// words that the programs' messages use for it: the stages' notice of a
// failed final write, the installer's error message.
#pragma once

namespace error_kinds {

struct Kind {
    const char* name;   ///< as the fault settings name it
    const char* cause;  ///< as a message gives it
};

inline constexpr Kind kinds[] = {{"not_found", "file not found"},
                                 {"access_denied", "access denied"},
                                 {"disk_full", "disk full"},
                                 {"device_fault", "device fault"}};

}  // namespace error_kinds
