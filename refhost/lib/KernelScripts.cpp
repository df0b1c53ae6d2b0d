// The kernel's script operations, script-call contexts, and date and time.
#include <cmath>
#include <ctime>

#include "refhost/lib/KernelImpl.h"
#include "refhost/lib/ScriptEngine.h"

namespace refhost {

// Connects the kernel's script interface to a script engine and supplies the date and time
// functions. Script declarations, loads, lookups and runs are forwarded to scripts_, and most of
// them are noted in calls_. CallFunction runs a function registered with DeclareFunction, passing
// it a ListCallContext over an argument list. That function answers through the IScriptContext
// accessors below, which cast every context to ScriptCallContext and add results to it. Dates are
// whole days since 1970-01-01 and times are fractions of a day, both carried as floats, and clock_
// can replace the local system clock.
IKernel* ScriptCallContext::GetKernel() { return &kernel_; }

namespace {

// A declared function called from C++: arguments from a list.
class ListCallContext final : public ScriptCallContext {
public:
    // Only a reference to args is kept, so the list must outlive the context; CallFunction keeps
    // both on its stack for the whole call.
    ListCallContext(Kernel& kernel, const IVarList& args) : ScriptCallContext(kernel), args_(args) {}
    int ArgCount() const override { return static_cast<int>(args_.GetCount()); }
    // Arguments are numbered from 1, as ArgIsInt also assumes: index 1 reads list entry 0, and an
    // index below 1 yields an empty Value.
    Value Arg(int index) const override {
        if (index < 1) return Value();
        return Value::FromList(args_, static_cast<uint64_t>(index - 1));
    }
    bool ArgIsInt(int index) const override {
        return index >= 1 && static_cast<uint64_t>(index) <= args_.GetCount() &&
               args_.GetType(index - 1) == VTYPE_INT;
    }

private:
    const IVarList& args_;
};

// Every IScriptContext reaching the kernel accessors is taken to be a ScriptCallContext;
// static_cast does no check, so a context of any other type would be misread.
ScriptCallContext* AsCall(IScriptContext* context) {
    return static_cast<ScriptCallContext*>(context);
}

}  // namespace

// ---- Scripts --------------------------------------------------------------------

bool Kernel::DeclareFunction(const char* name, ScriptFunction func) {
    calls_.Add("DeclareFunction", name);
    return scripts_->Declare(name, func);
}

bool Kernel::LoadScript(const char* file) {
    calls_.Add("LoadScript", file);
    return scripts_->Load(file);
}

bool Kernel::FindScript(const char* file) {
    calls_.Add("FindScript", file);
    return scripts_->IsLoaded(file);
}

bool Kernel::FindScriptFunc(const char* file, const char* function) {
    calls_.Add("FindScriptFunc", file, function);
    return scripts_->HasFunction(file, function);
}

bool Kernel::RunScript(const char* file, const char* function, const IVarList& args,
                       int resultCount, IVarList* results) {
    calls_.Add("RunScript", file, function, args);
    transcript_.RecordRunScript(file, function, args);
    return scripts_->Run(file, function, args, resultCount, results);
}

bool Kernel::CallFunction(const char* name, const IVarList& args, IVarList* results) {
    // Only functions registered by DeclareFunction are found; an unknown name returns false before
    // any context is built.
    ScriptFunction func = scripts_->FindDeclared(name);
    if (func == nullptr) return false;
    ListCallContext context(*this, args);
    // The function runs synchronously and reports back only through the results it adds to the
    // context, for example via ReturnBool and ReturnInt.
    func(&context);
    if (results != nullptr) {
        for (const Value& value : context.Results()) {
            // Bools go out as the ints 0 or 1, so a caller reading results sees ReturnBool(true)
            // as int 1; other types are appended as they are.
            if (value.type == VTYPE_BOOL) {
                results->AddInt(static_cast<int32_t>(value.i));
            } else {
                value.AppendTo(*results);
            }
        }
    }
    // True means only that the function was found and ran; with a null results list the results
    // are simply not read.
    return true;
}

bool Kernel::RunLua(const std::string& code, IVarList* results, const std::string& chunkName) {
    return scripts_->RunChunk(code, chunkName, results, nullptr);
}

bool Kernel::LoadScriptText(const char* file, const std::string& code) {
    return scripts_->LoadText(file, code);
}

// ---- Script-call context --------------------------------------------------------

void Kernel::ScriptError(IScriptContext* context, const char* message) {
    // The context is not used: the message is only noted in calls_ and in the transcript.
    calls_.Add("ScriptError", message);
    (void)context;
    transcript_.RecordText(EventKind::ScriptError, message);
}

int Kernel::GetArgCount(IScriptContext* context) {
    calls_.Add("GetArgCount");
    // A null context counts as a call with no arguments.
    return context == nullptr ? 0 : AsCall(context)->ArgCount();
}

bool Kernel::IsArgInt(IScriptContext* context, int index) {
    calls_.Add("IsArgInt", index);
    return context != nullptr && AsCall(context)->ArgIsInt(index);
}

bool Kernel::IsArgObject(IScriptContext* context, int index) {
    calls_.Add("IsArgObject", index);
    return context != nullptr && AsCall(context)->Arg(index).type == VTYPE_OBJECT;
}

int32_t Kernel::ArgInt(IScriptContext* context, int index) {
    calls_.Add("ArgInt", index);
    // Returns 0 both for a real zero and for a missing or non-int argument, so a function needing
    // the difference calls IsArgInt first.
    if (context == nullptr || !AsCall(context)->ArgIsInt(index)) return 0;
    return AsCall(context)->Arg(index).AsInt();
}

ObjectId Kernel::ArgObject(IScriptContext* context, int index) {
    calls_.Add("ArgObject", index);
    if (context == nullptr) return ObjectId();
    const Value value = AsCall(context)->Arg(index);
    return value.type == VTYPE_OBJECT ? value.o : ObjectId();
}

void Kernel::ReturnBool(IScriptContext* context, bool value) {
    calls_.Add("ReturnBool", value);
    if (context == nullptr) return;
    Value result;
    // Stored as VTYPE_BOOL with i set to 1 or 0; CallFunction turns it into an int on the way out.
    result.type = VTYPE_BOOL;
    result.i = value ? 1 : 0;
    AsCall(context)->AddResult(result);
}

void Kernel::ReturnInt(IScriptContext* context, int32_t value) {
    calls_.Add("ReturnInt", value);
    if (context != nullptr) AsCall(context)->AddResult(Value::Int(value));
}

// ---- Date and time --------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Shifts the year to start in March, so January and February count with the previous year and
    // any leap day falls at the end of the shifted year.
    y -= m <= 2;
    // An era is a 400-year cycle of 146097 days; subtracting 399 first makes the division round
    // down for negative years, since C++ division truncates toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: (153*mp+2)/5 gives the days before month mp, where mp is 0 for
    // March up to 11 for February.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080
    // is 719468, so the result is 0; 2000-03-01 gives 11017.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The subtractions remove the era's leap days so that dividing by 365 gives the year of the
    // era, 0 to 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year, undoing the March shift. Day 0 traces
    // to doe 135080, yoe 369, doy 306, mp 10, giving 1970-01-01.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

DateTime SystemNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r gives local time, not UTC; tm_year counts from 1900 and tm_mon from 0, hence the
    // offsets below.
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Date numbers stay within about +-8000 years, where a float still holds
// whole days exactly.
constexpr float kDateLimit = 3.0e6f;

}  // namespace

// A set clock takes precedence over the system clock in GetNowDateTime until UseSystemClock clears
// it.
void Kernel::SetClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }

void Kernel::SetFixedDateTime(const DateTime& when) {
    // Captures a copy, so every later GetNowDateTime returns the same moment.
    clock_ = [when] { return when; };
}

void Kernel::UseSystemClock() { clock_ = nullptr; }

void Kernel::GetNowDateTime(float& date, float& time) {
    calls_.Add("GetNowDateTime");
    const DateTime now = clock_ ? clock_() : SystemNow();
    date = static_cast<float>(DaysFromCivil(now.year, now.month, now.day));
    const int seconds = now.hour * 3600 + now.minute * 60 + now.second;
    // Fraction of a day: 18:00:00 is 64800 seconds, giving 0.75.
    time = static_cast<float>(static_cast<double>(seconds) / 86400.0);
}

void Kernel::DecodeDate(float date, int& year, int& month, int& day) {
    calls_.Add("DecodeDate", date);
    // Non-finite dates and those beyond kDateLimit decode to 0/0/0, which is no valid date; the
    // limit also keeps the int64 conversion and the int year in range.
    if (!std::isfinite(date) || std::fabs(date) > kDateLimit) {
        year = month = day = 0;
        return;
    }
    // Floor rather than truncation, so a date carrying a time such as -0.5 goes to day -1,
    // 1969-12-31.
    CivilFromDays(static_cast<int64_t>(std::floor(date)), year, month, day);
}

void Kernel::DecodeTime(float time, int& hour, int& minute, int& second) {
    calls_.Add("DecodeTime", time);
    if (!std::isfinite(time)) {
        hour = minute = second = 0;
        return;
    }
    // Only the fractional part is used, so a combined date-plus-time value works and negative
    // values wrap: -0.25 gives 0.75, which is 18:00:00.
    const double fraction = static_cast<double>(time) - std::floor(static_cast<double>(time));
    long seconds = std::lround(fraction * 86400.0);
    // A fraction just below 1 rounds to 86400 seconds; clamping keeps it at 23:59:59 instead of
    // producing hour 24.
    if (seconds >= 86400) seconds = 86399;
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

}  // namespace refhost
