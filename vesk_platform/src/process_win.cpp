/*
 * Builds and launches one child process on Windows. The configured executable, arguments, working
 * directory and environment are all converted to UTF-16 first, so a bad conversion throws before
 * any pipe or process exists. start then creates one Channel per requested stream, leaves only the
 * child's pipe ends inheritable, lists exactly those in a thread attribute list, and calls
 * CreateProcessW through the replaceable g_createProcess pointer. The new process information is
 * copied into processInformation_ under handOver_, which terminate also takes, and the parent then
 * closes its copies of the child's ends. The environment helpers merge inherited and configured
 * variables, matching names without regard to case.
 */
#include <vesk/platform/process.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <userenv.h>

#include <utils/string_format.h>
#include <utils/utf8.h>

#include "log.h"

namespace vesk::platform {

namespace {

// Every start calls through this pointer. ScopedCreateProcessCall swaps it and later puts the
// earlier value back, so tests can record or fail the call without creating a process.
CreateProcessCall g_createProcess = &CreateProcessW;

// UTF-8 to UTF-16 for everything that reaches the child. Unlike the
// utilities' converter, which answers invalid text with an empty string, this
// one refuses it: an empty path or argument would start something else.
std::wstring toWide(const std::string& text) {
    // Empty input gives an empty result without a call. A zero-length conversion would return 0,
    // which the check below would take as a failure; start treats an empty directory or
    // environment as "none".
    if (text.empty()) {
        return {};
    }
    // This first pass only measures. With MB_ERR_INVALID_CHARS, any invalid byte makes it return
    // 0, and that is thrown as range_error instead of being dropped silently.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) {
        throw std::range_error("bad conversion");
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    // The second pass fills the buffer. A count other than the measured one is treated as a
    // failure too.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                            static_cast<int>(text.size()), wide.data(), size) != size) {
        throw std::range_error("bad conversion");
    }
    return wide;
}

// Appends one argument so that CommandLineToArgvW (and the C run time) give it
// back unchanged: plain arguments go as they are, others in quotes with the
// backslashes before a quote, and before the closing quote, doubled.
void appendArgument(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Each turn counts a run of backslashes and then looks at what follows. Example: a\\"b gives
    // "a\\\\\"b". The a goes through, the two backslashes before the quote become 2*2+1 = 5, then
    // come the quote and the b.
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // A literal quote needs its preceding backslashes doubled, plus one more backslash to
        // escape the quote itself.
        if (*it == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            // Backslashes before any other character are literal and go through unchanged.
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

// A process thread attribute list on the process heap, deleted and freed on
// every path.
class AttributeList {
public:
    AttributeList() = default;
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    // The list is deleted only if InitializeProcThreadAttributeList set it up, and the heap block
    // is freed either way. A failure partway through restrictInheritanceTo therefore leaks
    // nothing.
    ~AttributeList() {
        if (initialised_) {
            DeleteProcThreadAttributeList(list_);
        }
        if (list_ != nullptr) {
            HeapFree(GetProcessHeap(), 0, list_);
        }
    }

    // A list of one attribute that lets a child inherit exactly these handles.
    bool restrictInheritanceTo(std::vector<HANDLE>& handles) {
        // The first call, with no buffer, is expected to fail with ERROR_INSUFFICIENT_BUFFER and
        // report the size for one attribute. Success or any other error means the size cannot be
        // known.
        SIZE_T size = 0;
        if (InitializeProcThreadAttributeList(nullptr, 1, 0, &size) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        list_ = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
        if (list_ == nullptr) {
            // start reports the last error when this fails, so one is set here for the failed
            // allocation.
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            return false;
        }
        // Set before the update so that the destructor deletes the list even if
        // UpdateProcThreadAttribute fails.
        initialised_ = true;
        // The attribute refers to handles.data(). In start, that vector stays alive until after
        // the CreateProcessW call.
        return UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         handles.data(), handles.size() * sizeof(HANDLE), nullptr,
                                         nullptr) != FALSE;
    }

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool initialised_ = false;
};

// True when id appears anywhere in streams; the order of the list and any repeats in it do not
// matter.
bool listed(std::initializer_list<std::uint8_t> streams, std::uint8_t id) {
    return std::find(streams.begin(), streams.end(), id) != streams.end();
}

// Windows matches environment names without regard to case ("Path" and
// "PATH" are one variable), so the map, keyed by the exact text, must not hold
// the same name twice in different case. A name that is not valid UTF-8 only
// matches itself; start refuses it anyway.
bool sameVariableName(const std::string& a, const std::string& b) {
    // Equal bytes match without any conversion, which also lets a name that is invalid UTF-8 match
    // itself.
    if (a == b) {
        return true;
    }
    const std::wstring wideA = utils::string::from_utf8(a);
    const std::wstring wideB = utils::string::from_utf8(b);
    // from_utf8 gives an empty string for invalid text, so such a name never matches a different
    // one. The final TRUE makes CompareStringOrdinal ignore case.
    return !wideA.empty() && !wideB.empty() &&
           CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

// Removes every entry named like name apart from letter case.
void eraseVariable(Process::Environment& environment, const std::string& name) {
    // erase returns the next iterator, so the loop advances with std::next only past entries it
    // keeps. Every case variant of the name is removed, not just the first.
    for (auto it = environment.begin(); it != environment.end();) {
        it = sameVariableName(it->first, name) ? environment.erase(it) : std::next(it);
    }
}

}  // namespace

Process::Process(std::string executable) : executable_(std::move(executable)) {}

Process::~Process() {
    // Handles only: the child is neither waited for nor ended.
    if (processInformation_.hProcess != nullptr) {
        CloseHandle(processInformation_.hProcess);
    }
    // Both handles come from the same successful creation, and both stay null when no start
    // succeeded.
    if (processInformation_.hThread != nullptr) {
        CloseHandle(processInformation_.hThread);
    }
}

void Process::addArgument(std::string argument) {
    arguments_.push_back(std::move(argument));
}

void Process::setEnvironmentVariable(std::string name, std::string value) {
    // Erasing first removes an earlier setting in another case. Setting nollard_mixed_var and then
    // NOLLARD_Mixed_VAR leaves only the second name with its value.
    eraseVariable(environment_, name);
    environment_[std::move(name)] = std::move(value);
}

void Process::setWorkingDirectory(std::string directory) {
    workingDirectory_ = std::move(directory);
}

std::wstring Process::commandLine() const {
    // The executable is always quoted, so a path with spaces is not split. The application name
    // passed is null, so this first token decides what runs.
    std::wstring line = L"\"" + toWide(executable_) + L"\"";
    for (const std::string& argument : arguments_) {
        line += L' ';
        // Each argument is converted on its own; a bad one throws range_error from here.
        appendArgument(line, toWide(argument));
    }
    return line;
}

bool Process::start(bool detached, std::initializer_list<std::uint8_t> streams) {
    // Read without the lock because only start writes processInformation_. A failed start leaves
    // hProcess null, so start may be called again after a failure, as run does in the
    // MissingExecutable test.
    if (processInformation_.hProcess != nullptr) {
        // A second child would leave the first one's handles behind.
        SetLastError(ERROR_ALREADY_INITIALIZED);
        return false;
    }
    // All three conversions run before any channel is made, so a range_error thrown from any of
    // them leaves no pipe behind and never reaches CreateProcessW.
    const std::wstring directory = toWide(workingDirectory_);
    std::wstring environment = buildEnvironment(nullptr);
    std::wstring line = commandLine();

    // Filled by the platform here and handed over only once complete: another
    // thread may read processInformation_ in terminate meanwhile.
    PROCESS_INFORMATION createdInformation{};
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(STARTUPINFOW);
    std::vector<HANDLE> inherited;
    // Any non-empty list sets STARTF_USESTDHANDLES, so unlisted slots stay null. A list holding
    // only ids above 2 therefore redirects nothing and gives the child no standard handles.
    if (streams.size() != 0) {
        // Streams outside the list get no handle at all.
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        for (std::uint8_t id = 0; id < 3; ++id) {
            if (!listed(streams, id)) {
                // channel(id) then gives null for a stream that was not asked for.
                channels_[id].reset();
                continue;
            }
            auto channel = std::make_shared<Channel>(id);
            // A failed CreatePipe leaves both ends invalid. The error is saved across
            // clearChannels, because closing pipes there could change it.
            if (!channel->isOpen(Channel::readEnd) || !channel->isOpen(Channel::writeEnd)) {
                const DWORD error = GetLastError();
                clearChannels();
                SetLastError(error);
                return false;
            }
            channels_[id] = channel;
            // The parent writes the child's input and reads its output and error, and 1 -
            // parentEnd picks the other end of the pair for the child. Example: standardInput
            // gives the parent the write end and the child the read end.
            const int parentEnd =
                id == Channel::standardInput ? Channel::writeEnd : Channel::readEnd;
            const HANDLE childEnd = channel->handle(1 - parentEnd);
            // The pipe is created with both ends inheritable. Clearing the flag on the parent's
            // end leaves only the child's end inheritable.
            SetHandleInformation(channel->handle(parentEnd), HANDLE_FLAG_INHERIT, 0);
            switch (id) {
                case Channel::standardInput:
                    startup.StartupInfo.hStdInput = childEnd;
                    break;
                case Channel::standardOutput:
                    startup.StartupInfo.hStdOutput = childEnd;
                    break;
                default:
                    startup.StartupInfo.hStdError = childEnd;
                    break;
            }
            // Collected for the handle list, so the child inherits these handles and no other
            // handle of this process.
            inherited.push_back(childEnd);
        }
    }

    // The block is built from wchar_t text, so the Unicode environment flag is set even when no
    // block is passed.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (detached) {
        flags |= DETACHED_PROCESS;
    }
    // An empty block or an empty directory becomes null, so the child takes this process's
    // environment or current directory.
    void* block = environment.empty() ? nullptr : environment.data();
    const wchar_t* folder = directory.empty() ? nullptr : directory.c_str();

    BOOL created = FALSE;
    // With no redirected ends, inheritance is off entirely, so no handle of this process reaches
    // the child.
    if (inherited.empty()) {
        created = g_createProcess(nullptr, line.data(), nullptr, nullptr, FALSE, flags, block,
                                  folder, &startup.StartupInfo, &createdInformation);
    } else {
        AttributeList attributes;
        // Inheritance is switched on only together with the list that narrows it to the child's
        // pipe ends. If building the list fails, created stays FALSE and the list's last error is
        // reported below.
        if (attributes.restrictInheritanceTo(inherited)) {
            // cb announces the extended structure, matching EXTENDED_STARTUPINFO_PRESENT.
            startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
            startup.lpAttributeList = attributes.get();
            created = g_createProcess(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      flags | EXTENDED_STARTUPINFO_PRESENT, block, folder,
                                      &startup.StartupInfo, &createdInformation);
        }
    }

    // On failure the channels are dropped, which closes both ends of every pipe made for this
    // start. The platform's error is then restored for the caller.
    if (!created) {
        const DWORD error = GetLastError();
        clearChannels();
        SetLastError(error);
        return false;
    }
    {
        // Copied in one piece under handOver_, so terminate sees either no child or the complete
        // handles. The child already exists before this point, which is why terminate called
        // during CreateProcessW returns false.
        std::lock_guard<std::mutex> hold(handOver_);
        processInformation_ = createdInformation;
    }
    // The child holds its own ends now; the parent keeps the others.
    for (std::uint8_t id = 0; id < 3; ++id) {
        // Closing the parent's copies of the child's ends lets a reader of output or error see end
        // of file once the child exits. It also lets the child see end of input when the parent
        // closes its write end.
        if (channels_[id]) {
            channels_[id]->close(id == Channel::standardInput ? Channel::readEnd
                                                              : Channel::writeEnd);
        }
    }
    return true;
}

bool Process::wait() {
    // INFINITE means a child that never ends blocks here; terminate, called from another thread,
    // ends the wait.
    if (processInformation_.hProcess == nullptr ||
        WaitForSingleObject(processInformation_.hProcess, INFINITE) != WAIT_OBJECT_0) {
        exitCode_ = -1;
        return false;
    }
    DWORD code = 0;
    if (GetExitCodeProcess(processInformation_.hProcess, &code)) {
        exitCode_ = static_cast<std::int32_t>(code);
    }
    return true;
}

Process::Status Process::run() {
    // run is neither detached nor redirected. A failed start skips wait, so exitCode stays -1.
    if (start(false, {}) && wait()) {
        return Status::finished;
    }
    return Status::failed;
}

bool Process::terminate() {
    // This lock pairs with start's hand-over. Passing 0 to TerminateProcess is why a terminated
    // child reports exit code 0.
    std::lock_guard<std::mutex> hold(handOver_);
    return processInformation_.hProcess != nullptr &&
           TerminateProcess(processInformation_.hProcess, 0) != FALSE;
}

std::shared_ptr<Channel> Process::channel(std::uint8_t streamId) const {
    // Ids above 2 give null instead of indexing past the array.
    return streamId < 3 ? channels_[streamId] : nullptr;
}

void Process::clearChannels() noexcept {
    for (auto& channel : channels_) {
        channel.reset();
    }
}

std::wstring Process::buildEnvironment(HANDLE token) const {
    Environment inherited;
    if (token != nullptr) {
        void* block = nullptr;
        // The block is parsed and destroyed only when the call succeeded and also returned a
        // non-null block.
        if (CreateEnvironmentBlock(&block, token, FALSE) && block != nullptr) {
            inherited = parseEnvironment(static_cast<const wchar_t*>(block), {});
            DestroyEnvironmentBlock(block);
        } else {
            // On failure the user's variables are left out and only the configured ones reach the
            // block. The FailingEnvironmentBlock test checks this with ONLY=1.
            VESK_PLATFORM_LOG(
                spdlog::level::err, "vesk::platform::Process::buildEnvironment",
                utils::string::format(
                    "Failed to create environment block (CreateEnvironmentBlock), error: %d",
                    static_cast<int>(GetLastError())));
        }
    } else {
        // An empty return makes start pass a null block, so the child inherits this process's
        // environment unchanged.
        if (environment_.empty()) {
            return {};
        }
        // This may throw std::system_error, which propagates through start.
        inherited = getEnvironmentVariables();
    }
    // What the caller configured wins over an inherited variable of the same
    // name in any case, under the configured spelling; the configuration
    // itself stays as it was.
    Environment merged = std::move(inherited);
    // Example: inherited Path and configured path=C:\configured. eraseVariable drops Path and then
    // path is added, so exactly one entry remains, spelled path.
    for (const auto& [name, value] : environment_) {
        eraseVariable(merged, name);
        merged[name] = value;
    }
    std::wstring block;
    // Each entry is name=value followed by its own NUL, and the extra NUL after the loop ends the
    // block.
    for (const auto& [name, value] : merged) {
        // toWide throws range_error when a configured name or value is not valid UTF-8.
        block += toWide(name + "=" + value);
        block += L'\0';
    }
    block += L'\0';
    return block;
}

Process::Environment Process::getEnvironmentVariables() {
    // Cleared first so that the error read after a null return belongs to this call.
    SetLastError(0);
    wchar_t* strings = GetEnvironmentStringsW();
    if (strings == nullptr) {
        const DWORD error = GetLastError();
        VESK_PLATFORM_LOG(
            spdlog::level::err, "vesk::platform::Process::getEnvironmentVariables",
            utils::string::format(
                "Failed to retrieve environment strings (GetEnvironmentStringsW), error: %d",
                static_cast<int>(error)));
        // Thrown after logging, carrying the platform's error code in the system category.
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "Failed to retrieve environment strings.");
    }
    Environment variables = parseEnvironment(strings, {});
    // The parsed map holds its own strings, so the platform block can be freed before returning.
    FreeEnvironmentStringsW(strings);
    return variables;
}

Process::Environment Process::parseEnvironment(const wchar_t* block, std::string_view prefix) {
    Environment variables;
    // A null block gives an empty map.
    if (block == nullptr) {
        return variables;
    }
    // Entries follow one another, each ending in a NUL. An empty entry, meaning a NUL right after
    // the previous one, ends the block.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        const std::size_t equals = text.find(L'=');
        // equals == 0 catches hidden entries such as =C:=C:\x, whose name would be empty. Both
        // these and entries without "=" are logged and skipped.
        if (equals == std::wstring::npos || equals == 0) {
            VESK_PLATFORM_LOG(
                spdlog::level::warn, "vesk::platform::Process::parseEnvironment",
                utils::string::format("Skipped malformed or hidden environment variable: %ls",
                                      text.c_str()));
            continue;
        }
        std::string name = utils::string::to_utf8(text.substr(0, equals));
        // A name whose conversion comes out empty is skipped. With an empty prefix, compare gives
        // 0 and every name is kept, while a name shorter than the prefix never matches. Example:
        // prefix VESK_ keeps VESK_A and VESK_B and drops OTHER.
        if (name.empty() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // emplace leaves an existing name alone, so of B=1 and B=2 the first stays, and no warning
        // is logged for the second.
        variables.emplace(std::move(name), utils::string::to_utf8(text.substr(equals + 1)));
    }
    return variables;
}

// previous_ is saved before the swap, so nested scopes put their calls back in reverse order.
ScopedCreateProcessCall::ScopedCreateProcessCall(CreateProcessCall call)
    : previous_(g_createProcess) {
    // Null installs the real CreateProcessW rather than leaving no call at all.
    g_createProcess = call != nullptr ? call : &CreateProcessW;
}

ScopedCreateProcessCall::~ScopedCreateProcessCall() {
    g_createProcess = previous_;
}

}  // namespace vesk::platform
