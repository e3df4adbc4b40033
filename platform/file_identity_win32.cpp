// Which file a path leads to, on Win32: the identity that the file layer
// tells of an open handle, its number of links and its final path name;
// names in the OEM code page, as the stages name their files
// (file_identity.h).
#include "platform/file_identity.h"

#include <windows.h>

#include <vector>

#include "platform/dos_device_names.h"

namespace platform {

namespace {

// Opens a file or a directory (the backup flag allows directories) only to
// ask about it; links are followed.
HANDLE open_to_ask(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::filesystem::path tool_path(std::string_view name) {
    if (name.empty()) return {};
    int units = MultiByteToWideChar(CP_OEMCP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(CP_OEMCP, 0, name.data(), static_cast<int>(name.size()), &wide[0], units);
    return std::filesystem::path(wide);
}

Spelling stage_spelling(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    Spelling spelling;
    if (wide.empty()) return spelling;
    BOOL lacking = FALSE;
    int length = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, "?", &lacking);
    spelling.bytes.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    if (length > 0)
        WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                            &spelling.bytes[0], length, "?", &lacking);
    // A byte that reads back as another character is no spelling either.
    spelling.whole = !lacking && tool_path(spelling.bytes).native() == wide;
    return spelling;
}

bool name_is_lost_on_the_host(std::string_view name) {
    return names_dos_device(name) || (!name.empty() && (name.back() == '.' || name.back() == ' '));
}

bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::optional<LinkedFile> first = linked_file(a), second = linked_file(b);
    return first && second && first->identity.is_same_file_as(second->identity);
}

std::optional<LinkedFile> linked_file(const std::filesystem::path& path) {
    HANDLE h = open_to_ask(path);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    LinkedFile file{};
    BY_HANDLE_FILE_INFORMATION info;
    bool known = host_file_system().identify(reinterpret_cast<FileHandle>(h), file.identity) == FileError::none &&
                 GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known) return std::nullopt;
    file.names = info.nNumberOfLinks;
    return file;
}

std::optional<std::filesystem::path> final_path(const std::filesystem::path& path) {
    HANDLE h = open_to_ask(path);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<wchar_t> name(MAX_PATH * 4);
    DWORD length = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (length == 0 || length >= name.size()) return std::nullopt;
    return std::filesystem::path(std::wstring(name.data(), length));
}

}  // namespace platform
