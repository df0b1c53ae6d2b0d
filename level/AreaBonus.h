// The guild area bonus: members of a guild listed in the shared area data
// ("AreaPublicRec" in the public space "Pub_AreaSpace") earn a share of their
// unmultiplied experience from NPCs. The area data belongs to other modules;
// this unit only reads it (and creates the empty space when it is missing).
#pragma once

#include <cstdint>
#include <string>

#include "host/IKernel.h"

namespace level {

// Reads "AreaPublicRec" of one public space. Lives for one computation.
class CAreaRecord {
public:
    explicit CAreaRecord(IKernel* kernel) : kernel_(kernel) {}
    // Creates the space when missing, then takes its index. `guild` is a text
    // the kernel returned: creating the space changes the kernel, so then the
    // text is copied into `kept` first and `guild` pointed at the copy.
    void Open(const char16_t*& guild, std::u16string& kept);
    // First row whose guild name (column 3) equals name, or kNoRow.
    uint32_t FindGuildRow(const char16_t* name) const;
    // The bonus rate (column 5) of a row, in tenths of a percent.
    int32_t QueryRate(uint32_t row) const;

private:
    IKernel* kernel_;
    uint32_t spaceIndex_ = kNoRow;
    const char* record_ = "AreaPublicRec";
};

// The bonus for granting `amount` at multiplier `mul`: amount / mul (the
// unmultiplied experience) x rate / 1000, truncated towards zero. 0 when the
// player's guild holds no area, when mul is not positive or not finite, or when the bonus
// does not fit a signed 32-bit int. A negative rate gives a negative bonus.
int32_t ComputeAreaBonus(IKernel* kernel, const ObjectId& player, int32_t amount, float mul);

}  // namespace level
