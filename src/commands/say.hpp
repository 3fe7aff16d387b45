// say TEXT [--lang en|en-gb|en-us|pl] [--wav FILE]: a text said aloud by the system's
// synthesiser, as learn says its words, or written to a WAV file, so that scripts and tests
// can hear what learn would say.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/speech.hpp"

struct SayOrder {
    std::string text;  // UTF-8
    platform::Voice voice = platform::Voice::english_british;
    std::optional<std::string> wav;  // the file (UTF-8 name) to write instead of speaking
};

// The voice --lang names: en (English as spoken in Britain), en-gb, en-us or pl; nothing for
// any other name.
std::optional<platform::Voice> voice_named(std::string_view name);

// Says the text and returns once it has been said, or writes the WAV file (16-bit PCM,
// replaced whole). False, with the reason on `err`, when the text cannot be said: no voice
// for the language, no synthesiser, nothing to play on, a file that cannot be written.
bool say_text(const SayOrder& order, std::ostream& out, std::ostream& err);

// The same through `speech`.
bool say_text(const SayOrder& order, platform::Speech& speech, std::ostream& out,
              std::ostream& err);
