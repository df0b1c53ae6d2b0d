// Variant lists: CVarList against its physical floor, a fixed array of the
// same entries, and against the lists a game developer would otherwise reach
// for: a std::vector of a std::variant that reserves the exact count first
// (its best case), and a boost::container::small_vector of the same variant
// with 8 inline entries.
//
// Each iteration builds a list the way the module builds its lists (one add
// per value, the count not announced: CVarList has no reserve), hands it to a
// reader that cannot be inlined and reads every entry by index and type
// through the list's own type, and destroys it.
//
// Two more kinds of rows carry no goal: StdVector does not reserve (the
// comparison of older tables, kept as a footnote), and OursViaIVarList reads
// through IVarList as a host does (the price of the virtual interface, which
// every implementation of the binary contract pays alike).
//
// Names: VarList/<workload>/<Ours|Fixed|StdVectorReserved|SmallVector|
// StdVector|OursViaIVarList>.
#include <benchmark/benchmark.h>

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "Utility/VarList.h"
#include "bench/support/AllocationTally.h"

namespace {

using Var = std::variant<int32_t, int64_t, float, std::string, std::u16string, ObjectId,
                         std::vector<uint8_t>>;
using StdList = std::vector<Var>;
using SmallList = boost::container::small_vector<Var, 8>;

// ---- Adding, the same calls for every list -----------------------------------

void AddInt(CVarList& list, int32_t value) { list.AddInt(value); }
void AddFloat(CVarList& list, float value) { list.AddFloat(value); }
void AddString(CVarList& list, const char* value) { list.AddString(value); }
void AddObject(CVarList& list, const ObjectId& value) { list.AddObject(value); }

template <typename List>
void AddInt(List& list, int32_t value) { list.emplace_back(std::in_place_type<int32_t>, value); }
template <typename List>
void AddFloat(List& list, float value) { list.emplace_back(std::in_place_type<float>, value); }
template <typename List>
void AddString(List& list, const char* value) {
    list.emplace_back(std::in_place_type<std::string>, value);
}
template <typename List>
void AddObject(List& list, const ObjectId& value) {
    list.emplace_back(std::in_place_type<ObjectId>, value);
}

// Only the std::vector wrapped in Reserved announces its count.
struct ReservedList : StdList {
    using StdList::StdList;
};
void Reserve(ReservedList& list, size_t count) { list.reserve(count); }
template <typename List>
void Reserve(List&, size_t) {}

// The floor: the entries written into a fixed array on the stack, the texts
// copied into a fixed block beside them, both sized for the largest workload
// and never initialised. No growth, no capacity check, nothing to free: what
// any list holding copies of these values must at least do. Its reads keep
// the contract every list reader relies on (an index past the end or an
// entry of another type gives the default), so they are checked as
// CVarList's are.
class FixedList {
public:
    static constexpr size_t kEntries = 40;
    static constexpr size_t kText = 512;

    uint64_t GetCount() const { return count_; }
    int GetType(uint64_t i) const { return i < count_ ? entries_[i].type : VTYPE_NONE; }
    int32_t IntVal(uint64_t i) const { return Is(i, VTYPE_INT) ? entries_[i].i : 0; }
    int64_t Int64Val(uint64_t i) const { return Is(i, VTYPE_INT64) ? entries_[i].l : 0; }
    float FloatVal(uint64_t i) const { return Is(i, VTYPE_FLOAT) ? entries_[i].f : 0.0f; }
    const char* StringVal(uint64_t i) const {
        return Is(i, VTYPE_STRING) ? text_ + entries_[i].text : "";
    }
    const char16_t* WideStrVal(uint64_t) const { return u""; }
    ObjectId ObjectVal(uint64_t i) const {
        return Is(i, VTYPE_OBJECT) ? ObjectId{entries_[i].object[0], entries_[i].object[1]}
                                   : ObjectId{};
    }
    const void* UserDataVal(uint64_t, uint64_t& size) const {
        size = 0;
        return nullptr;
    }

    void Int(int32_t value) { Push(VTYPE_INT).i = value; }
    void Float(float value) { Push(VTYPE_FLOAT).f = value; }
    void Object(const ObjectId& value) { std::memcpy(Push(VTYPE_OBJECT).object, &value, sizeof value); }
    void String(const char* value) {
        const size_t size = std::strlen(value) + 1;
        std::memcpy(text_ + used_, value, size);
        Push(VTYPE_STRING).text = static_cast<uint32_t>(used_);
        used_ += size;
    }

private:
    struct Entry {
        int type;
        union {
            int32_t i;
            int64_t l;
            float f;
            uint32_t text;
            uint32_t object[2];
        };
    };
    bool Is(uint64_t i, int type) const { return i < count_ && entries_[i].type == type; }
    Entry& Push(int type) {
        Entry& entry = entries_[count_++];
        entry.type = type;
        return entry;
    }

    Entry entries_[kEntries];  // left uninitialised: only written entries are read
    char text_[kText];
    size_t count_ = 0;
    size_t used_ = 0;
};

void AddInt(FixedList& list, int32_t value) { list.Int(value); }
void AddFloat(FixedList& list, float value) { list.Float(value); }
void AddString(FixedList& list, const char* value) { list.String(value); }
void AddObject(FixedList& list, const ObjectId& value) { list.Object(value); }

// ---- Reading back, as the receiver of a list does ------------------------------

// Every value is touched: ints and floats summed, the first unit of a text,
// the first part of an object, the size of user data. Through CVarList the
// calls are direct (the class is final); through IVarList they are virtual.
template <typename List>
int64_t ReadEntries(const List& list) {
    int64_t sum = 0;
    const uint64_t count = list.GetCount();
    for (uint64_t i = 0; i < count; ++i) {
        switch (list.GetType(i)) {
        case VTYPE_INT: sum += list.IntVal(i); break;
        case VTYPE_INT64: sum += list.Int64Val(i); break;
        case VTYPE_FLOAT: sum += static_cast<int64_t>(list.FloatVal(i)); break;
        case VTYPE_STRING: sum += static_cast<unsigned char>(list.StringVal(i)[0]); break;
        case VTYPE_WIDESTR: sum += list.WideStrVal(i)[0]; break;
        case VTYPE_OBJECT: sum += list.ObjectVal(i).first; break;
        case VTYPE_USERDATA: {
            uint64_t size = 0;
            list.UserDataVal(i, size);
            sum += static_cast<int64_t>(size);
            break;
        }
        default: break;
        }
    }
    return sum;
}

__attribute__((noinline)) int64_t ReadBack(const CVarList& list) { return ReadEntries(list); }
__attribute__((noinline)) int64_t ReadBack(const FixedList& list) { return ReadEntries(list); }
__attribute__((noinline)) int64_t ReadThroughInterface(const IVarList& list) {
    return ReadEntries(list);
}

struct ReadEntry {
    int64_t operator()(int32_t v) const { return v; }
    int64_t operator()(int64_t v) const { return v; }
    int64_t operator()(float v) const { return static_cast<int64_t>(v); }
    int64_t operator()(const std::string& v) const { return static_cast<unsigned char>(v.c_str()[0]); }
    int64_t operator()(const std::u16string& v) const { return v.c_str()[0]; }
    int64_t operator()(const ObjectId& v) const { return v.first; }
    int64_t operator()(const std::vector<uint8_t>& v) const { return static_cast<int64_t>(v.size()); }
};

template <typename List>
int64_t ReadVariants(const List& list) {
    int64_t sum = 0;
    for (const Var& value : list) sum += std::visit(ReadEntry{}, value);
    return sum;
}

__attribute__((noinline)) int64_t ReadBack(const StdList& list) { return ReadVariants(list); }
__attribute__((noinline)) int64_t ReadBack(const SmallList& list) { return ReadVariants(list); }
__attribute__((noinline)) int64_t ReadBack(const ReservedList& list) { return ReadVariants(list); }

// ---- Workloads -------------------------------------------------------------------

// Inputs the compiler cannot see through: read from memory each iteration.
struct Inputs {
    int32_t reason = 0;
    int32_t amount = 112;
    int32_t oldLevel = 7;
    int32_t newLevel = 8;
    float mul = 1.5f;
    ObjectId player{17, 1};
    const char* guild = "Wolves";
    const char* item = "Blackrock";
};

// The names of a player's saved properties, as an object snapshot lists them.
const char* const kPropertyNames[20] = {
    "Name",      "Level",    "PlayerExp", "PlayerUpgradeExp", "ExpDiscountValue",
    "AddExpMulNpc", "AddExpMulTask", "AddExpMulActivity", "GuildName", "CanAddExp",
    "Nation",    "Job",      "Sex",       "HP",               "MaxHP",
    "MP",        "MaxMP",    "Gold",      "BindGold",         "VipLevel",
};

// [175, reason, amount]: the command after a grant.
template <typename List>
void BuildExpGranted(List& list, const Inputs& in) {
    Reserve(list, 3);
    AddInt(list, 175);
    AddInt(list, in.reason);
    AddInt(list, in.amount);
}

// [50, old, new, delta, reason]: the command after a level change.
template <typename List>
void BuildLevelChanged(List& list, const Inputs& in) {
    Reserve(list, 5);
    AddInt(list, 50);
    AddInt(list, in.oldLevel);
    AddInt(list, in.newLevel);
    AddInt(list, in.amount);
    AddInt(list, in.reason);
}

// [amount, mul]: the "2004" message.
template <typename List>
void BuildGrantMessage(List& list, const Inputs& in) {
    Reserve(list, 2);
    AddInt(list, in.amount);
    AddFloat(list, in.mul);
}

// Six mixed entries: two short texts and an object among numbers.
template <typename List>
void BuildMixed6(List& list, const Inputs& in) {
    Reserve(list, 6);
    AddInt(list, 17016);
    AddString(list, in.guild);
    AddObject(list, in.player);
    AddString(list, in.item);
    AddInt(list, in.amount);
    AddFloat(list, in.mul);
}

// Eight entries, the inline limit: the six above, a third text and an int.
template <typename List>
void BuildMixed8(List& list, const Inputs& in) {
    Reserve(list, 8);
    BuildMixed6(list, in);
    AddString(list, kPropertyNames[2]);
    AddInt(list, in.newLevel);
}

// Forty entries: twenty property names with their values; past both inline
// limits of CVarList (8 entries, 64 bytes of text).
template <typename List>
void BuildSnapshot40(List& list, const Inputs& in) {
    Reserve(list, 40);
    for (int k = 0; k < 20; ++k) {
        AddString(list, kPropertyNames[k]);
        AddInt(list, in.amount + k);
    }
}

template <typename List, void (*Build)(List&, const Inputs&)>
void BM_Build(benchmark::State& state) {
    Inputs in;
    bench::AllocationTally tally(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&in);
        List list;
        Build(list, in);
        benchmark::DoNotOptimize(ReadBack(list));
    }
}

// A copy of a list the host handed in: through IVarList for CVarList (the
// host's list is a CVarList of its own), the copy constructor for the others.
template <typename List>
void BM_CopyHostList(benchmark::State& state) {
    Inputs in;
    List source;
    BuildMixed6(source, in);
    bench::AllocationTally tally(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&source);
        List copy(source);
        benchmark::DoNotOptimize(ReadBack(copy));
    }
}

template <>
void BM_CopyHostList<CVarList>(benchmark::State& state) {
    Inputs in;
    CVarList hostList;
    BuildMixed6(hostList, in);
    const IVarList& source = hostList;
    bench::AllocationTally tally(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&source);
        CVarList copy(source);
        benchmark::DoNotOptimize(ReadBack(copy));
    }
}

#define VARLIST_WORKLOAD(Workload)                                                       \
    BENCHMARK(BM_Build<CVarList, Build##Workload<CVarList>>)->Name("VarList/" #Workload "/Ours"); \
    BENCHMARK(BM_Build<FixedList, Build##Workload<FixedList>>)->Name("VarList/" #Workload "/Fixed"); \
    BENCHMARK(BM_Build<StdList, Build##Workload<StdList>>)                               \
        ->Name("VarList/" #Workload "/StdVector");                                       \
    BENCHMARK(BM_Build<SmallList, Build##Workload<SmallList>>)                           \
        ->Name("VarList/" #Workload "/SmallVector");                                     \
    BENCHMARK(BM_Build<ReservedList, Build##Workload<ReservedList>>)                     \
        ->Name("VarList/" #Workload "/StdVectorReserved");

VARLIST_WORKLOAD(ExpGranted)
VARLIST_WORKLOAD(LevelChanged)
VARLIST_WORKLOAD(GrantMessage)
VARLIST_WORKLOAD(Mixed6)
VARLIST_WORKLOAD(Mixed8)
VARLIST_WORKLOAD(Snapshot40)

void BM_Mixed6ViaInterface(benchmark::State& state) {
    Inputs in;
    bench::AllocationTally tally(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&in);
        CVarList list;
        BuildMixed6(list, in);
        benchmark::DoNotOptimize(ReadThroughInterface(list));
    }
}
BENCHMARK(BM_Mixed6ViaInterface)->Name("VarList/Mixed6/OursViaIVarList");

BENCHMARK(BM_CopyHostList<CVarList>)->Name("VarList/CopyHostList/Ours");
BENCHMARK(BM_CopyHostList<StdList>)->Name("VarList/CopyHostList/StdVector");
BENCHMARK(BM_CopyHostList<SmallList>)->Name("VarList/CopyHostList/SmallVector");

}  // namespace
