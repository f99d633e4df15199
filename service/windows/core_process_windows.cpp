// Core processes on Windows: the digested file stays open without write or delete sharing until
// the process exists; standard error comes back through an anonymous pipe.
#include "hub/core_process.h"

#include "hub/stderr_line_splitter.h"
#include "windows/win_text.h"
#include "windows/windows_argument_quoting.h"

#include <windows.h>
#include <bcrypt.h>

#include <system_error>
#include <thread>
#include <vector>

namespace hub {

namespace {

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
        std::vector<wchar_t> buffer(32768);
        const DWORD n = GetFinalPathNameByHandleW(file_, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n >= buffer.size())
            return path_;
        std::wstring path(buffer.data(), n);
        if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
            return L"\\\\" + path.substr(8);
        if (path.rfind(L"\\\\?\\", 0) == 0)
            return path.substr(4);
        return path;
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

std::unique_ptr<CoreExecutable> openCoreExecutable(const std::string &path)
{
    const std::wstring wide = widen(path);
    // Others may read (and so execute) the file, but neither write, rename nor delete it.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<WindowsCoreExecutable>(file, wide);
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
    const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                                        &startup.StartupInfo, &info);
    const DWORD error = GetLastError();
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
