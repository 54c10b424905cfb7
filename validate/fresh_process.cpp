/*
 * Starts the running program again as a child with the given arguments and collects what it writes
 * to standard output within a time limit. The Windows version makes the pipe and the process
 * itself and polls both; the other leaves that to runChild and supplies only the step that becomes
 * the new program. Either way an exit code of 0 gives a completed result with the output as its
 * text, and anything else a failure text.
 */
#include "validate/fresh_process.h"

#include <chrono>
#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#else
#include <climits>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "host/stop_request.h"
#include "validate/isolate.h"

namespace validate {

#if defined(_WIN32)

namespace {

std::wstring wide(const std::string& s) {
    // Returns early because MultiByteToWideChar treats a length of 0 as an error. Of the two calls
    // below, the first only measures and the second fills the string.
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// One argument as the C runtime's command-line parser reads it back: quoted when it holds
// blanks or quotes, backslashes doubled only where they precede a quote.
std::wstring quoted(const std::wstring& a) {
    // An empty argument needs its quotes too, or it would vanish from the command line.
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring out = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < a.size() && a[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == a.size()) {
            // This run ends up right before the closing quote, so it is doubled; otherwise its
            // last backslash would escape that quote.
            out.append(backslashes * 2, L'\\');
            break;
        }
        // One backslash more than double the run escapes the quote itself: one backslash before a
        // quote becomes three.
        if (a[i] == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        out.push_back(a[i]);
    }
    out.push_back(L'"');
    return out;
}

}  // namespace

IsolatedResult runThisProgram(const std::vector<std::string>& arguments, double timeoutSeconds) {
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    // A length equal to the buffer's size means that the path was cut off.
    if (length == 0 || length >= 32768) return {false, "cannot find this program's own file"};
    std::wstring commandLine = quoted(std::wstring(self, length));
    for (const std::string& a : arguments) commandLine += L" " + quoted(wide(a));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {false, "cannot make a pipe"};
    // Both ends were created inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring mutableLine = commandLine;  // CreateProcessW may write into it
    const BOOL started = CreateProcessW(self, mutableLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process);
    // The parent's copy must be closed, or the pipe would still have a writer after the child's
    // exit and PeekNamedPipe would not report its end.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return {false, "cannot start this program again (error " + std::to_string(GetLastError()) + ")"};
    }
    CloseHandle(process.hThread);

    // Read while waiting, so that a full pipe never stalls the child, until it has exited and
    // the pipe is drained, or the time is up.
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool exited = false, hung = false;
    for (;;) {
        DWORD available = 0;
        const BOOL open = PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr);
        if (open && available > 0) {
            char buffer[65536];
            DWORD got = 0;
            if (ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) && got > 0)
                received.append(buffer, got);
            continue;
        }
        if (!open) break;  // the child closed its end: it has exited
        // Tested only once the pipe is found empty: after the exit is seen, the loop goes round
        // again and first reads what the child left behind.
        if (exited) break;
        // The wait of up to 10 ms also sets the pace of polling while the pipe is empty.
        exited = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
        // Asked to stop (host/stop_request.h): the child goes too.
        if (!exited && host::stopSignal() != 0) {
            TerminateProcess(process.hProcess, 1);
            break;
        }
        if (!exited && std::chrono::steady_clock::now() > deadline) {
            TerminateProcess(process.hProcess, 1);
            hung = true;
            break;
        }
    }
    // The pipe can close shortly before the process has ended, and a terminated process ends
    // asynchronously; the exit code is final only after this wait.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    if (hung) return {false, hungText(timeoutSeconds)};
    if (code != 0) return {false, "exited with code " + std::to_string(code) + ": " + received};
    return {true, received};
}

#else

IsolatedResult runThisProgram(const std::vector<std::string>& arguments, double timeoutSeconds) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink does not terminate the string, hence the byte held back in the size above and the
    // zero set below.
    if (length <= 0) return {false, "cannot find this program's own file"};
    self[length] = '\0';
    std::vector<std::string> all{self};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `all`, which must therefore stay unchanged until execv
    // has run.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The argument list is built beforehand, so the child's part is only dup2, close and execv.
    // execv returns only when it fails, and control then goes back to runChild.
    const ChildOutcome child = runChild(timeoutSeconds, [&](int writeEnd) {
        dup2(writeEnd, STDOUT_FILENO);
        close(writeEnd);
        execv(self, argv.data());
    });
    if (!child.failure.empty()) return {false, child.failure};
    if (child.hung()) return {false, hungText(timeoutSeconds)};
    const std::string& received = child.received;
    const int status = child.status;
    // A child ended by a signal has no exit code and is shown with status -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, "exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " +
                           received};
    return {true, received};
}

#endif

}  // namespace validate
