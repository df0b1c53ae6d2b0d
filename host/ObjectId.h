// ObjectId: the kernel's 8-byte identifier of a game object.
//
// Two 32-bit unsigned parts, first and second, in memory order. It is copied
// whole and compared whole; the all-zero value stands for "no object".
// Its text form is "%d.%d" (each part printed signed).
#pragma once

#include <cstdint>
#include <type_traits>

struct ObjectId {
    uint32_t first = 0;
    uint32_t second = 0;

    constexpr bool IsNull() const { return first == 0 && second == 0; }
};

constexpr bool operator==(const ObjectId& a, const ObjectId& b) {
    return a.first == b.first && a.second == b.second;
}
constexpr bool operator!=(const ObjectId& a, const ObjectId& b) { return !(a == b); }

static_assert(sizeof(ObjectId) == 8, "ObjectId crosses the host boundary as 8 bytes");
static_assert(std::is_trivially_copyable<ObjectId>::value, "ObjectId is copied as raw bytes");
