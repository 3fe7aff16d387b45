// The synthesiser on Windows: SAPI 5 (ISpVoice, through COM) with the system's own voices,
// chosen by their language; a part of the system, so nothing ships beside the program.
#include "platform/speech_engine.hpp"

#include "platform/windows/windows_api.hpp"
// windows_api.hpp first: the headers below build on it.
#include <mmsystem.h>
#include <objbase.h>
#include <objidl.h>
#include <sapi.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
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

// The languages a voice may have, as SAPI writes them (hexadecimal language ids), the best
// first: for English, the other English when the one asked for is missing.
constexpr const wchar_t* british[] = {L"Language=809",  L"Language=409",  L"Language=C09",
                                      L"Language=1009", L"Language=1409", L"Language=1809",
                                      L"Language=4009"};
constexpr const wchar_t* american[] = {L"Language=409", L"Language=809",  L"Language=1009",
                                       L"Language=C09", L"Language=1409", L"Language=1809",
                                       L"Language=4009"};
constexpr const wchar_t* polish[] = {L"Language=415"};

std::span<const wchar_t* const> languages_of(Voice voice) {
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

// The first installed voice of one of `languages`.
Com<ISpObjectToken> voice_of(std::span<const wchar_t* const> languages) {
    Com<ISpObjectTokenCategory> category;
    Com<ISpObjectToken> found;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                IID_ISpObjectTokenCategory, category.made())) ||
        FAILED(category->SetId(SPCAT_VOICES, FALSE))) {
        return found;
    }
    for (const wchar_t* language : languages) {
        Com<IEnumSpObjectTokens> voices;
        ULONG count = 0;
        if (SUCCEEDED(category->EnumTokens(language, nullptr, voices.taken())) && voices &&
            SUCCEEDED(voices->GetCount(&count)) && count > 0 &&
            voices->Next(1, found.taken(), nullptr) == S_OK) {
            return found;
        }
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
        for (const Voice voice : {Voice::english_british, Voice::english_american, Voice::polish}) {
            voices_[index_of(voice)] = voice_of(languages_of(voice));
        }
        sound_ = waveOutGetNumDevs() > 0;
    }

    ~SapiEngine() override { cut(); }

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

std::string_view speech_remedy(SpeechState state) {
    switch (state) {
        case SpeechState::no_synthesiser:
            return "Windows nie daje syntezatora mowy SAPI 5"_cp852;
        case SpeechState::no_voice:
            return "głos można dodać w Ustawieniach systemu: Czas i język, Mowa"_cp852;
        case SpeechState::no_sound_device:
            return "system nie ma urządzenia dźwiękowego"_cp852;
        case SpeechState::not_built_in:
        case SpeechState::starting:
        case SpeechState::ready:
        case SpeechState::busy:
            break;
    }
    return {};
}

}  // namespace platform
