// The command `trelvik learn`: the dictionary and the lists it needs checked, then the session
// in the terminal (learn_session.cpp).
#include "learning/learn.hpp"

#include "console/command_text.hpp"
#include "platform/console.hpp"
#include "platform/terminal.hpp"
#include "storage/common_words.hpp"
#include "storage/dictionary_names.hpp"

namespace learning {

bool learn(const LearnOrder& order, std::ostream& err, SessionListener* listener) {
    if (order.dictionary && !find_dictionary(*order.dictionary)) {
        err << "trelvik: " << missing_dictionary_message(*order.dictionary) << "\n";
        return false;
    }
    if (order.order == NewCardOrder::common && !CommonWords::load(common_levels[0])) {
        err << "trelvik: " << common_words_missing << "\n";
        return false;
    }
    platform::Terminal terminal;
    try {
        return run_learn_session(order, system_clock(), listener);
    } catch (const platform::InputClosed&) {
        return true;  // the terminal hung up or the input ended: the answers are saved
    }
}

}  // namespace learning
