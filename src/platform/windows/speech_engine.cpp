// The synthesiser on Windows: SAPI 5 (ISpVoice, through COM) with the system's own voices,
// chosen by their language; a part of the system, so nothing ships beside the program.
#include "platform/speech_engine.hpp"

#include "platform/windows/windows_api.hpp"
// windows_api.hpp first: the headers below build on it.
#include <mmsystem.h>
#include <objbase.h>
#include <objidl.h>
#include <sapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp852.hpp"
#include "platform/windows/wide_text.hpp"

namespace platform {
namespace {

// The format in which a stream takes samples, SPDFID_WaveFormatEx, which MinGW declares but
// no library of it defines.
constexpr GUID wave_format_id = {
    0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

constexpr DWORD samples_per_second = 22050;

// A COM interface, released on every path out.
template <typename Interface>
class Com {
  public:
    Com() = default;
    ~Com() { reset(); }
    Com(Com&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    Com& operator=(Com&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;

    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // Where a call that makes the object puts it.
    void** made() {
        reset();
        return reinterpret_cast<void**>(&pointer_);
    }
    Interface** taken() {
        reset();
        return &pointer_;
    }
    void reset() {
        if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
    }
    // Another reference to the same object.
    Com share() const {
        Com other;
        if (pointer_ != nullptr) {
            pointer_->AddRef();
            other.pointer_ = pointer_;
        }
        return other;
    }

  private:
    Interface* pointer_ = nullptr;
};

// COM for the thread that loads the engine, for as long as the engine lives.
class ComThread {
  public:
    ComThread() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComThread() {
        if (started_) CoUninitialize();
    }
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;
    bool started() const { return started_; }

  private:
    bool started_;
};

// The languages a voice may speak, as SAPI names them (hexadecimal language ids), the best
// first: for English, another English when the one asked for is missing.
constexpr std::wstring_view british[] = {L"809",  L"409",  L"c09", L"1009",
                                         L"1409", L"1809", L"4009"};
constexpr std::wstring_view american[] = {L"409",  L"809",  L"1009", L"c09",
                                          L"1409", L"1809", L"4009"};
constexpr std::wstring_view polish[] = {L"415"};

std::span<const std::wstring_view> languages_of(Voice voice) {
    switch (voice) {
        case Voice::english_british:
            return british;
        case Voice::english_american:
            return american;
        case Voice::polish:
            break;
    }
    return polish;
}

// An installed voice and the languages it speaks: its "Language" attribute, ids separated by
// ';' ("809;9").
struct InstalledVoice {
    Com<ISpObjectToken> token;
    std::wstring languages;

    bool speaks(std::wstring_view language) const {
        std::wstring_view rest = languages;
        while (!rest.empty()) {
            const auto end = std::min(rest.find(L';'), rest.size());
            const std::wstring_view id = rest.substr(0, end);
            if (id.size() == language.size() &&
                std::equal(id.begin(), id.end(), language.begin(), [](wchar_t a, wchar_t b) {
                    return std::towlower(a) == std::towlower(b);
                })) {
                return true;
            }
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        return false;
    }
};

// The voices installed. Their languages are read here rather than asked of the search for
// tokens, which some SAPI versions (wine's) answer with every voice.
std::vector<InstalledVoice> installed_voices() {
    std::vector<InstalledVoice> found;
    Com<ISpObjectTokenCategory> category;
    Com<IEnumSpObjectTokens> voices;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                IID_ISpObjectTokenCategory, category.made())) ||
        FAILED(category->SetId(SPCAT_VOICES, FALSE)) ||
        FAILED(category->EnumTokens(nullptr, nullptr, voices.taken())) || !voices) {
        return found;
    }
    for (;;) {
        InstalledVoice voice;
        if (voices->Next(1, voice.token.taken(), nullptr) != S_OK) break;
        Com<ISpDataKey> attributes;
        wchar_t* languages = nullptr;
        if (SUCCEEDED(voice.token->OpenKey(L"Attributes", attributes.taken())) &&
            SUCCEEDED(attributes->GetStringValue(L"Language", &languages))) {
            voice.languages = languages;
            CoTaskMemFree(languages);
        }
        found.push_back(std::move(voice));
    }
    return found;
}

class SapiEngine final : public SpeechEngine {
  public:
    SapiEngine() {
        if (!com_.started() || FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL,
                                                       IID_ISpVoice, speaker_.made()))) {
            return;
        }
        const std::vector<InstalledVoice> installed = installed_voices();
        for (const Voice voice : {Voice::english_british, Voice::english_american, Voice::polish}) {
            voices_[index_of(voice)] = best_voice(installed, languages_of(voice));
        }
        // Asked only of a system with a voice: wine's sound drivers complain on the terminal
        // of a host without a sound card.
        const bool any_voice = std::any_of(voices_.begin(), voices_.end(),
                                           [](const auto& voice) { return bool(voice); });
        sound_ = any_voice && waveOutGetNumDevs() > 0;
    }

    SapiEngine(const SapiEngine&) = delete;
    SapiEngine& operator=(const SapiEngine&) = delete;

    SpeechState state(Voice voice) override {
        if (const auto problem = voice_problem(voice)) return *problem;
        return sound_ ? SpeechState::ready : SpeechState::no_sound_device;
    }

    SpeechState play(const std::string& text, Voice voice) override {
        const SpeechState now = state(voice);
        if (now != SpeechState::ready) return now;
        cut();
        if (FAILED(speaker_->SetVoice(voices_[index_of(voice)].get()))) {
            return SpeechState::no_voice;
        }
        const std::wstring wide = wide_from_utf8(text);
        if (FAILED(speaker_->Speak(wide.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr))) {
            return SpeechState::no_sound_device;
        }
        return SpeechState::ready;
    }

    void cut() override {
        if (speaker_) speaker_->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
    }

    void wait_played(std::chrono::milliseconds limit) override {
        if (speaker_) speaker_->WaitUntilDone(static_cast<ULONG>(limit.count()));
    }

    std::variant<SpeechSamples, SpeechState> samples(const std::string& text,
                                                     Voice voice) override {
        if (const auto problem = voice_problem(voice)) return *problem;
        Com<IStream> memory;
        Com<ISpStream> stream;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = samples_per_second;
        format.wBitsPerSample = 16;
        format.nBlockAlign = format.nChannels * format.wBitsPerSample / 8;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.taken())) ||
            FAILED(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream,
                                    stream.made())) ||
            FAILED(stream->SetBaseStream(memory.get(), wave_format_id, &format))) {
            return SpeechState::no_synthesiser;
        }
        cut();
        const std::wstring wide = wide_from_utf8(text);
        const bool spoken = SUCCEEDED(speaker_->SetOutput(stream.get(), TRUE)) &&
                            SUCCEEDED(speaker_->SetVoice(voices_[index_of(voice)].get())) &&
                            SUCCEEDED(speaker_->Speak(wide.c_str(), SPF_IS_NOT_XML, nullptr));
        speaker_->SetOutput(nullptr, TRUE);  // the sound device again
        if (!spoken) return SpeechState::no_synthesiser;
        return read_samples(*memory.get());
    }

  private:
    static std::size_t index_of(Voice voice) { return static_cast<std::size_t>(voice); }

    // The first voice that speaks the first of `languages` any voice speaks.
    static Com<ISpObjectToken> best_voice(const std::vector<InstalledVoice>& installed,
                                          std::span<const std::wstring_view> languages) {
        for (const auto language : languages) {
            for (const auto& voice : installed) {
                if (voice.speaks(language)) return voice.token.share();
            }
        }
        return {};
    }

    std::optional<SpeechState> voice_problem(Voice voice) const {
        if (!speaker_) return SpeechState::no_synthesiser;
        if (!voices_[index_of(voice)]) return SpeechState::no_voice;
        return std::nullopt;
    }

    // The samples a synthesis left in `memory`.
    static std::variant<SpeechSamples, SpeechState> read_samples(IStream& memory) {
        ULARGE_INTEGER end{};
        if (FAILED(memory.Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end)) ||
            FAILED(memory.Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)) ||
            end.QuadPart > ULONG(-1)) {
            return SpeechState::no_synthesiser;
        }
        std::vector<char> bytes(static_cast<std::size_t>(end.QuadPart));
        ULONG read = 0;
        if (!bytes.empty() &&
            FAILED(memory.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read))) {
            return SpeechState::no_synthesiser;
        }
        SpeechSamples made{static_cast<int>(samples_per_second), {}};
        made.samples.resize(read / 2);
        std::memcpy(made.samples.data(), bytes.data(), made.samples.size() * 2);
        return made;
    }

    ComThread com_;  // first: COM outlives every interface below
    Com<ISpVoice> speaker_;
    std::array<Com<ISpObjectToken>, 3> voices_;
    bool sound_ = false;
};

}  // namespace

std::unique_ptr<SpeechEngine> load_speech_engine() {
    return std::make_unique<SapiEngine>();
}

const SpeechRemedies speech_remedies{
    .no_synthesiser = "Windows nie daje syntezatora mowy SAPI 5"_cp852,
    .no_voice = "głos można dodać w Ustawieniach systemu: Czas i język, Mowa"_cp852,
    .no_sound_device = "system nie ma urządzenia dźwiękowego"_cp852,
};

}  // namespace platform
