#pragma once
// The JavaScript runtime of one generation run: a SpiderMonkey context on the
// calling thread with a global object named "Global" holding the standard
// classes and the one native function printdoc.
//
// Everything scripts print goes to the process-wide script output text, and a
// failing script leaves its report in the process-wide error text; both are
// process-wide because only one generation runs at a time (GenerationLock).

#include <jsapi.h>

#include <memory>
#include <mutex>
#include <string>

namespace kestor {

std::string& ScriptOutputText();
std::string& ErrorText();
// Held for the whole of a Generate: a second run waits for the first.
std::mutex& GenerationLock();

class ScriptRuntime {
public:
    ScriptRuntime() = default;
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;
    ~ScriptRuntime() { Destroy(); }

    // Creates the context, the global object and printdoc; false on failure,
    // with nothing left behind.
    bool Create();
    // Destroys the context; must run on the thread that created it.
    void Destroy();
    bool IsReady() const { return cx_ != nullptr; }

    // Runs one script block. fileName and firstLine are what error reports show.
    // On failure the error text holds the report.
    bool Evaluate(const char* text, size_t length, const std::string& fileName, unsigned firstLine);

    JSContext* Context() const { return cx_; }
    JSObject* Global() const { return global_ ? global_->get() : nullptr; }

private:
    void ReportPendingException(const std::string& fileName, unsigned line);

    JSContext* cx_ = nullptr;
    std::unique_ptr<JS::PersistentRootedObject> global_;
    JS::Realm* previousRealm_ = nullptr;
};

// Makes a script string from engine text (UTF-8, repaired where invalid).
JSString* NewScriptString(JSContext* cx, const std::string& text);

} // namespace kestor
