// The Polish dictionary on Windows: pl_PL.aff and pl_PL.dic in the program's own folder,
// named to libhunspell by their long path ("\\?\" and UTF-8), which it opens as wide text.
#include "platform/polish_stems.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_api.hpp"

namespace platform {
namespace {

constexpr std::string_view long_path_prefix = "\\\\?\\";

}  // namespace

std::optional<std::string> installed_polish_stems() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return std::nullopt;
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const auto folder_end = program.find_last_of(L"\\/");
    if (folder_end == std::wstring::npos) return std::nullopt;
    std::string folder = utf8_from_wide(std::wstring_view(program).substr(0, folder_end));
    if (folder.starts_with(long_path_prefix)) return folder + "\\pl_PL";
    if (folder.starts_with("\\\\")) {  // a share: \\server\share becomes \\?\UNC\server\share
        return std::string(long_path_prefix) + "UNC" + folder.substr(1) + "\\pl_PL";
    }
    return std::string(long_path_prefix) + folder + "\\pl_PL";
}

bool readable_regular_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide_from_utf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace platform
