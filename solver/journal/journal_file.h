// The journal's file calls: the one place where the operating system is
// reached (journal_file_posix.cpp or journal_file_windows.cpp, chosen by
// the build). Each call returns an empty error_code on success; paths are
// UTF-8.
#ifndef TAMRI_JOURNAL_FILE_H
#define TAMRI_JOURNAL_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace tamri {
namespace journal_file {

struct handle;  // an open file

/* Opens path for reading and writing, creating it when missing. */
std::error_code open_read_write(const std::string &path, handle *&file);

/* Opens path for reading only; a missing file gives
 * std::errc::no_such_file_or_directory. */
std::error_code open_read_only(const std::string &path, handle *&file);

void close(handle *file) noexcept;

/* Takes the file's exclusive lock without waiting: `in_use` is set when
 * another holder has it. A file system without locks counts as taken. */
std::error_code lock(handle *file, bool &in_use);

std::error_code size(handle *file, std::uint64_t &bytes);

/* Reads up to `size` bytes at offset; `got` < size only at the end. */
std::error_code read_at(handle *file, std::uint64_t offset, unsigned char *data,
                        std::size_t size, std::size_t &got);

/* Writes all `size` bytes at offset. */
std::error_code write_at(handle *file, std::uint64_t offset, const unsigned char *data,
                         std::size_t size);

std::error_code truncate(handle *file, std::uint64_t size);

/* Makes what was written durable. */
std::error_code sync(handle *file);

/* Makes the name of a file just created at path durable (best effort). */
void sync_directory(const std::string &path) noexcept;

/* Whether a file could be created at path: its directory exists and
 * may be written to. */
std::error_code can_create(const std::string &path);

}  // namespace journal_file
}  // namespace tamri

#endif
