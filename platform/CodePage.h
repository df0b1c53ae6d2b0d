// Code pages: conversion between narrow text in a Windows code page and
// UTF-16 (char16_t), converting as the original platform does with no flags:
// the vendor's table of each page, its user-defined areas included, and its
// best fit when narrowing. ICU is the engine.
//
// Code page numbers: 0 is the process's ANSI code page (936, GBK, unless set
// with SetAnsiCodePage). An unknown code page is a failure (kFailed).
//
// Which code pages take which path:
//   65001 (UTF-8)             our own UTF-8 codec (Utf8Codec.h).
//   932, 936, 949, 950        tables generated from ICU's converters when
//                             the library is built (TableCodec.h):
//                             "ibm-943_P15A-2003" with the platform's own
//                             single bytes 0x80, 0xA0, 0xFD-0xFF and its best
//                             fits (Latin-1 letters and signs, U+3094) added
//                             (932), "windows-936-2000",
//                             "windows-949-2000", "windows-950-2000".
//   every other known page    ICU's converter, fallbacks on (IcuCodec.h):
//                             874 and 1250-1258 ("windows-125x"), 54936
//                             (GB18030), 65000 (UTF-7), 20127 (ASCII),
//                             28591-28599, 28603, 28605 (ISO-8859-x), 20866
//                             and 21866 (KOI8), 51932 (EUC-JP), 51949
//                             (EUC-KR), 52936 (HZ), 50220-50222 (ISO-2022-JP),
//                             50225 (ISO-2022-KR) and the IBM DOS and EBCDIC
//                             pages by their numbers (437, 850, 37, 500, ...).
//
// Decoding (narrow to wide):
// - Every defined sequence gives the table's code point.
// - Double-byte pages: a lead byte followed by a byte of the page's trail
//   range is one character, even when the table does not define the pair: one
//   replacement character for both bytes. A lead byte followed by any other
//   byte, or alone at the end of the text, gives one replacement character
//   and the next byte is read afresh. A byte that is neither a character nor
//   a lead byte gives one replacement character. The replacement character is
//   the page's own: U+30FB for 932, '?' (U+003F) for 936, 949 and 950.
// - UTF-8: each byte of a malformed sequence gives U+FFFD (so do encoded
//   surrogates: ED A0 80 gives three).
// - Other pages: each malformed or undefined sequence gives U+FFFD.
//
// Encoding (wide to narrow): the table, then the page's best fit, then '?'
// (one for a surrogate pair, one for a lone surrogate). UTF-8 writes U+FFFD
// (EF BF BD) for a lone surrogate.
//
// Conversions work on counted text (a NUL is converted like any other
// character; no terminator is added) and write whole characters only: a full
// output ends the conversion with kInsufficientBuffer and what fitted (a
// shifting page such as UTF-7 may end a cut text inside a shift).
//
// Every function is safe to call from any thread. Nothing is opened per call
// on the UTF-8 and table paths; ICU's converters for the other pages are
// kept in a process-wide pool. Nothing keeps the library mapped after
// dlclose: no per-thread state with a destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr uint32_t kAnsiCodePage = 0;
constexpr uint32_t kUtf8CodePage = 65001;
constexpr uint32_t kDefaultAnsiCodePage = 936;
// GBK, the page designers' tools of the original platform save text in.
constexpr uint32_t kGbkCodePage = 936;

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
// changed) for 0 or an unknown code page.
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

// Measuring: the units the conversion would write (status kOk), or kFailed.
ConvertResult MeasureNarrowToWide(uint32_t codePage, const char* in, size_t inBytes);
ConvertResult MeasureWideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits);

// The whole conversion as a new string (one pass into a result of the
// longest possible size where that size is small, else measured first);
// empty for an unknown code page.
std::u16string NarrowToWideString(uint32_t codePage, const char* in, size_t inBytes);
std::string WideToNarrowString(uint32_t codePage, const char16_t* in, size_t inUnits);

// Narrow text in `codePage` as UTF-8 (through UTF-16; text that is all
// ASCII in a page that keeps ASCII is copied as it is); empty for an
// unknown code page.
std::string NarrowToUtf8String(uint32_t codePage, const char* in, size_t inBytes);

// True when the bytes are well-formed UTF-8 as the UTF-8 codec reads it (no
// overlong form, encoded surrogate or code point past U+10FFFF).
bool IsWellFormedUtf8(const char* in, size_t inBytes);

}  // namespace platform
