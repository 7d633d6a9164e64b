#pragma once
// Text: a length-counted string of up to 255 bytes, any byte 0 to 255 allowed,
// no terminator. Every name, file name and line of the program is one. It is
// a plain value (no heap), so it works the same on DOS and on the host.

#include <cstddef>
#include <cstdint>

namespace kestrin {

// a to z as A to Z, every other byte as it is: how DOS upper-cases names and
// the command tail, whatever the code page holds above 127.
constexpr uint8_t asciiUpper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}
constexpr char asciiUpper(char c) {
    return static_cast<char>(asciiUpper(static_cast<uint8_t>(c)));
}

class Text {
public:
    static constexpr std::size_t capacity = 255;

    constexpr Text() = default;

    // From a string literal, without its terminating zero.
    template <std::size_t N>
    constexpr Text(const char (&literal)[N]) {  // NOLINT: implicit on purpose
        static_assert(N - 1 <= capacity, "literal too long for a Text");
        for (std::size_t i = 0; i + 1 < N; ++i) bytes_[i] = static_cast<uint8_t>(literal[i]);
        length_ = static_cast<uint8_t>(N - 1);
    }

    // From raw bytes; anything past the capacity is cut.
    constexpr Text(const uint8_t* bytes, std::size_t count) {
        if (count > capacity) count = capacity;
        for (std::size_t i = 0; i < count; ++i) bytes_[i] = bytes[i];
        length_ = static_cast<uint8_t>(count);
    }

    // From characters; anything past the capacity is cut.
    constexpr Text(const char* chars, std::size_t count) {
        if (count > capacity) count = capacity;
        for (std::size_t i = 0; i < count; ++i) bytes_[i] = static_cast<uint8_t>(chars[i]);
        length_ = static_cast<uint8_t>(count);
    }

    constexpr std::size_t length() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    constexpr const uint8_t* data() const { return bytes_; }
    constexpr uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    constexpr const uint8_t* begin() const { return bytes_; }
    constexpr const uint8_t* end() const { return bytes_ + length_; }

    // Appends one byte; returns false (and changes nothing) when full.
    constexpr bool append(uint8_t byte) {
        if (length_ == capacity) return false;
        bytes_[length_++] = byte;
        return true;
    }

    // Appends as much of other as fits; returns false when something was cut.
    constexpr bool append(const Text& other) {
        for (uint8_t b : other)
            if (!append(b)) return false;
        return true;
    }

    constexpr void set(std::size_t i, uint8_t byte) { bytes_[i] = byte; }
    constexpr void truncate(std::size_t count) {
        if (count < length_) length_ = static_cast<uint8_t>(count);
    }
    constexpr void clear() { length_ = 0; }

    friend constexpr bool operator==(const Text& a, const Text& b) {
        if (a.length_ != b.length_) return false;
        for (std::size_t i = 0; i < a.length_; ++i)
            if (a.bytes_[i] != b.bytes_[i]) return false;
        return true;
    }

private:
    uint8_t length_ = 0;
    uint8_t bytes_[capacity];  // only the first length_ bytes mean anything
};

// A constant text stored as its characters alone (a Text would take 256
// bytes of the DOS program for every constant); it becomes a Text where one
// is needed.
class TextLiteral {
public:
    template <std::size_t N>
    consteval TextLiteral(const char (&literal)[N])  // NOLINT: implicit on purpose
        : chars_(literal), length_(N - 1) {
        static_assert(N - 1 <= Text::capacity, "literal too long for a Text");
    }
    operator Text() const { return Text(chars_, length_); }  // NOLINT
    constexpr std::size_t length() const { return length_; }

private:
    const char* chars_;
    std::size_t length_;
};

}  // namespace kestrin
