// Reads a fuzz input from the front, one field after the other, so that a
// seed can be written by hand from the layout a target documents. Past
// the end every read gives 0 and empty() is true.
#ifndef TAMRI_FUZZ_BYTE_READER_H
#define TAMRI_FUZZ_BYTE_READER_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class byte_reader {
public:
    byte_reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    std::uint8_t byte()
    {
        return pos_ < size_ ? data_[pos_++] : 0;
    }

    std::uint16_t u16()
    {
        const std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }

    // Eight bytes taken as an IEEE double, little end first.
    double f64()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // Up to max_len bytes: a length byte, then the bytes.
    std::string text(std::size_t max_len)
    {
        std::size_t len = byte() % (max_len + 1);
        std::string s;
        while (len-- > 0 && !empty())
            s.push_back(static_cast<char>(byte()));
        return s;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz

#endif
