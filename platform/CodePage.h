// Code pages: conversion between narrow text in a Windows code page and
// UTF-16 (char16_t), on glibc iconv.
//
// Code page numbers: 0 is the process's ANSI code page (936, GBK, unless set
// with SetAnsiCodePage), 65001 UTF-8, 65000 UTF-7, 54936 GB18030, 20127
// ASCII, 28591-28599, 28603 and 28605 ISO-8859-x, any other n the system's
// "CPn" (1252, 932, ...).
// A code page the system does not know is a failure.
//
// UTF-8 is converted by this layer itself; the double-byte code pages 936,
// 932 and 950 through tables learnt once per process from their iconv
// converters (about 2 ms and 192 KiB of static storage each, on first use).
// For the other code pages, converters are opened once per thread and code
// page and kept until the thread ends; nothing is opened per call; those
// without shift states skip iconv's reset and flush. Every function is safe
// to call from any thread. Pure ASCII text in an ASCII-compatible code page
// is copied without the converter.
//
// Conversions work on counted text (a NUL is converted like any other
// character; no terminator is added) and write whole characters only (a
// shifting code page such as UTF-7 may end a cut text inside a shift).
// Characters the target cannot represent become '?' (U+FFFD for UTF-8),
// malformed input bytes U+FFFD: only an unknown code page fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr uint32_t kAnsiCodePage = 0;
constexpr uint32_t kUtf8CodePage = 65001;
constexpr uint32_t kDefaultAnsiCodePage = 936;

enum class ConvertStatus {
    kOk,                  // the whole input was converted
    kInsufficientBuffer,  // the output filled up; `written` units hold what fitted
    kFailed,              // unknown code page; nothing usable was written
};

struct ConvertResult {
    ConvertStatus status;
    size_t written;  // output units (bytes or char16_t), or units needed when measuring
};

// The code page that 0 stands for.
uint32_t AnsiCodePage();
// Makes `codePage` the ANSI code page of the process. False (nothing
// changed) for 0 or a code page the system does not know.
bool SetAnsiCodePage(uint32_t codePage);
// True when text in `codePage` can be converted (0 is the ANSI code page).
bool IsCodePageSupported(uint32_t codePage);
// True when `codePage` is supported and maps the characters 1-127 to
// U+0001-U+007F and back: text made only of them converts unit for unit.
bool KeepsAscii(uint32_t codePage);

// Converts `inBytes` bytes of `in` into at most `outUnits` units of `out`.
ConvertResult NarrowToWide(uint32_t codePage, const char* in, size_t inBytes,
                           char16_t* out, size_t outUnits);
// Converts `inUnits` units of `in` into at most `outBytes` bytes of `out`.
ConvertResult WideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits,
                           char* out, size_t outBytes);

// The units the conversion would write (status kOk), or kFailed.
ConvertResult MeasureNarrowToWide(uint32_t codePage, const char* in, size_t inBytes);
ConvertResult MeasureWideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits);

}  // namespace platform
