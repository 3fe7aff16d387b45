// The Windows console as the console's device.
//
// Keys come from ReadConsoleInputW and are mapped to the same codes the terminal decoder
// delivers on POSIX systems (key_events.hpp). Output goes through WriteConsoleW with
// virtual-terminal processing; where the console does not take escape sequences, each
// sequence console.cpp writes is carried out through the console API instead. The title goes
// through SetConsoleTitleW. The input and output modes, both code pages, the title and the
// colours are saved first and put back on every way out: the destructor, CTRL+C, CTRL+Break,
// closing the window, logging off, and a crash.
//
// With stdin not a console (a pipe or a file), bytes are read as they come and decoded as on
// POSIX systems; with stdout not a console, plain UTF-8 text is written.
#include "platform/terminal.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/windows/console_output.hpp"
#include "platform/windows/key_events.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_api.hpp"

namespace platform {
namespace {

// The console as the program found it, put back by restore_saved_console(), which the
// control handler may run on its own thread while the main thread waits for a key.
struct SavedConsole {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    bool has_input_mode = false;
    bool has_output_mode = false;
    UINT input_code_page = 0;
    UINT output_code_page = 0;
    WORD attributes = 0x07;
    wchar_t title[1024] = {};
    bool has_title = false;
};
SavedConsole saved;
volatile LONG saved_active = 0;

// Whether the console takes escape sequences; set when the Terminal starts.
bool virtual_terminal = false;

void restore_saved_console() {
    if (InterlockedExchange(&saved_active, 0) == 0) return;
    if (saved.has_input_mode) SetConsoleMode(saved.input, saved.input_mode);
    if (saved.has_output_mode) {
        SetConsoleTextAttribute(saved.output, saved.attributes);
        SetConsoleMode(saved.output, saved.output_mode);
    }
    if (saved.input_code_page != 0) SetConsoleCP(saved.input_code_page);
    if (saved.output_code_page != 0) SetConsoleOutputCP(saved.output_code_page);
    if (saved.has_title) SetConsoleTitleW(saved.title);
}

// CTRL+C, CTRL+Break, closing the window, logging off, shutting down: the console is put
// back and the system's own handler ends the program.
BOOL WINAPI on_control(DWORD) {
    restore_saved_console();
    return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    restore_saved_console();
    return EXCEPTION_CONTINUE_SEARCH;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

WindowSize window_size(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return fallback_window_size;
    const WindowSize size{info.srWindow.Right - info.srWindow.Left + 1,
                          info.srWindow.Bottom - info.srWindow.Top + 1};
    return size.width > 0 && size.height > 0 ? size : fallback_window_size;
}

void write_wide(HANDLE output, std::string_view utf8) {
    const std::wstring wide = wide_from_utf8(utf8);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        if (!WriteConsoleW(output, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            return;
        }
        done += written;
    }
}

void write_bytes(HANDLE output, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(output, bytes.data(), chunk, &written, nullptr) || written == 0) return;
        bytes.remove_prefix(written);
    }
}

// The console attribute for a colour number of console.cpp's sequences, on the background
// the program found.
WORD attribute_of(int colour) {
    const WORD background = saved.attributes & 0xF0;
    switch (colour) {
        case 91:
            return background | FOREGROUND_RED | FOREGROUND_INTENSITY;
        case 32:
            return background | FOREGROUND_GREEN;
        case 93:
            return background | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
        default:
            return saved.attributes;
    }
}

// Carries out one piece of output through the console API, for consoles without escape
// sequences. Rows and columns count from the window's top left corner.
void carry_out(HANDLE output, const OutputPiece& piece) {
    using Kind = OutputPiece::Kind;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (piece.kind != Kind::text && !GetConsoleScreenBufferInfo(output, &info)) return;
    const SMALL_RECT window = info.srWindow;
    const auto width = static_cast<DWORD>(window.Right - window.Left + 1);
    DWORD done = 0;
    switch (piece.kind) {
        case Kind::text:
            write_wide(output, piece.text);
            return;
        case Kind::home:
            SetConsoleCursorPosition(output, {window.Left, window.Top});
            return;
        case Kind::move_to:
            SetConsoleCursorPosition(
                output, {static_cast<SHORT>(window.Left + std::max(piece.column, 1) - 1),
                         static_cast<SHORT>(window.Top + std::max(piece.number, 1) - 1)});
            return;
        case Kind::clear_window: {
            const COORD corner{window.Left, window.Top};
            const DWORD cells = width * static_cast<DWORD>(window.Bottom - window.Top + 1);
            FillConsoleOutputCharacterW(output, L' ', cells, corner, &done);
            FillConsoleOutputAttribute(output, info.wAttributes, cells, corner, &done);
            return;
        }
        case Kind::clear_line: {
            const auto cells = static_cast<DWORD>(window.Right + 1 - info.dwCursorPosition.X);
            FillConsoleOutputCharacterW(output, L' ', cells, info.dwCursorPosition, &done);
            FillConsoleOutputAttribute(output, info.wAttributes, cells, info.dwCursorPosition,
                                       &done);
            return;
        }
        case Kind::forward: {
            const auto column = static_cast<SHORT>(
                std::min<int>(info.dwCursorPosition.X + piece.number, window.Right));
            SetConsoleCursorPosition(output, {column, info.dwCursorPosition.Y});
            return;
        }
        case Kind::colour:
            SetConsoleTextAttribute(output, attribute_of(piece.number));
            return;
        case Kind::title:
        case Kind::other:
            return;
    }
}

long long milliseconds_now() {
    return static_cast<long long>(GetTickCount64());
}

// Bytes waiting in a pipe on stdin; 0 when there are none or stdin is no pipe.
DWORD bytes_waiting(HANDLE input) {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return 0;
    return available;
}

}  // namespace

Terminal::Terminal()
    : input_is_terminal_(is_console(GetStdHandle(STD_INPUT_HANDLE))),
      output_is_terminal_(is_console(GetStdHandle(STD_OUTPUT_HANDLE))),
      shows_title_(output_is_terminal_) {
    enter();
    const WindowSize size =
        output_is_terminal_ ? window_size(GetStdHandle(STD_OUTPUT_HANDLE)) : fallback_window_size;
    attach_console(this, size.width, size.height);
}

void Terminal::write(std::string_view bytes) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!output_is_terminal_) return write_bytes(output, bytes);
    std::string passed;  // with escape sequences: everything but the title, in one write
    for (const OutputPiece& piece : split_output(bytes)) {
        if (piece.kind == OutputPiece::Kind::title) {
            if (!passed.empty()) write_wide(output, std::exchange(passed, std::string()));
            SetConsoleTitleW(wide_from_utf8(piece.text).c_str());
        } else if (virtual_terminal) {
            passed += piece.text;
        } else {
            carry_out(output, piece);
        }
    }
    if (!passed.empty()) write_wide(output, passed);
}

// Makes every change to the console, each with its undo step.
void Terminal::enter() {
    saved = SavedConsole{};
    saved.input = GetStdHandle(STD_INPUT_HANDLE);
    saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (input_is_terminal_ && GetConsoleMode(saved.input, &saved.input_mode)) {
        saved.has_input_mode = true;
        // Keys one at a time without echo; CTRL+C still reaches the control handler.
        const DWORD raw =
            (saved.input_mode &
             ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT)) |
            ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
        SetConsoleMode(saved.input, raw);
    }
    if (output_is_terminal_ && GetConsoleMode(saved.output, &saved.output_mode)) {
        saved.has_output_mode = true;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(saved.output, &info)) saved.attributes = info.wAttributes;
        const DWORD base = saved.output_mode | ENABLE_PROCESSED_OUTPUT;
        virtual_terminal = SetConsoleMode(saved.output, base | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                            DISABLE_NEWLINE_AUTO_RETURN) != 0;
        // Without escape sequences, a line that reaches the last column keeps the cursor
        // there, as a terminal does, until console.cpp's own line end follows.
        if (!virtual_terminal) {
            SetConsoleMode(saved.output, base & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
        }
    }
    if (input_is_terminal_ || output_is_terminal_) {
        // UTF-8 for whatever reaches the console as bytes; the program's own text goes
        // through the wide API.
        saved.input_code_page = GetConsoleCP();
        saved.output_code_page = GetConsoleOutputCP();
        SetConsoleCP(CP_UTF8);
        SetConsoleOutputCP(CP_UTF8);
    }
    if (shows_title_) {
        saved.has_title = GetConsoleTitleW(saved.title, std::size(saved.title)) > 0;
    }
    InterlockedExchange(&saved_active, 1);
    undo_.push_back([] { restore_saved_console(); });

    SetConsoleCtrlHandler(on_control, TRUE);
    undo_.push_back([] { SetConsoleCtrlHandler(on_control, FALSE); });
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(on_crash);
    undo_.push_back([previous] { SetUnhandledExceptionFilter(previous); });
}

void Terminal::restore() {
    while (!undo_.empty()) {
        const auto step = std::move(undo_.back());
        undo_.pop_back();
        step();
    }
}

// The window changed size: the model follows and the window is drawn again.
void Terminal::handle_signals() {
    if (!output_is_terminal_) return;
    const WindowSize size = window_size(GetStdHandle(STD_OUTPUT_HANDLE));
    if (size.width != screen().width() || size.height != screen().height()) {
        resize_console(size.width, size.height);
    }
}

unsigned char Terminal::next_key() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    long long escape_deadline = 0;
    for (;;) {
        if (!keys_.empty()) {
            const auto key = static_cast<unsigned char>(keys_.front());
            keys_.erase(0, 1);
            return key;
        }
        if (input_ended_) throw InputClosed{};

        if (input_is_terminal_) {
            INPUT_RECORD records[64];
            DWORD count = 0;
            if (!ReadConsoleInputW(input, records, std::size(records), &count)) {
                input_ended_ = true;
                continue;
            }
            for (DWORD i = 0; i < count; ++i) {
                if (records[i].EventType == KEY_EVENT) {
                    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
                    append_console_key(
                        {k.bKeyDown != 0, k.wRepeatCount, k.wVirtualKeyCode, k.uChar.UnicodeChar},
                        keys_);
                } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
                    handle_signals();
                }
            }
            continue;
        }

        // A pipe or a file: bytes decoded as a terminal's would be, a lone ESC waiting for
        // the rest of its sequence as long as on POSIX systems.
        if (decoder_.waiting() && bytes_waiting(input) == 0) {
            if (milliseconds_now() >= escape_deadline) {
                decoder_.expire(keys_);
            } else {
                Sleep(5);
            }
            continue;
        }
        unsigned char bytes[256];
        DWORD count = 0;
        if (!ReadFile(input, bytes, sizeof bytes, &count, nullptr) || count == 0) {
            decoder_.expire(keys_);
            input_ended_ = true;
            continue;
        }
        for (DWORD i = 0; i < count; ++i) decoder_.feed(bytes[i], keys_);
        if (decoder_.waiting()) {
            escape_deadline = milliseconds_now() + KeyDecoder::escape_timeout_ms;
        }
    }
}

}  // namespace platform
