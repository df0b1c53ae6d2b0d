// Transcript: the ordered record of every outward effect of the module.
//
// The kernel and the sibling modules record an event for each Echo, Trace,
// ScriptError, command, system-information message, script run, and each
// property or data write that arrives through IKernel. Writes made by the
// host or a scenario itself (Kernel::HostSet*, host.set) are not recorded.
//
// Two printed forms: a human-readable line, and one JSON object per line
// ("event" first; objects as "first.second", ints as JSON integers, floats
// with a decimal point, texts converted to UTF-8).
//
// Recording can be switched off (benchmarks); the Record* builders then
// build no event. A sink, when set,
// sees each event as it is recorded (levelhost prints through it). Events()
// stays valid until the next Record or Clear.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/ObjectId.h"
#include "refhost/lib/Value.h"

namespace refhost {

enum class EventKind {
    Echo,         // text
    Trace,        // text
    ScriptError,  // text
    Command,      // target, sender, args
    SysInfo,      // player, kind, id, args
    RunScript,    // file, function, args
    Set,          // object, property, value (the value after the write)
    Data,         // object, name, op ("add", "set", "remove"), value
};

// The JSON name of the kind: "echo", "trace", "script_error", "command",
// "sysinfo", "run_script", "set", "data".
const char* EventName(EventKind kind);

struct Event {
    EventKind kind = EventKind::Echo;
    std::string text;      // echo, trace, script_error
    ObjectId object;       // command: target; sysinfo: player; set, data: object
    ObjectId sender;       // command
    int32_t sysKind = 0;   // sysinfo: the message kind
    std::string id;        // sysinfo: message id
    std::string file;      // run_script
    std::string function;  // run_script
    std::string name;      // set: property; data: item name
    std::string op;        // data: "add", "set", "remove"
    Value value;           // set, data ("remove": None, printed as null)
    std::vector<Value> args;  // command, sysinfo, run_script

    // One JSON object, no trailing newline:
    // {"event":"set","object":"1.1","property":"Level","value":2}
    std::string ToJson() const;
    // One readable line, no trailing newline:
    //   set         1.1 Level = 2
    std::string ToText() const;
};

class Transcript {
public:
    using Sink = std::function<void(const Event&)>;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // When false, events go to the sink only and are not kept (a long
    // command-line run prints them instead).
    void SetKeepEvents(bool keep) { keep_ = keep; }
    void SetSink(Sink sink) { sink_ = std::move(sink); }

    // Appends the event (when enabled and kept) and hands it to the sink.
    void Record(Event event);
    // One event of each kind, built only when recording is on. Null texts
    // are recorded as "".
    void RecordText(EventKind kind, const char* text);  // echo, trace, script_error
    void RecordText(EventKind kind, const std::string& text);
    void RecordCommand(const ObjectId& target, const ObjectId& sender, const IVarList& args);
    void RecordSysInfo(const ObjectId& player, int32_t kind, const std::string& id,
                       const std::vector<Value>& args);
    void RecordRunScript(const char* file, const char* function, const IVarList& args);
    void RecordSet(const ObjectId& obj, const char* property, const Value& value);
    void RecordData(const ObjectId& obj, const char* name, const char* op, const Value& value);
    void Clear() { events_.clear(); }

    const std::vector<Event>& Events() const { return events_; }
    size_t Size() const { return events_.size(); }
    // The events of one kind, in order (copies).
    std::vector<Event> OfKind(EventKind kind) const;
    // The texts of the echo, trace or script_error events, in order.
    std::vector<std::string> Texts(EventKind kind) const;
    // Every event as a JSON line (without newlines), in order.
    std::vector<std::string> JsonLines() const;

private:
    bool enabled_ = true;
    bool keep_ = true;
    Sink sink_;
    std::vector<Event> events_;
};

}  // namespace refhost
