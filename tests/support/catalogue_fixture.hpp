// Catalogues for tests.
#pragma once

#include <string>

namespace test {

// Three listed dictionaries, a.dat to c.dat, with CR LF.
inline const std::string three_lines = "Moje/a.dat\r\nMoje/b.dat\r\nMoje/c.dat\r\n";

// `count` lines "Moje/d<number>.dat" with CR LF.
inline std::string numbered_catalogue(int count) {
    std::string catalogue;
    for (int i = 1; i <= count; ++i) catalogue += "Moje/d" + std::to_string(i) + ".dat\r\n";
    return catalogue;
}

}  // namespace test
