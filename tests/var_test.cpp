/*
 * Tests the variant value CVar. Each constructor must lay out a data block of value bytes plus
 * terminator bytes. Readers of a non-matching type must give empty defaults, and SetType must keep
 * or release the block depending on the code it is given. Copies, swaps, per-type equality and
 * conversion between narrow and wide text through the code page are also checked. The HugeText
 * helper maps one small memory file many times so that texts longer than 4 GiB exist without that
 * much memory. This lets the size checks of SetString and SetWideStr be reached in a test.
 */
#include "Utility/Var.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A text of more than 4 GiB that costs one MiB of memory: the same small
// memory file mapped 4096 times in a row, then a page of zeros as the
// terminator. Its bytes are all 'a' (wide units all u'\x6161').
class HugeText {
public:
    // kTotal is 2^20 * 4096 = 2^32 bytes, which is one more than the largest 32-bit value.
    static constexpr size_t kChunk = size_t{1} << 20;
    static constexpr size_t kTotal = kChunk * 4096;  // 4 GiB

    // The whole range is reserved first as PROT_NONE, so each later MAP_FIXED placement lands
    // inside one contiguous area. Any failed step leaves base_ null, and Ready reports that.
    HugeText() {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // One page past kTotal is added as a zero-filled terminator. It ends a narrow text with a
        // zero byte and a wide text with a zero unit.
        mapped_ = kTotal + page;
        void* area = ::mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                            -1, 0);
        if (area == MAP_FAILED) return;
        base_ = static_cast<char*>(area);
        // A single 1 MiB memory file is filled with 'a' once. It is then mapped again and again
        // instead of writing 4 GiB.
        const int fd = ::memfd_create("huge-text", 0);
        bool ok = fd >= 0 && ::ftruncate(fd, kChunk) == 0;
        if (ok) {
            const std::string chunk(kChunk, 'a');
            ok = ::pwrite(fd, chunk.data(), kChunk, 0) == static_cast<ssize_t>(kChunk);
        }
        // Each pass maps file offset 0 into the next 1 MiB slot, so all 4096 slots share the same
        // pages. The `ok` guard in the loop condition stops at the first failed mapping.
        for (size_t offset = 0; ok && offset < kTotal; offset += kChunk)
            ok = ::mmap(base_ + offset, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd,
                        0) != MAP_FAILED;
        // Anonymous memory reads as zeros, so this page is the terminator that the Narrow and Wide
        // pointers run into.
        ok = ok && ::mmap(base_ + kTotal, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                          -1, 0) != MAP_FAILED;
        // Closing the descriptor does not undo the shared mappings, which keep the file's pages
        // alive.
        if (fd >= 0) ::close(fd);
        // A failure unmaps the whole reservation, including slots already placed, so the
        // destructor has nothing left to release.
        if (!ok) {
            ::munmap(base_, mapped_);
            base_ = nullptr;
        }
    }
    ~HugeText() {
        if (base_ != nullptr) ::munmap(base_, mapped_);
    }
    HugeText(const HugeText&) = delete;
    HugeText& operator=(const HugeText&) = delete;

    bool Ready() const { return base_ != nullptr; }
    // Texts of `length` bytes or units, ending at the terminator.
    const char* Narrow(size_t length) const { return base_ + kTotal - length; }
    // Both accessors point `length` bytes (Narrow) or 2 * length bytes (Wide) before the
    // terminator. For example, Narrow(3) is base_ + kTotal - 3 and reads as a text of exactly 3
    // characters. Lengths up to kTotal, or kTotal / 2 units for Wide, stay inside the mapping.
    const char16_t* Wide(size_t length) const {
        return reinterpret_cast<const char16_t*>(base_ + kTotal - 2 * length);
    }

private:
    char* base_ = nullptr;
    size_t mapped_ = 0;
};

// Copies exactly GetSize bytes, so embedded zeros and terminators show up in the comparison. A
// value with no block gives an empty string.
std::string Bytes(const CVar& value) {
    const char* data = static_cast<const char*>(value.GetData());
    return data ? std::string(data, value.GetSize()) : std::string();
}

// Builds a value that carries only a raw type code, for codes that have no typed constructor.
CVar OfCode(uint16_t code) {
    CVar value;
    value.SetType(code);
    return value;
}

TEST(VarTest, DataBlocksHoldTheValueAndTerminators) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        CVar value;
        uint16_t type;
        std::string bytes;
    };
    const ObjectId id{0x04030201u, 0x08070605u};
    // Expected blocks follow one pattern: text bytes, padded to an even count, then two zero
    // bytes. This lets the same block also read as wide text. For example, "a" is 1 + 1 pad + 2 =
    // 4 bytes, "abc" is 3 + 1 + 2 = 6 and "abcd" is 4 + 0 + 2 = 6. The object's expected bytes
    // assume a little-endian layout of its two 32-bit halves.
    const Case cases[] = {
        {"empty text", CVar(""), CVAR_STRING, "\0\0"s},
        {"1 character", CVar("a"), CVAR_STRING, "a\0\0\0"s},
        {"3 characters", CVar("abc"), CVAR_STRING, "abc\0\0\0"s},
        {"4 characters", CVar("abcd"), CVAR_STRING, "abcd\0\0"s},
        {"null text", CVar(static_cast<const char*>(nullptr)), CVAR_STRING, "\0\0"s},
        {"wide", CVar(u"ab"), CVAR_WIDESTR, "a\0b\0\0\0"s},
        {"empty wide", CVar(u""), CVAR_WIDESTR, "\0\0"s},
        {"object", CVar(id), CVAR_OBJECT, "\1\2\3\4\5\6\7\x08\0\0"s},
        {"int", CVar(7), CVAR_INT, ""},
        {"type only", CVar(CVAR_STRING), CVAR_STRING, ""},
    };
    // Type, raw bytes and reported size are all checked, so a size that disagrees with the bytes
    // fails even when the text reads back correctly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.GetType(), c.type);
        EXPECT_EQ(Bytes(c.value), c.bytes);
        EXPECT_EQ(c.value.GetSize(), c.bytes.size());
    }
    // Every block reads as narrow and as wide text.
    EXPECT_STREQ(CVar("abc").GetString(), "abc");
    EXPECT_EQ(std::u16string(CVar(u"ab").GetWideStr()), u"ab");
    // The 6-byte block of "abc" read as 16-bit units is 'a''b', 'c''\0', '\0''\0'. So it holds two
    // units before the zero unit.
    EXPECT_EQ(std::char_traits<char16_t>::length(CVar("abc").GetWideStr()), 2u);
    EXPECT_EQ(CVar(id).GetObject(), id);
    // An int value has no block, so every text or object reader returns its empty default instead
    // of reading memory.
    EXPECT_STREQ(CVar(7).GetString(), "");
    EXPECT_EQ(CVar(7).GetWideStr()[0], u'\0');
    EXPECT_TRUE(CVar(7).GetObject().IsNull());
}

// Fault mended: the block size was cut to 32 bits, so a text of 4 GiB got a
// block of a few bytes and was copied past its end.
TEST(VarTest, TextsWhoseBlockDoesNotFitTheSizeFieldAreRefused) {
    HugeText huge;
    // The test stops here if the mappings could not be made.
    ASSERT_TRUE(huge.Ready());
    // 2^32 - 3 is odd, so it pads to 2^32 - 2, and adding 2 terminator bytes gives 2^32, which
    // does not fit in 32 bits. For the wide text, 2^31 units take 2^32 bytes before the
    // terminator.
    const size_t narrowLength = (size_t{1} << 32) - 3;  // block of 2^32 bytes
    const size_t wideLength = size_t{1} << 31;           // block of 2^32 + 2 bytes
    CVar narrow("kept");
    // A refused text returns null and must leave the previous block untouched. "kept" is 4 bytes +
    // 2 = 6, and u"kept" is 8 bytes + 2 = 10.
    EXPECT_EQ(narrow.SetString(huge.Narrow(narrowLength)), nullptr);
    EXPECT_STREQ(narrow.GetString(), "kept");
    EXPECT_EQ(narrow.GetSize(), 6u);
    CVar wide(u"kept");
    EXPECT_EQ(wide.SetWideStr(huge.Wide(wideLength)), nullptr);
    EXPECT_EQ(std::u16string(wide.GetWideStr()), u"kept");
    EXPECT_EQ(wide.GetSize(), 10u);
}

TEST(VarTest, ScalarsReadBackByTheirType) {
    EXPECT_TRUE(CVar(true).GetBool());
    EXPECT_EQ(CVar(-5).GetInt(), -5);
    EXPECT_EQ(CVar(2.5f).GetFloat(), 2.5f);
    EXPECT_EQ(CVar(0.1).GetDouble(), 0.1);
    // The readers do not convert: an int read as float gives 0. A type-only int with no value also
    // reads as 0.
    EXPECT_EQ(CVar(-5).GetFloat(), 0.0f);  // another type reads as 0
    EXPECT_EQ(CVar(CVAR_INT).GetInt(), 0);
}

TEST(VarTest, SetTypeReleasesDataOnlyForScalarTypes) {
    struct Case {
        uint16_t to;
        bool keepsData;
    };
    // These codes are checked one by one. The first four keep the text block, and the rest release
    // it. Codes not listed here are not covered by this test.
    const Case cases[] = {{0, true},  {4, true},  {5, true},  {6, true}, {1, false},
                          {2, false}, {3, false}, {7, false}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("to " + std::to_string(c.to));
        CVar value("abc");
        value.SetType(c.to);
        EXPECT_EQ(value.GetType(), c.to);
        EXPECT_EQ(value.GetData() != nullptr, c.keepsData);
        // Releasing the block clears the data pointer but keeps the old size of 6. GetString then
        // falls back to "".
        EXPECT_EQ(value.GetSize(), 6u);  // kept either way
        EXPECT_STREQ(value.GetString(), c.keepsData ? "abc" : "");
    }
    // A text block is not an object: its size is not 10.
    CVar text("abc");
    text.SetType(CVAR_OBJECT);
    EXPECT_TRUE(text.GetObject().IsNull());
    // Set... replaces the block and leaves the type alone.
    CVar number(3);
    // SetString only swaps the block, so the int that was stored by value still reads as 3 and the
    // type stays CVAR_INT.
    EXPECT_STREQ(number.SetString("xy"), "xy");
    EXPECT_EQ(number.GetType(), CVAR_INT);
    EXPECT_EQ(number.GetInt(), 3);
}

TEST(VarTest, CopiesOwnTheirBlocks) {
    CVar first("first");
    CVar copy(first);
    // A copy gets its own block at a different address, so changing the copy leaves the source
    // text intact.
    EXPECT_NE(copy.GetData(), first.GetData());
    copy.SetString("changed");
    EXPECT_STREQ(first.GetString(), "first");

    CVar assigned(5);
    assigned = first;
    EXPECT_NE(assigned.GetData(), first.GetData());
    EXPECT_TRUE(assigned.Equals(first));
    // Self-assignment must not free the block before reading it. The text must survive.
    assigned = assigned;  // self-assignment keeps the value
    EXPECT_STREQ(assigned.GetString(), "first");

    // The block released by SetType is not read by a copy.
    CVar released("abc");
    released.SetType(CVAR_INT);
    const CVar releasedCopy(released);
    EXPECT_EQ(releasedCopy.GetData(), nullptr);
    // A copy of a released value keeps the size and type but has no block. This shows that the
    // copy goes by the data pointer, not by the size.
    EXPECT_EQ(releasedCopy.GetSize(), 6u);
    EXPECT_EQ(releasedCopy.GetType(), CVAR_INT);
    CVar target("x");
    target = released;
    EXPECT_EQ(target.GetData(), nullptr);

    CVar a(u"wide");
    CVar b(9);
    const void* block = a.GetData();
    // Swap exchanges the block pointers without copying. b now holds a's original block address
    // and a's wide-text type.
    a.Swap(b);
    EXPECT_EQ(a.GetInt(), 9);
    EXPECT_EQ(b.GetData(), block);
    EXPECT_EQ(b.GetType(), CVAR_WIDESTR);
}

TEST(VarTest, EqualsByType) {
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    const ObjectId id{1, 2};
    struct Case {
        const char* what;
        CVar a, b;
        bool equal;
    };
    // Equality needs matching types and then compares by type. Floats compare numerically: +0
    // equals -0 and NaN never equals NaN. A value with no block equals one whose block is empty,
    // such as "" or a null ObjectId. Codes 7 and 8, set without a value, are expected to compare
    // equal and unequal with themselves respectively.
    const Case cases[] = {
        {"none", CVar(), CVar(), true},
        {"code 7", OfCode(7), OfCode(7), true},
        {"code 8", OfCode(8), OfCode(8), false},
        {"bool", CVar(true), CVar(true), true},
        {"bool differs", CVar(true), CVar(false), false},
        {"int", CVar(5), CVar(5), true},
        {"int differs", CVar(5), CVar(6), false},
        {"int and float", CVar(5), CVar(5.0f), false},
        {"float", CVar(1.5f), CVar(1.5f), true},
        {"float zero signs", CVar(0.0f), CVar(-0.0f), true},
        {"float NaN", CVar(nanF), CVar(nanF), false},
        {"double", CVar(1.5), CVar(1.5), true},
        {"double differs", CVar(1.5), CVar(2.5), false},
        {"double NaN", CVar(nanD), CVar(nanD), false},
        {"string", CVar("ab"), CVar("ab"), true},
        {"string differs", CVar("ab"), CVar("abc"), false},
        {"string without data", CVar(CVAR_STRING), CVar(""), true},
        {"string and wide", CVar("ab"), CVar(u"ab"), false},
        {"wide", CVar(u"ab"), CVar(u"ab"), true},
        {"wide differs", CVar(u"ab"), CVar(u"aB"), false},
        {"wide without data", CVar(CVAR_WIDESTR), CVar(u""), true},
        {"object", CVar(id), CVar(id), true},
        {"object differs", CVar(id), CVar(ObjectId{1, 3}), false},
        {"object without data", CVar(CVAR_OBJECT), CVar(ObjectId{}), true},
    };
    // Each pair is compared in both orders, so equality must be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b.Equals(c.a), c.equal) << c.what << " (reversed)";
    }
    const CVar itself(0.25);
    EXPECT_TRUE(itself.Equals(itself));
}

TEST(VarTest, ConvertsBetweenNarrowAndWideThroughTheAnsiCodePage) {
    CVar value(CVAR_STRING);
    // U+4E2D is D6 D0 in the default ANSI code page (GBK).
    EXPECT_STREQ(value.SetStringFromWide(u"a\u4e2d"), "a\xD6\xD0");
    // The conversion keeps the CVAR_STRING type. The 3 result bytes pad to 4 and take 2 terminator
    // bytes, giving a size of 6.
    EXPECT_EQ(value.GetType(), CVAR_STRING);
    EXPECT_EQ(value.GetSize(), 6u);

    CVar wide(CVAR_WIDESTR);
    EXPECT_EQ(std::u16string(wide.SetWideFromString("a\xD6\xD0")), u"a\u4e2d");
    // Two wide units are 4 bytes plus a 2-byte terminator, giving 6. A null source gives an empty
    // wide text.
    EXPECT_EQ(wide.GetSize(), 6u);
    EXPECT_EQ(std::u16string(wide.SetWideFromString(nullptr)), u"");
}

}  // namespace
