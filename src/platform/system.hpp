// What differs between the systems the program is built for, for the portable code.
#pragma once

// Marks a function taking a printf format as argument `format_index`, its values from
// `first_value` on, so the compiler checks each call. MinGW's C++ runtime formats as the
// GNU library does (%zu, %lld), not as Microsoft's printf.
#if defined(_WIN32)
#define TRELVIK_PRINTF_FORMAT(format_index, first_value) \
    __attribute__((format(gnu_printf, format_index, first_value)))
#else
#define TRELVIK_PRINTF_FORMAT(format_index, first_value) \
    __attribute__((format(printf, format_index, first_value)))
#endif

// The folder separator of the system's own paths.
#if defined(_WIN32)
inline constexpr char native_folder_separator = '\\';
#else
inline constexpr char native_folder_separator = '/';
#endif
