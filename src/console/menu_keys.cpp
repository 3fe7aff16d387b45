/*
 * Waits in a loop until a key decides; the returned pointer aims into the caller's span, which
 * must outlive its use.
 */
#include "console/menu_keys.hpp"

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"

const MenuKey* read_menu_key(std::span<const MenuKey> keys) {
    for (;;) {
        const unsigned char key = platform::read_key();
        if (key == platform::key::escape) return nullptr;
        for (const auto& listed : keys) {
            if (listed.key == key) return &listed;
        }
    }
}
