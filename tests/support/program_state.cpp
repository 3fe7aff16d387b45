/*
 * Assigns the start-up values to shared globals one by one, so that tests run in one process do
 * not see each other's settings, counts or typed text.
 */
#include "support/program_state.hpp"

#include <cstring>

#include "console/buffers.hpp"
#include "console/line_editor.hpp"
#include "settings/settings.hpp"

namespace test {

void reset_program_state() {
    Do_show_if = false;
    Losownie_po_kolei = false;
    DobreZle = false;
    Limit = false;
    AutoZapis = false;
    Kopie = false;
    Odmiana = false;
    sesja = 0;
    std::memset(slownie, 0, sizeof slownie);
    gwiazdka = false;
    dobreOdp = 0;
    ZleOdp = 0;
    std::memset(cr1, 0, sizeof cr1);
    std::memset(cr2, 0, sizeof cr2);
    std::memset(odp, 0, sizeof odp);
    std::memset(inne, 0, sizeof inne);
    q = false;
}

}  // namespace test
