// The command `trelvik learn`: the dictionary and the lists it needs checked, then the session
// in the terminal (learn_session.cpp).
#include "learning/learn.hpp"

#include <memory>
#include <optional>

#include "console/command_text.hpp"
#include "learning/session_voice.hpp"
#include "platform/console.hpp"
#include "platform/terminal.hpp"
#include "storage/common_words.hpp"
#include "storage/dictionary_names.hpp"

namespace learning {

bool learn(const LearnOrder& order, std::ostream& err) {
    if (order.dictionary && !find_dictionary(*order.dictionary)) {
        return report_failure(err, missing_dictionary_message(*order.dictionary));
    }
    if (order.order == NewCardOrder::common && !CommonWords::load(common_levels[0])) {
        return report_failure(err, common_words_missing);
    }
    // Opened first, so that the synthesiser loads while the dictionary and the logs are read;
    // with sound off none is opened and nothing listens.
    const platform::SoundSetting sound = sound_for_session(order);
    std::unique_ptr<platform::Speech> speech;
    std::optional<SessionVoice> voice;
    if (sound.sound) {
        speech = platform::open_speech();
        voice.emplace(*speech, sound);
    }
    platform::Terminal terminal;
    try {
        return run_learn_session(order, system_clock(), voice ? &*voice : nullptr);
    } catch (const platform::InputClosed&) {
        return true;  // the terminal hung up or the input ended: the answers are saved
    }
}

}  // namespace learning
