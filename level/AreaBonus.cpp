#include "level/AreaBonus.h"

#include <cmath>
#include <limits>
#include <string>

namespace level {

namespace {

constexpr const char16_t* kAreaSpace = u"Pub_AreaSpace";
constexpr int kGuildNameColumn = 3;
constexpr int kRateColumn = 5;

// Truncates towards zero; 0 for a value that has no signed 32-bit form.
int32_t TruncateToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(truncated);
}

}  // namespace

void CAreaRecord::Open(const char16_t*& guild, std::u16string& kept) {
    if (!kernel_->FindPubSpace(kAreaSpace)) {
        kept = guild;
        guild = kept.c_str();
        kernel_->AddPubSpace(kAreaSpace, true);
    }
    spaceIndex_ = kernel_->GetPubSpaceIndex(kAreaSpace);
}

uint32_t CAreaRecord::FindGuildRow(const char16_t* name) const {
    return kernel_->FindPubRecordRowWideStr(spaceIndex_, record_, kGuildNameColumn, name);
}

int32_t CAreaRecord::QueryRate(uint32_t row) const {
    return kernel_->QueryPubRecordInt(spaceIndex_, record_, row, kRateColumn);
}

int32_t ComputeAreaBonus(IKernel* kernel, const ObjectId& player, int32_t amount, float mul) {
    // The kernel's text is used as it is: the calls until the row lookup only
    // read the kernel, unless the space must be created (Open copies it then).
    const char16_t* guild = kernel->QueryWideStr(player, "GuildName");
    if (guild == nullptr) guild = u"";
    if (!kernel->CheckGuildName(guild)) return 0;

    CAreaRecord area(kernel);
    std::u16string kept;
    area.Open(guild, kept);
    const uint32_t row = area.FindGuildRow(guild);
    if (row == kNoRow) return 0;
    const int32_t rate = area.QueryRate(row);

    // Without a positive, finite multiplier there is no unmultiplied amount.
    if (!(mul > 0.0f) || !std::isfinite(mul)) return 0;
    const float base = static_cast<float>(amount) / mul;
    return TruncateToInt32(static_cast<double>(base) * 0.01 * (rate / 10.0));
}

}  // namespace level
