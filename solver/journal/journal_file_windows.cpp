// The journal's file calls on Windows. Paths are UTF-8, converted to the
// wide names the file API takes.
#include "journal_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace tamri {
namespace journal_file {

struct handle {
    HANDLE file;
};

namespace {

std::error_code last_error()
{
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

std::wstring wide(const std::string &path)
{
    if (path.empty())
        return std::wstring();
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &out[0],
                              size);
    return out;
}

/* The directory a file path names its file in. */
std::string directory_of(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::error_code open_with(const std::string &path, DWORD access, DWORD disposition,
                          handle *&file)
{
    // Shared for reading and writing, as a POSIX file is: the journal's
    // own lock keeps a second run out.
    const HANDLE h = ::CreateFileW(wide(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::make_error_code(std::errc::no_such_file_or_directory);
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    file = new handle{h};
    return {};
}

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

/* The lock covers one byte far beyond any journal's end, so that it
 * keeps a second run out without locking the data the first one
 * reads and writes. */
constexpr std::uint64_t lock_offset = 0x7fffffff00000000ULL;

}  // namespace

std::error_code open_read_write(const std::string &path, handle *&file)
{
    return open_with(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, file);
}

std::error_code open_read_only(const std::string &path, handle *&file)
{
    return open_with(path, GENERIC_READ, OPEN_EXISTING, file);
}

void close(handle *file) noexcept
{
    if (file == nullptr)
        return;
    ::CloseHandle(file->file);
    delete file;
}

std::error_code lock(handle *file, bool &in_use)
{
    OVERLAPPED o = at(lock_offset);
    in_use = false;
    if (!::LockFileEx(file->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &o))
        in_use = ::GetLastError() == ERROR_LOCK_VIOLATION;
    return {};
}

std::error_code size(handle *file, std::uint64_t &bytes)
{
    LARGE_INTEGER s;
    if (!::GetFileSizeEx(file->file, &s))
        return last_error();
    bytes = static_cast<std::uint64_t>(s.QuadPart);
    return {};
}

std::error_code read_at(handle *file, std::uint64_t offset, unsigned char *data,
                        std::size_t size, std::size_t &got)
{
    got = 0;
    while (got < size) {
        OVERLAPPED o = at(offset + got);
        const std::size_t left = size - got;
        const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!::ReadFile(file->file, data + got, want, &n, &o)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return last_error();
        }
        if (n == 0)
            break;
        got += n;
    }
    return {};
}

std::error_code write_at(handle *file, std::uint64_t offset, const unsigned char *data,
                         std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED o = at(offset + done);
        const std::size_t left = size - done;
        const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!::WriteFile(file->file, data + done, want, &n, &o))
            return last_error();
        done += n;
    }
    return {};
}

std::error_code truncate(handle *file, std::uint64_t size)
{
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(file->file, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file->file))
        return last_error();
    return {};
}

std::error_code sync(handle *file)
{
    if (!::FlushFileBuffers(file->file))
        return last_error();
    return {};
}

void sync_directory(const std::string &) noexcept
{
    // NTFS makes a new name durable with its own log; a directory cannot
    // be flushed through an ordinary handle.
}

std::error_code can_create(const std::string &path)
{
    try {
        const DWORD attributes = ::GetFileAttributesW(wide(directory_of(path)).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return last_error();
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::make_error_code(std::errc::not_a_directory);
    } catch (...) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

}  // namespace journal_file
}  // namespace tamri
