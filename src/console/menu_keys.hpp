// The keys of a menu screen.
#pragma once

#include <functional>
#include <span>

// A key a menu lists, and what it does.
struct MenuKey {
    unsigned char key;
    std::function<void()> action;
};

// Reads keys until ESC or a listed key comes; every other key (each byte of a two-byte key
// too) is dropped without a redraw. The chosen key, or nullptr for ESC.
const MenuKey* read_menu_key(std::span<const MenuKey> keys);
