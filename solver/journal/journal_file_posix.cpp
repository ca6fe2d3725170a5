// The journal's file calls on POSIX systems.
#include "journal_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamri {
namespace journal_file {

struct handle {
    int fd;
};

namespace {

std::error_code last_error()
{
    return std::error_code(errno, std::generic_category());
}

std::error_code open_with(const std::string &path, int flags, handle *&file)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return last_error();
    file = new handle{fd};
    return {};
}

/* The directory a file path names its file in. */
std::string directory_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::error_code open_read_write(const std::string &path, handle *&file)
{
    return open_with(path, O_RDWR | O_CREAT, file);
}

std::error_code open_read_only(const std::string &path, handle *&file)
{
    return open_with(path, O_RDONLY, file);
}

void close(handle *file) noexcept
{
    if (file == nullptr)
        return;
    ::close(file->fd);
    delete file;
}

std::error_code lock(handle *file, bool &in_use)
{
    in_use = ::flock(file->fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    return {};
}

std::error_code size(handle *file, std::uint64_t &bytes)
{
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
        return last_error();
    bytes = static_cast<std::uint64_t>(st.st_size);
    return {};
}

std::error_code read_at(handle *file, std::uint64_t offset, unsigned char *data,
                        std::size_t size, std::size_t &got)
{
    got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(file->fd, data + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return last_error();
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code write_at(handle *file, std::uint64_t offset, const unsigned char *data,
                         std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(file->fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return last_error();
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code truncate(handle *file, std::uint64_t size)
{
    if (::ftruncate(file->fd, static_cast<off_t>(size)) != 0)
        return last_error();
    return {};
}

std::error_code sync(handle *file)
{
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    const int status = ::fdatasync(file->fd);
#else
    const int status = ::fsync(file->fd);
#endif
    if (status != 0)
        return last_error();
    return {};
}

void sync_directory(const std::string &path) noexcept
{
    try {
        const int d = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    } catch (...) {
        // Out of memory for the directory's name: the file's own data is
        // synced all the same.
    }
}

std::error_code can_create(const std::string &path)
{
    if (::access(directory_of(path).c_str(), W_OK | X_OK) != 0)
        return last_error();
    return {};
}

}  // namespace journal_file
}  // namespace tamri
