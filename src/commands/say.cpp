/*
 * Says a text through a speech object or writes it to a WAV file, depending on whether the order
 * names one. The text is converted to code page 852 first, and one that does not convert exactly
 * is refused before any speech is made. Every failure goes through report_failure, whose false
 * becomes the result.
 */
#include "commands/say.hpp"

#include <cstdio>
#include <variant>

#include "console/command_text.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/wav_file.hpp"

namespace {

// "0,4 s": a length in seconds as Polish writes it.
std::string seconds(const platform::SpeechSamples& speech) {
    char text[32];
    // 8820 samples at a rate of 22050 are 0.4 seconds, shown as "0,4 s".
    const double length = static_cast<double>(speech.samples.size()) / speech.rate;
    std::snprintf(text, sizeof text, "%.1f s", length);
    std::string shown(text);
    // The decimal sign printf writes depends on the locale; where it is already a comma, no point
    // is found and the text stays as it is.
    if (const auto point = shown.find('.'); point != std::string::npos) shown[point] = ',';
    return shown;
}

// Needs `order.wav` to be set, which say_text checks before calling. The file name is converted
// before synthesis, so a name that cannot be used costs no speech.
bool write_wav(const SayOrder& order, const std::string& text, platform::Speech& speech,
               std::ostream& out, std::ostream& err) {
    const std::string& file = *order.wav;
    const auto path = platform::cp852_from_utf8_exactly(file);
    if (!path) {
        return report_failure(
            err, "nazwa pliku " + printable_word(file) + " ma znak spoza strony kodowej 852");
    }
    auto made = speech.synthesise(text, order.voice);
    if (const auto* state = std::get_if<platform::SpeechState>(&made)) {
        return report_failure(
            err, platform::utf8_from_cp852(platform::speech_problem(*state, order.voice)));
    }
    const auto& samples = std::get<platform::SpeechSamples>(made);
    const auto bytes = wav_file(samples);
    if (!bytes) return report_failure(err, "tekst jest za długi na plik WAV");
    // Reached only with the complete WAV bytes in hand, so a failed synthesis or a text too long
    // leaves an existing file untouched.
    if (!platform::replace_file(*path, *bytes)) {
        return report_failure(err, "nie można zapisać pliku " + printable_word(file));
    }
    out << "Zapisano " << printable_word(file) << ": " << seconds(samples) << " mowy\n";
    return true;
}

}  // namespace

std::optional<platform::Voice> voice_named(std::string_view name) {
    if (name == "en") return platform::Voice::english_british;
    return platform::voice_with_code(name);
}

bool say_text(const SayOrder& order, platform::Speech& speech, std::ostream& out,
              std::ostream& err) {
    const auto text = platform::cp852_from_utf8_exactly(order.text);
    if (!text) return report_failure(err, "tekst ma znak spoza strony kodowej 852");
    if (order.wav) return write_wav(order, *text, speech, out, err);
    // speak() gives no result here; the outcome comes from finish(), so it must follow before
    // success can be reported.
    speech.speak(*text, order.voice);
    const platform::SpeechState said = speech.finish();
    if (said != platform::SpeechState::ready) {
        return report_failure(
            err, platform::utf8_from_cp852(platform::speech_problem(said, order.voice)));
    }
    return true;
}

// Opens a speech object for this one call and hands over to the overload that takes one.
bool say_text(const SayOrder& order, std::ostream& out, std::ostream& err) {
    const auto speech = platform::open_speech();
    return say_text(order, *speech, out, err);
}
