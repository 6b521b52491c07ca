/*
 * Owns the SpiderMonkey context of one generation run, and the process-wide texts that scripts
 * write to. The engine is initialized once per process, on the first Create, and shut down when
 * the library unloads. Create builds a context and a global with the standard classes and
 * printdoc, then enters the global's realm, which stays entered until Destroy. Evaluate compiles
 * and runs each block in that global. printdoc appends to the script output text and empties the
 * error text, while a failed evaluation replaces the error text with a formatted report.
 */
#include "ScriptRuntime.h"

#include "platform/Utf8Text.h"

#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/String.h>

#include <cstdio>
#include <cstring>

namespace kestor {

std::string& ScriptOutputText() {
    // A function-local static, made on first call and shared by the whole process, which is why
    // runs are serialized by GenerationLock.
    static std::string text;
    return text;
}

std::string& ErrorText() {
    static std::string text;
    return text;
}

std::mutex& GenerationLock() {
    static std::mutex lock;
    return lock;
}

namespace {

// JS_Init may run only once per process and must not be undone while the
// library is in use: it runs on first use and is shut down only when the
// library is unloaded (at exit), so that SpiderMonkey's helper threads and
// locks are released before its own static destructors run.
std::once_flag g_initOnce;
bool g_initialized = false;

bool InitializeEngineOnce() {
    // Racing first callers wait for the one initialization. A failed JS_Init is remembered, so
    // later calls return false without retrying.
    std::call_once(g_initOnce, [] { g_initialized = JS_Init(); });
    return g_initialized;
}

// Runs at library unload or process exit; an engine that never initialized is not shut down.
__attribute__((destructor)) void ShutDownEngineAtUnload() {
    if (g_initialized) JS_ShutDown();
}

// A global's class needs JSCLASS_GLOBAL_FLAGS for JS_NewGlobalObject to accept it.
const JSClass kGlobalClass = {
    "Global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr,
};

// printdoc(a, b, ...): appends each argument's string value to the page.
bool PrintDoc(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    for (unsigned i = 0; i < args.length(); ++i) {
        // Uses JavaScript string conversion, so printdoc(1, null) appends "1null". A throwing
        // toString makes printdoc fail, leaving the output of the earlier arguments in place.
        JS::RootedString text(cx, JS::ToString(cx, args[i]));
        if (!text) return false;
        JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, text);
        if (!utf8) return false;
        // The output text is kept as UTF-8, converted from the engine's UTF-16 strings.
        ScriptOutputText().append(utf8.get());
    }
    // The error text doubles as printdoc's scratch text: a call leaves it empty.
    ErrorText().clear();
    args.rval().setUndefined();
    return true;
}

const JSFunctionSpec kGlobalFunctions[] = {
    JS_FN("printdoc", PrintDoc, 0, 0),
    JS_FS_END,
};

std::string OrNull(const char* text) {
    // Keeps report fields printable when the engine supplies no file name or message.
    return text ? std::string(text) : std::string("(null)");
}

std::string FormatErrorReport(const std::string& fileName, unsigned line,
                              const std::string& lineBuffer, const std::string& token,
                              const std::string& message) {
    static const char kFormat[] =
        "\n*** Error ***\nfilename : %s\nline no: %d\nlinebuf : %s\ntoken : %s\nmsg : %s\n";
    // First pass measures with no buffer; the second writes into room for the text plus its
    // terminator, and the resize drops the terminator. A negative size (formatting error) yields
    // an empty report.
    int size = std::snprintf(nullptr, 0, kFormat, fileName.c_str(), static_cast<int>(line),
                             lineBuffer.c_str(), token.c_str(), message.c_str());
    if (size < 0) return std::string();
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), kFormat, fileName.c_str(), static_cast<int>(line),
                  lineBuffer.c_str(), token.c_str(), message.c_str());
    text.resize(static_cast<size_t>(size));
    return text;
}

} // namespace

JSString* NewScriptString(JSContext* cx, const std::string& text) {
    // Repairing first means the copy always receives valid UTF-8.
    std::string valid = RepairUtf8(text);
    return JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(valid.data(), valid.size()));
}

bool ScriptRuntime::Create() {
    // Calling Create again replaces the earlier context instead of leaking it.
    Destroy();
    if (!InitializeEngineOnce()) return false;
    JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (!cx) return false;
    // Self-hosted code must be initialized before any global is made; each failure destroys the
    // context so nothing is left behind.
    if (!JS::InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        return false;
    }
    JS::RealmOptions options;
    JS::RootedObject global(
        cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        JS_DestroyContext(cx);
        return false;
    }
    // The realm stays entered for the runtime's lifetime; the previous one is kept so Destroy can
    // leave it.
    JS::Realm* previous = JS::EnterRealm(cx, global);
    if (!JS::InitRealmStandardClasses(cx) || !JS_DefineFunctions(cx, global, kGlobalFunctions)) {
        JS::LeaveRealm(cx, previous);
        JS_DestroyContext(cx);
        return false;
    }
    // Members are set only after every step succeeded, so IsReady stays false after a failed
    // Create.
    cx_ = cx;
    previousRealm_ = previous;
    global_ = std::make_unique<JS::PersistentRootedObject>(cx, global);
    return true;
}

void ScriptRuntime::Destroy() {
    if (!cx_) return;
    global_.reset(); // roots go before their context
    JS::LeaveRealm(cx_, previousRealm_);
    JS_DestroyContext(cx_);
    cx_ = nullptr;
    previousRealm_ = nullptr;
}

bool ScriptRuntime::Evaluate(const char* text, size_t length, const std::string& fileName,
                             unsigned firstLine) {
    if (!cx_) return false;
    JS::CompileOptions options(cx_);
    options.setFileAndLine(fileName.c_str(), firstLine);
    JS::SourceText<mozilla::Utf8Unit> source;
    // Borrowed: the text is not copied and need only stay valid until this call returns.
    if (!source.init(cx_, text, length, JS::SourceOwnership::Borrowed)) {
        ReportPendingException(fileName, firstLine);
        return false;
    }
    JS::RootedValue result(cx_);
    // The completion value is discarded; scripts produce pages only through printdoc.
    if (JS::Evaluate(cx_, options, source, &result)) return true;
    ReportPendingException(fileName, firstLine);
    return false;
}

// Turns the pending exception into the error text scripts' authors see.
void ScriptRuntime::ReportPendingException(const std::string& fileName, unsigned line) {
    JS::ExceptionStack exception(cx_);
    if (!JS::StealPendingExceptionStack(cx_, &exception)) {
        // Uncatchable (out of memory, interrupted): no report to build.
        ErrorText() = FormatErrorReport(fileName, line, "(null)", "(null)", "(null)");
        return;
    }
    JS::ErrorReportBuilder builder(cx_);
    // WithSideEffects allows calling toString on a thrown non-Error value to obtain a message.
    if (!builder.init(cx_, exception, JS::ErrorReportBuilder::WithSideEffects) ||
        !builder.report()) {
        // Clearing the exception keeps it from carrying into the next Evaluate.
        JS_ClearPendingException(cx_);
        ErrorText() = FormatErrorReport(fileName, line, "(null)", "(null)", "(null)");
        return;
    }
    const JSErrorReport* report = builder.report();
    std::string lineBuffer = "(null)";
    std::string token = "(null)";
    if (report->linebuf()) {
        lineBuffer = Utf16ToUtf8(report->linebuf(), report->linebufLength());
        // The token is the rest of the line from the token offset: with "var x = ;" and offset 8
        // it is ";". The clamp turns an offset past the end into an empty token.
        size_t offset = std::min(report->tokenOffset(), report->linebufLength());
        token = Utf16ToUtf8(report->linebuf() + offset, report->linebufLength() - offset);
    }
    const char* message = report->message() ? report->message().c_str() : nullptr;
    // File name and line come from the report here; the arguments are used only when no report
    // could be built.
    ErrorText() = FormatErrorReport(OrNull(report->filename), report->lineno, lineBuffer, token,
                                    OrNull(message));
}

} // namespace kestor
