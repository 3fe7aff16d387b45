#include "platform/windows/key_events.hpp"

#include <algorithm>

#include "platform/cp852.hpp"
#include "platform/keys.hpp"

namespace platform {
namespace {

// Virtual-key codes of the Windows API.
constexpr unsigned vk_menu = 0x12;  // Alt
constexpr unsigned vk_f1 = 0x70;

struct VirtualKey {
    unsigned code;
    key::Extended key;
};
constexpr VirtualKey virtual_keys[] = {
    {0x7A, key::f11},    {0x7B, key::f12},        {0x26, key::up},      {0x28, key::down},
    {0x25, key::left},   {0x27, key::right},      {0x24, key::home},    {0x23, key::end},
    {0x2D, key::insert}, {0x2E, key::delete_key}, {0x21, key::page_up}, {0x22, key::page_down},
};

// Keys that type a control character, for consoles that report them without it (wine's
// console gives ESC so).
struct ControlKey {
    unsigned code;
    unsigned char key;
};
constexpr ControlKey control_keys[] = {
    {0x1B, key::escape}, {0x0D, key::enter}, {0x08, key::backspace}, {0x09, key::tab}};

// The key code of a typed UTF-16 unit, or -1 when it has none.
int code_of_character(wchar_t character) {
    const auto c = static_cast<char32_t>(character);
    if (c == '\r' || c == '\n') return key::enter;
    if (c == 127) return key::backspace;
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0xD800 && c <= 0xDFFF) return -1;  // half of a character beyond code page 852
    const int byte = cp852_from_unicode(c);
    return byte >= 0x80 ? byte : -1;
}

}  // namespace

void append_console_key(const ConsoleKeyEvent& event, std::string& keys) {
    std::string codes;
    if (!event.key_down) {
        // A character typed as Alt and digits on the number pad comes with Alt's release.
        if (event.virtual_key != vk_menu || event.character == 0) return;
        const int code = code_of_character(event.character);
        if (code >= 0) keys += static_cast<char>(code);
        return;
    }
    if (event.character != 0) {
        const int code = code_of_character(event.character);
        if (code < 0) return;
        codes += static_cast<char>(code);
    } else if (const auto control =
                   std::find_if(std::begin(control_keys), std::end(control_keys),
                                [&](const ControlKey& c) { return c.code == event.virtual_key; });
               control != std::end(control_keys)) {
        codes += static_cast<char>(control->key);
    } else if (event.virtual_key >= vk_f1 && event.virtual_key < vk_f1 + 10) {
        const key::Extended k = key::function(static_cast<int>(event.virtual_key - vk_f1) + 1);
        codes = {static_cast<char>(k.prefix), static_cast<char>(k.code)};
    } else {
        const auto found =
            std::find_if(std::begin(virtual_keys), std::end(virtual_keys),
                         [&](const VirtualKey& v) { return v.code == event.virtual_key; });
        if (found == std::end(virtual_keys)) return;
        codes = {static_cast<char>(found->key.prefix), static_cast<char>(found->key.code)};
    }
    for (unsigned i = 0; i < std::max(event.repeat, 1u); ++i) keys += codes;
}

}  // namespace platform
