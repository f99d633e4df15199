// Core processes on Windows: the digested file stays open without write or delete sharing until
// the process exists; standard error comes back through an anonymous pipe; every core belongs to
// a job that the system closes, killing the core, when the helper's process ends in any way.
#include "hub/core_process.h"

#include "hub/stderr_line_splitter.h"
#include "windows/win_text.h"
#include "windows/windows_argument_quoting.h"

#include <windows.h>
#include <bcrypt.h>

#include <cwctype>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace hub {

namespace {

std::wstring withoutLongPrefix(std::wstring path)
{
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return path.substr(4);
    return path;
}

// The path of the very file or folder behind an open handle; empty when unknown.
std::wstring finalPath(HANDLE handle)
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= buffer.size())
        return {};
    return withoutLongPrefix(std::wstring(buffer.data(), n));
}

std::wstring parentOf(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    // "C:\" keeps its separator.
    return slash == 2 && path.size() > 1 && path[1] == L':' ? path.substr(0, 3) : path.substr(0, slash);
}

// A plain drive path ("X:\..."): device names, pipes and other namespaces are never opened.
bool isDrivePath(const std::wstring &path)
{
    return path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

// The job every core joins: kill-on-close, and its only handle is the helper's, never inherited.
HANDLE coreJob()
{
    static std::once_flag once;
    static HANDLE job = nullptr;
    std::call_once(once, [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (!created)
            return;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(created);
            return;
        }
        job = created;
    });
    return job;
}

class WindowsCoreExecutable : public CoreExecutable
{
public:
    WindowsCoreExecutable(HANDLE file, std::wstring path)
        : file_(file)
        , path_(std::move(path))
    {
    }
    ~WindowsCoreExecutable() override { CloseHandle(file_); }

    std::string sha256Hex() override
    {
        BCRYPT_ALG_HANDLE algorithm = nullptr;
        BCRYPT_HASH_HANDLE hash = nullptr;
        std::string out;
        if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
            return {};
        if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
            LARGE_INTEGER start{};
            bool ok = SetFilePointerEx(file_, start, nullptr, FILE_BEGIN);
            unsigned char buffer[4096];
            while (ok) {
                DWORD read = 0;
                if (!ReadFile(file_, buffer, sizeof buffer, &read, nullptr)) {
                    ok = false;
                    break;
                }
                if (read == 0)
                    break;
                ok = BCryptHashData(hash, buffer, read, 0) == 0;
            }
            unsigned char digest[32];
            if (ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0) {
                static const char hex[] = "0123456789abcdef";
                for (unsigned char b : digest) {
                    out.push_back(hex[b >> 4]);
                    out.push_back(hex[b & 15]);
                }
            }
            BCryptDestroyHash(hash);
        }
        BCryptCloseAlgorithmProvider(algorithm, 0);
        return out;
    }

    // The path of the very file behind the open handle, so no path trick after the digest can
    // redirect the start; falls back to the given path.
    std::wstring startPath() const
    {
        const std::wstring path = finalPath(file_);
        return path.empty() ? path_ : path;
    }

private:
    HANDLE file_;
    std::wstring path_;
};

class WindowsCoreChild : public CoreChild
{
public:
    WindowsCoreChild(HANDLE process, HANDLE thread, DWORD id)
        : process_(process)
        , thread_(thread)
        , id_(id)
    {
    }
    ~WindowsCoreChild() override
    {
        CloseHandle(thread_);
        CloseHandle(process_);
    }

    void terminateAndWait() override
    {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }

    long processId() const override { return long(id_); }

private:
    HANDLE process_;
    HANDLE thread_;
    DWORD id_;
};

void readLines(HANDLE pipe, std::function<void(std::string)> onLine)
{
    StderrLineSplitter splitter(std::move(onLine));
    char buffer[8192];
    for (;;) {
        DWORD read = 0;
        // A broken pipe is how the stream ends when the core exits.
        if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0)
            break;
        splitter.feed(std::string_view(buffer, read));
    }
    splitter.finish();
    CloseHandle(pipe);
}

// A handle of ours made inheritable for the child, or null.
HANDLE inheritableCopy(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

} // namespace

std::string helperFolder()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    return narrow(parentOf(std::wstring(buffer.data(), n)));
}

std::string canonicalFolder(const std::string &folder)
{
    HANDLE handle = CreateFileW(widen(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isFolder = GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::wstring path = isFolder ? finalPath(handle) : std::wstring();
    CloseHandle(handle);
    return narrow(path);
}

OpenedCore openCoreExecutable(const std::string &path, const std::string &folder)
{
    // Resolved first, so that device names ("CON", "\\.\pipe\x") are recognised before any
    // open: opening a pipe would connect to whoever serves it.
    const std::wstring wide = widen(path);
    std::vector<wchar_t> full(32768);
    const DWORD n = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return {nullptr, OpenRefusal::unreadable};
    const std::wstring resolved(full.data(), n);
    if (!isDrivePath(resolved))
        return {nullptr, OpenRefusal::notRegularFile};

    // Others may read (and so execute) the file, but neither write, rename nor delete it.
    HANDLE file = CreateFileW(resolved.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD attributes = GetFileAttributesW(resolved.c_str());
        const bool folderAsked = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return {nullptr, folderAsked ? OpenRefusal::notRegularFile : OpenRefusal::unreadable};
    }
    auto executable = std::make_unique<WindowsCoreExecutable>(file, resolved);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return {nullptr, OpenRefusal::notRegularFile};
    if (!samePath(parentOf(executable->startPath()), widen(folder)))
        return {nullptr, OpenRefusal::outsideFolder};
    return {std::move(executable), OpenRefusal::none};
}

CoreLaunch launchCore(CoreExecutable &file, const std::string &arg, std::function<void(std::string)> onLine)
{
    const std::wstring program = static_cast<WindowsCoreExecutable &>(file).startPath();
    std::wstring commandLine = widen(windowsCommandLine(narrow(program), arg));

    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        return {nullptr, osErrorText(GetLastError())};
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    HANDLE in = inheritableCopy(GetStdHandle(STD_INPUT_HANDLE));
    HANDLE out = inheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE));

    // Only these handles reach the core, whatever else of the helper happens to be inheritable.
    std::vector<HANDLE> inherited{writeEnd};
    if (in)
        inherited.push_back(in);
    if (out)
        inherited.push_back(out);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributeBuffer(size);
    auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &size)
        && UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                     inherited.size() * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = listed ? sizeof startup : sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in;
    startup.StartupInfo.hStdOutput = out;
    startup.StartupInfo.hStdError = writeEnd;
    startup.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION info{};
    HANDLE job = coreJob();
    // Suspended until it is in the job, so not one instruction of the core runs outside it.
    BOOL created = job && CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                         CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
                                         nullptr, &startup.StartupInfo, &info);
    DWORD error = job ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
    if (created && (!AssignProcessToJobObject(job, info.hProcess) || ResumeThread(info.hThread) == DWORD(-1))) {
        error = GetLastError();
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        created = FALSE;
    }
    if (listed)
        DeleteProcThreadAttributeList(attributes);
    CloseHandle(writeEnd);
    if (in)
        CloseHandle(in);
    if (out)
        CloseHandle(out);
    if (!created) {
        CloseHandle(readEnd);
        return {nullptr, osErrorText(error)};
    }

    auto child = std::make_unique<WindowsCoreChild>(info.hProcess, info.hThread, info.dwProcessId);
    try {
        std::thread(readLines, readEnd, std::move(onLine)).detach();
    } catch (const std::system_error &failure) {
        // Without a reader the core would block on a full pipe: do not keep it.
        CloseHandle(readEnd);
        child->terminateAndWait();
        return {nullptr, failure.what()};
    }
    return {std::move(child), {}};
}

} // namespace hub
