/*
 * Turns the module's outward effects into Event records and prints them in two forms. Each Record*
 * builder returns at once when recording is off. Otherwise it fills the fields its kind uses on an
 * Event from NewEvent and passes it to Record, which keeps it in events_, hands it to the sink, or
 * both. ToJson writes the "event" key first and then comma-led keys per kind through the Append*
 * helpers. ToText writes a padded kind name, the readable fields, and for level commands and
 * messages a trailing note naming their arguments; OfKind, Texts and JsonLines read back only the
 * kept events, in recording order.
 */
#include "refhost/lib/Transcript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Utility/TextBasics.h"
#include "Utility/TextConvert.h"
#include "module/LevelVocabulary.h"
#include "refhost/lib/Json.h"

namespace refhost {

const char* EventName(EventKind kind) {
    switch (kind) {
    case EventKind::Echo: return "echo";
    case EventKind::Trace: return "trace";
    case EventKind::ScriptError: return "script_error";
    case EventKind::Command: return "command";
    case EventKind::SysInfo: return "sysinfo";
    case EventKind::RunScript: return "run_script";
    case EventKind::Set: return "set";
    case EventKind::Data: return "data";
    }
    return "unknown";
}

namespace {

// The shortest %g form that reads back as the same float, always with a
// decimal point (2.0, 1.5, 1.0e+20).
std::string FloatNumber(float v) {
    char text[40];
    // Tries 1 to 9 significant digits and stops at the first text that strtof reads back to v;
    // nine digits are enough for any float, so the last try always leaves a match in text. For
    // 0.1f the first try, "0.1", already matches.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    std::string out = text;
    // No point, exponent or 'n' means a plain integer form such as "2", which becomes "2.0"; the
    // 'n' leaves "nan" and "inf" as they are.
    if (out.find_first_of(".eEn") == std::string::npos) return out + ".0";
    size_t e = out.find_first_of("eE");
    // An exponent form without a point gets one before the exponent: "1e+20" becomes "1.0e+20".
    if (e != std::string::npos && out.find('.') == std::string::npos) out.insert(e, ".0");
    return out;
}

// Two lowercase hex digits per byte, high nibble first: the byte 0x2f gives "2f", and an empty
// string gives "".
std::string HexBytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

void AppendJsonValue(std::string& out, const Value& value) {
    switch (value.type) {
    case VTYPE_INT:
    // Both integer kinds are kept in the 64-bit field i, so they print the same way.
    case VTYPE_INT64: out += std::to_string(value.i); break;
    case VTYPE_FLOAT:
        // JSON has no NaN or infinity, so non-finite floats print as null.
        out += std::isfinite(value.f) ? FloatNumber(value.f) : std::string("null");
        break;
    case VTYPE_STRING: AppendJsonString(out, AnsiToUtf8(value.s)); break;
    case VTYPE_WIDESTR: AppendJsonString(out, Utf16ToUtf8(value.w)); break;
    case VTYPE_OBJECT: AppendJsonString(out, ObjectToString(value.o)); break;
    case VTYPE_USERDATA: AppendJsonString(out, HexBytes(value.s)); break;
    default: out += "null"; break;
    }
}

void AppendJsonArgs(std::string& out, const std::vector<Value>& args) {
    out += '[';
    for (size_t k = 0; k < args.size(); ++k) {
        if (k > 0) out += ',';
        AppendJsonValue(out, args[k]);
    }
    out += ']';
}

// Writes a leading comma, so it relies on the "event" key having been written first; the caller
// appends the value right after.
void AppendKey(std::string& out, const char* key) {
    out += ",\"";
    out += key;
    out += "\":";
}

void AppendTextKey(std::string& out, const char* key, const std::string& ansi) {
    AppendKey(out, key);
    AppendJsonString(out, AnsiToUtf8(ansi));
}

void AppendObjectKey(std::string& out, const char* key, const ObjectId& id) {
    AppendKey(out, key);
    AppendJsonString(out, ObjectToString(id));
}

// The readable form of a value: narrow text converted to UTF-8.
std::string ReadableValue(const Value& value) {
    // Differs from Value::ToText for narrow strings, which are converted here to UTF-8, and for
    // floats, which take the shortest round-trip form; all other types use ToText.
    if (value.type == VTYPE_STRING) return "\"" + AnsiToUtf8(value.s) + "\"";
    if (value.type == VTYPE_FLOAT) return FloatNumber(value.f);
    return value.ToText();
}

std::string ReadableArgs(const std::vector<Value>& args) {
    std::string out = "[";
    for (size_t k = 0; k < args.size(); ++k) {
        if (k > 0) out += ", ";
        out += ReadableValue(args[k]);
    }
    return out + "]";
}

// What the level module's commands and messages mean, and what their
// arguments are, for the readable form.
struct Meaning {
    const char* what;
    const char* args[4];
};

// The first argument must be an int command code; the arguments after it are the ones the Meaning
// names, so callers start naming at index 1. Any other first argument gives nullptr and no note.
const Meaning* CommandMeaning(const std::vector<Value>& args) {
    static const Meaning kGranted{"experience granted", {"reason", "amount"}};
    static const Meaning kLevelChanged{"level changed",
                                       {"old level", "new level", "increase", "reason"}};
    if (args.empty() || args[0].type != VTYPE_INT) return nullptr;
    if (args[0].i == level_vocabulary::command::kExpGranted) return &kGranted;
    if (args[0].i == level_vocabulary::command::kLevelChanged) return &kLevelChanged;
    return nullptr;
}

const Meaning* MessageMeaning(const std::string& id) {
    namespace message = level_vocabulary::message;
    static const struct {
        const char* id;
        Meaning meaning;
    } kMessages[] = {
        {message::kLevelReached, {"new level", {"level"}}},
        {message::kExpGained, {"experience gained", {"amount"}}},
        {message::kExpGainedWithMul, {"experience with a multiplier", {"amount", "multiplier"}}},
        {message::kAreaBonus, {"guild area bonus", {"bonus"}}},
        {message::kExpGainedReason7, {"experience gained (reason 7)", {"amount"}}},
        {message::kExpHalved, {"anti-addiction: experience halved", {}}},
        {message::kNoExp, {"anti-addiction: no experience", {}}},
    };
    // Linear search comparing the message id text; the first entry whose id matches wins.
    for (const auto& message : kMessages) {
        if (id == message.id) return &message.meaning;
    }
    return nullptr;
}

// "   # level changed: old level 1, new level 2, ...", naming the arguments
// from `first` on; "" for an unknown command or message.
std::string MeaningText(const Meaning* meaning, const std::vector<Value>& args, size_t first) {
    if (meaning == nullptr) return "";
    std::string out = std::string("   # ") + meaning->what;
    const char* separator = ": ";
    // Stops at the end of args, after four names, or at the first null name, so extra arguments go
    // unnamed and a Meaning with no names gives just "   # what". Example: level changed with args
    // [code, 1, 2, 1, 5] and first 1 gives ": old level 1, new level 2, increase 1, reason 5".
    for (size_t k = first, name = 0; k < args.size() && name < 4 && meaning->args[name]; ++k, ++name) {
        out += separator;
        out += meaning->args[name];
        out += " " + ReadableValue(args[k]);
        separator = ", ";
    }
    return out;
}

}  // namespace

std::string Event::ToJson() const {
    std::string out = "{\"event\":";
    AppendJsonString(out, EventName(kind));
    switch (kind) {
    case EventKind::Echo:
    case EventKind::Trace:
    case EventKind::ScriptError: AppendTextKey(out, "text", text); break;
    case EventKind::Command:
        AppendObjectKey(out, "target", object);
        AppendObjectKey(out, "sender", sender);
        AppendKey(out, "args");
        AppendJsonArgs(out, args);
        break;
    case EventKind::SysInfo:
        AppendObjectKey(out, "player", object);
        AppendKey(out, "kind");
        out += std::to_string(sysKind);
        AppendTextKey(out, "id", id);
        AppendKey(out, "args");
        AppendJsonArgs(out, args);
        break;
    case EventKind::RunScript:
        AppendTextKey(out, "file", file);
        AppendTextKey(out, "function", function);
        AppendKey(out, "args");
        AppendJsonArgs(out, args);
        break;
    case EventKind::Set:
        AppendObjectKey(out, "object", object);
        AppendTextKey(out, "property", name);
        AppendKey(out, "value");
        AppendJsonValue(out, value);
        break;
    case EventKind::Data:
        AppendObjectKey(out, "object", object);
        AppendTextKey(out, "name", name);
        AppendTextKey(out, "op", op);
        AppendKey(out, "value");
        AppendJsonValue(out, value);
        break;
    }
    out += '}';
    return out;
}

std::string Event::ToText() const {
    char head[24];
    // Pads the kind name to 12 columns, the length of "script_error", so the fields line up; the
    // buffer holds the two spaces, twelve characters, a space and the terminator.
    std::snprintf(head, sizeof head, "  %-12s ", EventName(kind));
    std::string out = head;
    switch (kind) {
    case EventKind::Echo:
    case EventKind::Trace:
    case EventKind::ScriptError: out += AnsiToUtf8(text); break;
    case EventKind::Command:
        out += "to " + ObjectToString(object) + " from " + ObjectToString(sender) + " " + ReadableArgs(args);
        // Command notes name arguments from index 1, since args[0] is the command code; SysInfo
        // below names them from index 0, its id being a separate field.
        out += MeaningText(CommandMeaning(args), args, 1);
        break;
    case EventKind::SysInfo:
        out += ObjectToString(object) + " kind " + std::to_string(sysKind) + " \"" + AnsiToUtf8(id) +
               "\" " + ReadableArgs(args);
        out += MeaningText(MessageMeaning(id), args, 0);
        break;
    case EventKind::RunScript:
        out += AnsiToUtf8(file) + " " + AnsiToUtf8(function) + " " + ReadableArgs(args);
        break;
    case EventKind::Set:
        out += ObjectToString(object) + " " + AnsiToUtf8(name) + " = " + ReadableValue(value);
        break;
    case EventKind::Data:
        out += ObjectToString(object) + " " + AnsiToUtf8(name) + " " + op;
        // A "remove" carries a None value, which is left out of the line instead of printing none.
        if (value.type != VTYPE_NONE) out += " " + ReadableValue(value);
        break;
    }
    return out;
}

void Transcript::Record(Event event) {
    // Disabled recording drops the event before the sink sees it.
    if (!enabled_) return;
    // Without keeping, only the sink sees the event and events_ does not grow.
    if (!keep_) {
        if (sink_) sink_(event);
        return;
    }
    // The event is stored before the sink runs, so the sink gets a reference to the kept copy; the
    // push_back may move events_, invalidating references taken earlier from Events().
    events_.push_back(std::move(event));
    if (sink_) sink_(events_.back());
}

namespace {
Event NewEvent(EventKind kind, const ObjectId& object = ObjectId()) {
    Event event;
    event.kind = kind;
    event.object = object;
    return event;
}

std::vector<Value> ListValues(const IVarList& list) {
    std::vector<Value> values;
    for (uint64_t k = 0; k < list.GetCount(); ++k) values.push_back(Value::FromList(list, k));
    return values;
}
}  // namespace

void Transcript::RecordText(EventKind kind, const std::string& text) {
    // Checked here as well as in Record so nothing is built or copied when recording is off.
    if (!enabled_) return;
    Event event = NewEvent(kind);
    event.text = text;
    Record(std::move(event));
}

void Transcript::RecordText(EventKind kind, const char* text) {
    if (enabled_) RecordText(kind, std::string(OrEmpty(text)));
}

void Transcript::RecordCommand(const ObjectId& target, const ObjectId& sender,
                               const IVarList& args) {
    if (!enabled_) return;
    Event event = NewEvent(EventKind::Command, target);
    event.sender = sender;
    // The IVarList is copied into Values now, so the event does not depend on the list after the
    // call.
    event.args = ListValues(args);
    Record(std::move(event));
}

void Transcript::RecordSysInfo(const ObjectId& player, int32_t kind, const std::string& id,
                               const std::vector<Value>& args) {
    if (!enabled_) return;
    Event event = NewEvent(EventKind::SysInfo, player);
    event.sysKind = kind;
    event.id = id;
    event.args = args;
    Record(std::move(event));
}

void Transcript::RecordRunScript(const char* file, const char* function, const IVarList& args) {
    if (!enabled_) return;
    Event event = NewEvent(EventKind::RunScript);
    event.file = OrEmpty(file);
    event.function = OrEmpty(function);
    event.args = ListValues(args);
    Record(std::move(event));
}

void Transcript::RecordSet(const ObjectId& obj, const char* property, const Value& value) {
    if (!enabled_) return;
    Event event = NewEvent(EventKind::Set, obj);
    event.name = property;
    event.value = value;
    Record(std::move(event));
}

void Transcript::RecordData(const ObjectId& obj, const char* name, const char* op,
                            const Value& value) {
    if (!enabled_) return;
    Event event = NewEvent(EventKind::Data, obj);
    event.name = name;
    event.op = op;
    event.value = value;
    Record(std::move(event));
}

std::vector<Event> Transcript::OfKind(EventKind kind) const {
    std::vector<Event> out;
    for (const Event& event : events_) {
        // Pushes copies, so the result stays valid after later Record or Clear calls.
        if (event.kind == kind) out.push_back(event);
    }
    return out;
}

std::vector<std::string> Transcript::Texts(EventKind kind) const {
    std::vector<std::string> out;
    for (const Event& event : events_) {
        // Events of other kinds have an empty text, so asking for one of those kinds gives one ""
        // per matching event.
        if (event.kind == kind) out.push_back(event.text);
    }
    return out;
}

std::vector<std::string> Transcript::JsonLines() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const Event& event : events_) out.push_back(event.ToJson());
    return out;
}

}  // namespace refhost
