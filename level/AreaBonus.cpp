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

// A copy of a wide text that is the unit's own: the kernel's pointer lasts
// only until its next call. Guild names are short, so the copy lives in
// place; a longer text goes to the heap.
class WideTextCopy {
public:
    explicit WideTextCopy(const char16_t* text) {
        if (text == nullptr) text = u"";
        for (size_t k = 0; k < kInline; ++k) {
            inline_[k] = text[k];
            if (text[k] == 0) return;
        }
        long_ = text;
        data_ = long_.c_str();
    }
    WideTextCopy(const WideTextCopy&) = delete;
    WideTextCopy& operator=(const WideTextCopy&) = delete;
    const char16_t* c_str() const { return data_; }

private:
    static constexpr size_t kInline = 64;
    char16_t inline_[kInline];
    std::u16string long_;
    const char16_t* data_ = inline_;
};

}  // namespace

void CAreaRecord::Open() {
    if (!kernel_->FindPubSpace(kAreaSpace)) kernel_->AddPubSpace(kAreaSpace, true);
    spaceIndex_ = kernel_->GetPubSpaceIndex(kAreaSpace);
}

uint32_t CAreaRecord::FindGuildRow(const char16_t* name) const {
    return kernel_->FindPubRecordRowWideStr(spaceIndex_, record_, kGuildNameColumn, name);
}

int32_t CAreaRecord::QueryRate(uint32_t row) const {
    return kernel_->QueryPubRecordInt(spaceIndex_, record_, row, kRateColumn);
}

int32_t ComputeAreaBonus(IKernel* kernel, const ObjectId& player, int32_t amount, float mul) {
    const WideTextCopy guild(kernel->QueryWideStr(player, "GuildName"));
    if (!kernel->CheckGuildName(guild.c_str())) return 0;

    CAreaRecord area(kernel);
    area.Open();
    const uint32_t row = area.FindGuildRow(guild.c_str());
    if (row == kNoRow) return 0;
    const int32_t rate = area.QueryRate(row);

    // Without a positive, finite multiplier there is no unmultiplied amount.
    if (!(mul > 0.0f) || !std::isfinite(mul)) return 0;
    const float base = static_cast<float>(amount) / mul;
    return TruncateToInt32(static_cast<double>(base) * 0.01 * (rate / 10.0));
}

}  // namespace level
